#pragma once

#include "FakeApiServer.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// The sandbox's own web pages (data/pages.json), each drawn in one plain template under a demo
// banner:
//   GET /pages/<name>[.html]          the page <name> (queries are ignored)
//   GET /saasapi/html/<name>.html     the same (the terms page of the system initialisation)
//   GET <alias prefix>...             the page the alias names (the reply fixtures' pages)
//   GET /saasapi/login.do?oauthType=  the microblog authorisation stand-in: "授权" completes the
//                                     login through the app's "velmor:" callback, "取消" refuses it
class DemoPages
{
public:
    explicit DemoPages(const QString &dataDir);

    bool isEmpty() const { return m_pages.isEmpty(); }
    // The answer to a GET for `path` (without the query); nullopt when the path is not a page's.
    std::optional<FakeReply> answer(const RecordedRequest &request) const;

    // The callback address of the microblog stand-in's answer (result 0: authorised until
    // `expireTime`; else refused).
    static QString callbackAddress(int result, const QString &note, const QString &expireTime);

private:
    struct Page
    {
        QString title;
        QStringList paragraphs;
    };
    static QByteArray render(const QString &title, const QStringList &paragraphs, const QString &extraHtml = {});
    FakeReply microblogPage(const RecordedRequest &request) const;

    QHash<QString, Page> m_pages;
    QList<QPair<QString, QString>> m_aliases; // path prefix, page name
};
