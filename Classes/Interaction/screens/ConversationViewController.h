#pragma once

#include "BaseViewController.h"
#include "NotificationCenter.h"
#include "TableView.h"
#include "XmppMessageArchivingStorage.h"

#include <QPointer>
#include <QString>

class Button;
class NoticeMarquee;
class QLabel;
class XmppConversationResultsController;

// The conversations page of the chat tab bar: one row per partner of the logged-in chat account,
// newest first, with the last message, its time and the unread badge, reloaded on every change
// of the archive's contact records. A tap opens the chat screen, a swipe deletes the
// conversation; both only while the chat session can connect. Under the list a marquee footer
// runs the server's notice once it has arrived.
class ConversationViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kMarqueeTag = 34952;
    static constexpr int kStatisticsTag = 34953;
    static constexpr int kRowHeight = 66;
    static constexpr int kChatTabBarHeight = 40;
    static constexpr int kFooterHeight = 30;
    static constexpr int kToastMsec = 3000;

    explicit ConversationViewController(QObject *parent = nullptr);
    ~ConversationViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The footer under a list 30 pt shorter, or the list at full height without it.
    void showFooterView(bool show);
    // The notice request (marqueeInfo, tag 34952) and the tap statistics (tag 34953).
    void getData();
    void getStatisticsData();
    // Runs the notice from the view's right edge out at its left, endlessly; without text it asks
    // for one (getData).
    void animationForLabel();
    void singleTapAction();
    void share();
    void onLoginSuccessed(const Notification &notification);
    // The conversations of bareJID, made on first use; null while bareJID is empty.
    XmppConversationResultsController *fetchedResultsController();

    TableView *tableView() const { return m_tableView; }
    QWidget *backgroundView() const { return m_backgroundView; }
    QLabel *labelShow() const { return m_labelShow; }
    Button *shareButton() const { return m_shareButton; }
    QString bareJID() const { return m_bareJID; }
    QString marqueeContent() const { return m_marqueeContent; }
    QString marqueeUrl() const { return m_marqueeUrl; }
    QString marqueeFrequency() const { return m_marqueeFrequency; }
    QString marqueeId() const { return m_marqueeId; }
    // Seconds of one pass of the notice, as last started (0 before).
    int marqueeDurationSeconds() const;

    // TableViewDataSource / TableViewDelegate
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    bool tableViewCanEditRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView *tableView, TableViewCell::EditingStyle style,
                                                     const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ArchivedContactPtr contactAt(const IndexPath &indexPath);
    bool connectOrTell();
    int listHeight(bool withFooter) const;
    void dropResults();

    QPointer<TableView> m_tableView;
    QPointer<QWidget> m_backgroundView;
    QPointer<QLabel> m_labelShow;
    QPointer<Button> m_shareButton;
    NoticeMarquee *m_marquee = nullptr;
    QString m_marqueeContent;
    QString m_marqueeUrl;
    QString m_marqueeFrequency;
    QString m_marqueeId;
    QString m_bareJID;
    bool m_footerShown = false;
    QPointer<XmppConversationResultsController> m_results;
    QObject m_observer;
};
