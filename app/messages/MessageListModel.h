#pragma once

#include "KZError.h"
#include "MessageReplies.h"
#include "UserData.h"

#include <QObject>
#include <QUrl>
#include <optional>

// The messages of one kind, 20 to a page, as the message list shows them: paging from the first
// page (reload) or the next one (loadMore), the footer text, deleting one message, clearing the
// kind and the alarm video of a collision message. Requests go through the shared request manager
// and end with this object. The session gives the user id and the unread counts.
class MessageListModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageTag = 4096;
    static constexpr int kAlarmVideoTag = 4097;
    static constexpr int kCleanTag = 4098;
    static constexpr int kDeleteTag = 4099;
    static constexpr int kOnePageNum = 20;

    MessageListModel(const QString &msgType, UserDataPtr session, QObject *parent = nullptr);

    QString msgType() const { return m_msgType; }
    const QList<MessageDetail> &mData() const { return m_mData; }
    const std::optional<MsgListPage> &msgListPage() const { return m_msgListPage; }
    int curPageNo() const { return m_curPageNo; }
    int pages() const { return m_pages; }
    bool isLoading() const { return m_isLoading; }
    QString footerText() const { return m_footerText; }

    // The first page again; nothing while a page is loading.
    void reload();
    // The next page when there is one; nothing while a page is loading.
    void loadMore();
    // The page getData() asks for next.
    void setCurPageNo(int page) { m_curPageNo = page; }
    // Sends the page `curPageNo`.
    void getData();

    // Deletes the message shown in that row. False (and nothing sent) when the row has no
    // `recUid`. The reply removes the message with that `recUid`, wherever it is by then.
    bool deleteMessageAtRow(int row);
    // Clears the kind on the server; the list empties when the server took it.
    void cleanAllMsg();

    // What a tap on a row does, by the list's type.
    enum class Action { None, PickToPoi, Navigate, AlarmVideo };
    Action actionForRow(int row) const;
    // Asks for the alarm video of the row's message (type 7 with a non-blank `vid`).
    bool requestAlarmVideo(int row);
    // A video or page address the app opens: http or https only.
    static QUrl openableUrl(const QString &text);

signals:
    void rowsReset();
    void rowsAppended(int first, int count);
    void rowRemoved(int row);
    void footerChanged(const QString &text);
    void deleteFailed(const KZError &error);
    void requestFailed(const KZError &error);  // video, clear or delete
    void requestFinished();                     // any video, clear or delete reply
    void alarmVideoReady(const QUrl &url);
    void headerDone();                          // a first page answered

private:
    void send(const QJsonObject &envelope, int tag, const QString &recUid = QString());
    void pageArrived(const QJsonObject &reply);
    void pageFailed(const KZError &error);
    void setFooter(const QString &text);
    QString appName() const;

    QString m_msgType;
    UserDataPtr m_session;
    QList<MessageDetail> m_mData;
    std::optional<MsgListPage> m_msgListPage;
    int m_curPageNo = 0;
    int m_pages = 0;
    bool m_isLoading = false;
    QString m_footerText;
};
