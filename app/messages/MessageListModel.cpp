/*
 * Loads one kind of message page by page and turns replies into signals for a view. Requests go
 * through send(), whose tag picks the branch for the reply: pages end in pageArrived() or
 * pageFailed(), while video, clear and delete replies first emit requestFinished(). m_isLoading
 * holds back reload() and loadMore(), but getData() sends without testing it. The list is changed
 * before the matching row signal goes out, so a slot can read mData() at once.
 */
#include "MessageListModel.h"

#include "KZHttpRequestManager.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PageReply.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

MessageListModel::MessageListModel(const QString &msgType, UserDataPtr session, QObject *parent)
    : QObject(parent), m_msgType(msgType), m_session(std::move(session))
{
}

QString MessageListModel::appName() const
{
    return RequestContext::current().appName();
}

void MessageListModel::reload()
{
    if (m_isLoading)
        return;
    // Page 0 marks a first page for the reply handlers. The old rows stay until the answer comes.
    m_curPageNo = 0;
    getData();
}

void MessageListModel::loadMore()
{
    // Both counters start at 0, so 0 >= 0 keeps this quiet until a page reply has set m_pages.
    if (m_isLoading || m_curPageNo >= m_pages)
        return;
    getData();
}

void MessageListModel::getData()
{
    m_isLoading = true;
    // Without a session the request still goes out, with an empty user id.
    const QString userId = m_session ? m_session->userId() : QString();
    send(NetProtocolDict::msgListPageUserIdAppNameMsgTypePageNoOnePageNum(userId, appName(), m_msgType, m_curPageNo,
                                                                          kOnePageNum),
         kPageTag);
}

void MessageListModel::send(const QJsonObject &envelope, int tag, const QString &recUid)
{
    KZHttpRequestManager::getInstance().startPOSTWithParameters(
        QVariant(envelope),
        [this, tag, recUid](KZHttpConnection *, const QJsonObject &reply) {
            switch (tag) {
            case kPageTag:
                pageArrived(reply);
                return;
            case kAlarmVideoTag: {
                emit requestFinished();
                const QUrl url = openableUrl(reply.value(u"detail"_s).toObject().value(u"url"_s).toString());
                // Absent JSON fields read as empty objects and strings, so a reply without
                // "detail" or "url" also ends in requestFailed.
                if (url.isValid())
                    emit alarmVideoReady(url);
                else
                    emit requestFailed(KZError(u"数据协议错误"_s, 2450, reply.toVariantMap()));
                return;
            }
            case kCleanTag:
                emit requestFinished();
                m_isLoading = false;
                m_curPageNo = 0;
                m_msgListPage.reset();
                setFooter(u"当前没有消息"_s);
                m_mData.clear();
                emit rowsReset();
                return;
            case kDeleteTag:
                emit requestFinished();
                // The row is looked up again by id because the list may have changed since the
                // request. If no row matches, requestFinished() is the sole signal.
                for (qsizetype row = 0; row < m_mData.size(); ++row) {
                    if (m_mData.at(row).recUid == recUid) {
                        m_mData.removeAt(row);
                        emit rowRemoved(int(row));
                        break;
                    }
                }
                return;
            }
        },
        [this, tag](KZHttpConnection *, const KZError &error) {
            if (tag == kPageTag) {
                pageFailed(error);
                return;
            }
            emit requestFinished();
            // A failed delete emits deleteFailed and then requestFailed, so a view can restore the
            // row in the first and report the error in the second.
            if (tag == kDeleteTag)
                emit deleteFailed(error);
            emit requestFailed(error);
        },
        this);
}

void MessageListModel::pageArrived(const QJsonObject &reply)
{
    m_isLoading = false;
    m_msgListPage = ModelMapper::fromJson<MsgListPage>(reply);
    // This test must run before paging.next() overwrites m_curPageNo, or a first page would be
    // appended to the old rows instead of replacing them.
    if (m_curPageNo == 0) {
        emit headerDone();
        m_mData.clear();
        emit rowsReset();
    }
    const PageReply paging = PageReply::of(reply);
    // Both counters are stored before setFooter(), since a slot on footerChanged may copy them.
    m_pages = paging.pages();
    m_curPageNo = paging.next();
    setFooter(paging.hasMore() ? u"上拉加载更多内容"_s : u"已加载全部内容"_s);

    const QList<MessageDetail> &page = m_msgListPage->detail.msgList;
    if (!page.isEmpty()) {
        // Taken before the append: with 20 rows held and 5 arriving, the signal is
        // rowsAppended(20, 5).
        const int first = int(m_mData.size());
        m_mData.append(page);
        emit rowsAppended(first, int(page.size()));
    }
    // Runs for each page that arrives, even an empty one, and posts the notification after the
    // counts have changed so that observers read the new state.
    if (m_session && m_session->unReadMessage()) {
        m_session->unReadMessage()->detail.setMessageReadByMessageType(m_msgType.toInt());
        NotificationCenter::defaultCenter().post(NotificationName::refresh_msgnumber);
    }
}

// m_curPageNo is left as it was, so the next getData() asks for the failed page again. Code 2450
// on a first page empties the list; with other codes, or on a later page, the rows stay.
void MessageListModel::pageFailed(const KZError &error)
{
    m_isLoading = false;
    const bool firstPage = m_curPageNo == 0;
    if (error.code() == 2450) {
        if (firstPage) {
            m_mData.clear();
            emit rowsReset();
            emit headerDone();
        }
        const QString note = error.userInfo().value(u"resultNote"_s).toString();
        // The server's own note wins; the error's domain text stands in when there is none.
        setFooter(note.isEmpty() ? error.domain() : note);
        return;
    }
    if (firstPage)
        emit headerDone();
    setFooter(u"加载失败，请重试"_s);
}

void MessageListModel::setFooter(const QString &text)
{
    m_footerText = text;
    emit footerChanged(text);
}

bool MessageListModel::deleteMessageAtRow(int row)
{
    if (row < 0 || row >= m_mData.size() || m_mData.at(row).recUid.isEmpty())
        return false;
    const QString recUid = m_mData.at(row).recUid;
    send(NetProtocolDict::deleteMsgList(QJsonArray{recUid}), kDeleteTag, recUid);
    return true;
}

void MessageListModel::cleanAllMsg()
{
    const QString userId = m_session ? m_session->userId() : QString();
    send(NetProtocolDict::cleanAllMsgAppNameMsgType(userId, appName(), m_msgType), kCleanTag);
}

MessageListModel::Action MessageListModel::actionForRow(int row) const
{
    // The range check here lets callers pass a row that may no longer exist and get None.
    if (row < 0 || row >= m_mData.size())
        return Action::None;
    const MessageDetail &message = m_mData.at(row);
    if (m_msgType == "23"_L1)
        return message.relationId.isEmpty() ? Action::None : Action::PickToPoi;
    if (m_msgType == "50"_L1)
        return Action::Navigate;
    if (m_msgType == "7"_L1)
        return message.vid.trimmed().isEmpty() ? Action::None : Action::AlarmVideo;
    return Action::None;
}

bool MessageListModel::requestAlarmVideo(int row)
{
    if (actionForRow(row) != Action::AlarmVideo || m_msgType != "7"_L1)
        return false;
    send(NetProtocolDict::getAlarmVideoUrl(m_mData.at(row).vid), kAlarmVideoTag);
    return true;
}

QUrl MessageListModel::openableUrl(const QString &text)
{
    // StrictMode refuses malformed text instead of repairing it. A refused address comes back as
    // an empty QUrl, whose isValid() is false, which is what the caller tests.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http"_L1 && scheme != "https"_L1) || url.host().isEmpty())
        return QUrl();
    return url;
}
