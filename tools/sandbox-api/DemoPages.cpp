/*
 * Turns request paths into small HTML pages whose text is read from JSON once, at construction.
 * The constructor fills a table of pages by name and a list of path prefixes; answer() derives a
 * page name from the path, by pattern first and by prefix second, and hands the page found to
 * render(). The login path branches off before that lookup and gets a page whose two buttons carry
 * an outcome in their link addresses. Nothing changes the tables after construction.
 */
#include "DemoPages.h"

#include "SampleFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

DemoPages::DemoPages(const QString &dataDir)
{
    const QJsonObject document = readSampleObject(QDir(dataDir).filePath(QStringLiteral("pages.json")));
    const QJsonObject pages = document.value(QStringLiteral("pages")).toObject();
    for (auto it = pages.begin(); it != pages.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        Page page{o.value(QStringLiteral("title")).toString(), {}};
        for (const QJsonValue &p : o.value(QStringLiteral("paragraphs")).toArray())
            page.paragraphs << p.toString();
        m_pages.insert(it.key(), page);
    }
    // A QJsonObject iterates in key order, so the list is sorted by prefix and not by place in the
    // file. answer() relies on this order when several prefixes fit a path.
    const QJsonObject aliases = document.value(QStringLiteral("aliases")).toObject();
    for (auto it = aliases.begin(); it != aliases.end(); ++it)
        m_aliases.append({it.key(), it.value().toString()});
}

QByteArray DemoPages::render(const QString &title, const QStringList &paragraphs, const QString &extraHtml)
{
    // Title and paragraphs are escaped here, but extraHtml goes in as it is, so its caller must
    // escape whatever it puts there.
    QString body;
    for (const QString &p : paragraphs)
        body += QStringLiteral("<p>%1</p>\n").arg(p.toHtmlEscaped());
    // The three-argument arg() fills all places in one pass, so a "%2" inside a title or paragraph
    // stays text.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>%1</title>\n"
               "<style>body{font-family:sans-serif;margin:0;color:#333}"
               ".demo{background:#fff3cd;color:#8a6d3b;font-size:12px;padding:6px 12px}"
               "h1{font-size:18px;margin:16px 12px 8px}p{font-size:14px;line-height:1.6;margin:8px 12px}"
               "a.button{display:inline-block;margin:12px 12px 0 12px;padding:8px 20px;border-radius:4px;"
               "background:#2d8cf0;color:#fff;text-decoration:none}a.cancel{background:#999}</style>\n"
               "</head><body>\n<div class=\"demo\">演示页面：由本地演示沙盒（velmor-sandbox-api）提供</div>\n"
               "<h1>%1</h1>\n%2%3</body></html>\n")
        .arg(title.toHtmlEscaped(), body, extraHtml)
        .toUtf8();
}

std::optional<FakeReply> DemoPages::answer(const RecordedRequest &request) const
{
    // Tested before the aliases, so a prefix covering this path cannot take it over.
    if (request.path == QLatin1String("/saasapi/login.do"))
        return microblogPage(request);
    // "/pages/help" and "/pages/help.html" both capture "help" in group 1,
    // "/saasapi/html/help.html" captures it in group 2. Without a match both groups are empty.
    static const QRegularExpression page(QStringLiteral("^/(?:pages/([A-Za-z0-9_-]+)(?:\\.html)?|saasapi/html/([A-Za-z0-9_-]+)\\.html)$"));
    const QRegularExpressionMatch match = page.match(request.path);
    QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    for (const auto &[prefix, aliasOf] : m_aliases) {
        if (name.isEmpty() && request.path.startsWith(prefix))
            name = aliasOf;
    }
    // No name means the path belongs to someone else, so the caller may go on; a name without a
    // page is answered here with a 404.
    if (name.isEmpty())
        return std::nullopt;
    const auto it = m_pages.constFind(name);
    if (it == m_pages.constEnd())
        return FakeReply::raw(render(QStringLiteral("没有这个页面（演示）"), {QStringLiteral("演示沙盒没有这个页面。")}),
                              "text/html; charset=utf-8", 404);
    return FakeReply::raw(render(it->title, it->paragraphs), "text/html; charset=utf-8");
}

QString DemoPages::callbackAddress(int result, const QString &note, const QString &expireTime)
{
    QJsonObject answer{{QStringLiteral("result"), result}, {QStringLiteral("resultNote"), note}};
    // A refusal passes an empty time, and its payload then has no expireTime key.
    if (!expireTime.isEmpty())
        answer.insert(QStringLiteral("expireTime"), expireTime);
    // "velmor:" without "//": the Base64 is no host name to the web engine's address parser.
    return QStringLiteral("velmor:") + QString::fromLatin1(QJsonDocument(answer).toJson(QJsonDocument::Compact).toBase64());
}

FakeReply DemoPages::microblogPage(const RecordedRequest &request) const
{
    // The query is split while still encoded, so an encoded "&" or "=" inside a value does not
    // break it apart.
    const QUrlQuery query(QUrl::fromEncoded(request.target).query(QUrl::FullyEncoded));
    const QString platform = query.queryItemValue(QStringLiteral("oauthType")) == QLatin1String("qq") ? QStringLiteral("腾讯微博")
                                                                                                     : QStringLiteral("新浪微博");
    // Local time, written without a zone.
    const QString expire = QDateTime::currentDateTime().addDays(90).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString buttons = QStringLiteral("<a class=\"button\" href=\"%1\">授权</a><a class=\"button cancel\" href=\"%2\">取消</a>\n")
                                .arg(callbackAddress(0, QStringLiteral("授权成功"), expire).toHtmlEscaped(),
                                     callbackAddress(1, QStringLiteral("用户取消授权"), QString()).toHtmlEscaped());
    return FakeReply::raw(render(platform + QStringLiteral("授权（演示）"),
                                 {QStringLiteral("这是微博授权页面的演示替身，不会连接任何微博服务。"),
                                  QStringLiteral("点“授权”即完成演示授权（有效期90天），点“取消”则不授权。")},
                                 buttons),
                          "text/html; charset=utf-8");
}
