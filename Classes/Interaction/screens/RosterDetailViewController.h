#pragma once

#include "BaseViewController.h"
#include "TableView.h"
#include "TextField.h"
#include "XMPPvCardTemp.h"
#include "XmppRosterStorage.h"

#include <gloox/jid.h>

#include <QPointer>
#include <optional>

class Button;
class ClockTimer;
class ImageView;
class ScrollView;

// A chat user's profile from the vCard: the album strip (at most ten thumbnails), the remark
// field for a car friend, the nickname / gender / signature / vehicle table and, for anyone but
// the account holder, "发送消息" and "添加车友" / "删除车友". The vCard, roster record and friend
// status are taken when the screen is made and loaded; later changes do not redraw it.
// Registered as "RosterDetailViewController" with the arguments "jid" (JID text), optionally
// "vCard" (an XMPPvCardTemp) and "isFromChatView" (bool), as the chat screen takes them.
class RosterDetailViewController : public BaseViewController,
                                   public TableViewDataSource,
                                   public TableViewDelegate,
                                   public TextFieldDelegate
{
    Q_OBJECT
public:
    static constexpr int kTitleRetryMsec = 100;
    static constexpr int kPhotoDelayMsec = 300;

    // Without a vCard the chat session's stored one (fetched when missing) is taken.
    explicit RosterDetailViewController(const gloox::JID &user, const XMPPvCardTemp &vCard = XMPPvCardTemp(),
                                        QObject *parent = nullptr);
    ~RosterDetailViewController() override;

    void setIsFromChatView(bool fromChat) { m_isFromChatView = fromChat; }
    bool isFromChatView() const { return m_isFromChatView; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void sendMessage();
    void addFriend();
    void cancelFriend();
    void addPhoto();
    void setNewtitle();

    gloox::JID userjid() const { return m_userjid; }
    XMPPvCardTemp vCardTemp() const { return m_vCardTemp; }
    QString oldTitle() const { return m_oldTitle; }
    int hight() const { return m_hight; }
    int signatureHight() const { return m_signatureHight; }
    ScrollView *scrollView() const { return m_scrollView; }
    ImageView *headView() const { return m_headView; }
    TableView *tableView() const { return m_tableView; }
    TextField *nickNameTextField() const { return m_nickNameField; }
    Button *sendMessageButton() const { return m_sendMessageBtn; }
    Button *friendlyButton() const { return m_friendlyBtn; }

    // TextFieldDelegate
    void textFieldDidEndEditing(TextField *textField) override;
    bool textFieldShouldReturn(TextField *textField) override;
    // TableViewDataSource / TableViewDelegate
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    // The user's vehicles in the vCard.
    QList<XMPPvCardVehicle> vehicles() const;
    // The vehicle icon base of the system-init reply followed by `logoPath`.
    static QString logoUrl(const QString &logoPath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initNickNameView();
    bool isSelf() const;
    QString displayName() const;

    gloox::JID m_userjid;
    XMPPvCardTemp m_vCardTemp;
    std::optional<XmppRosterStorage::User> m_userObj;
    bool m_isFromChatView = false;
    bool m_isFriend = false;
    QString m_oldTitle;
    int m_hight = 62;
    int m_signatureHight = 44;
    QPointer<ScrollView> m_scrollView;
    QPointer<ImageView> m_headView;
    QPointer<ImageView> m_remarkPanel;
    QPointer<TableView> m_tableView;
    QPointer<TextField> m_nickNameField;
    QPointer<Button> m_sendMessageBtn;
    QPointer<Button> m_friendlyBtn;
    ClockTimer *m_titleTimer = nullptr;
    ClockTimer *m_photoTimer = nullptr;
};

// All vehicles of a chat user's vCard: logo and plate, one row of 44 each.
class ShowUserVehcilesViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    explicit ShowUserVehcilesViewController(const gloox::JID &user, const XMPPvCardTemp &vCard = XMPPvCardTemp(),
                                            QObject *parent = nullptr);
    ~ShowUserVehcilesViewController() override;

    void viewDidLoad() override;
    TableView *vehcileTableView() const { return m_vehcileTableView; }

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &) override { return 44; }

private:
    gloox::JID m_userjid;
    XMPPvCardTemp m_vCardTemp;
    std::optional<XmppRosterStorage::User> m_userObj;
    QPointer<TableView> m_vehcileTableView;
};
