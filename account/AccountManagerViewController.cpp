/*
 * Keeps a table of saved accounts in step with the login history and lays a sliding panel for a
 * new account over it. m_datas is a copy of the history: each change goes to UserLoginHis first,
 * then getData and a reload bring it back to the screen. The selected state of the navigation
 * button tells whether the panel is open, and moveAddAccountView moves the panel and fades the
 * table together. Adding runs from btnAction through attemptCheckUser to the server, and the
 * account is saved when the success callback arrives.
 */
#include "AccountManagerViewController.h"

#include "AppDelegate.h"
#include "Button.h"
#include "CellFrame.h"
#include "ClockAnimation.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldTextField.h"
#include "InteractionController.h"
#include "Label.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "Toast.h"
#include "UserData.h"
#include "Utility.h"

#include <QGraphicsOpacityEffect>

VELMOR_REGISTER_SCREEN(AccountManagerViewController)

namespace {
const QString kCellIdentifier = QStringLiteral("Cell");
constexpr int kPanelAnimationMs = 1000;
// The positions in viewDidLoad rely on this height: the name field at y = 10 ends where the
// password field starts, at 10 + 44 = 54, so the two frames join into one.
constexpr int kFieldHeight = 44;
constexpr int kLeftViewWidth = 80;

} // namespace

AccountManagerViewController::AccountManagerViewController(QObject *parent) : BaseViewController(parent)
{
}

// Builds one input row of the add panel. The panel must already exist and have its width, as the
// field's width is taken from it: a panel 320 wide gives a field of 300 with 10 on each side.
TextField *AccountManagerViewController::makeField(const QString &caption, const QString &placeholder,
                                                   const QString &background, int y, int tag)
{
    QWidget *panel = m_addAccountContainer;
    const QRect frame(10, y, panel->width() - 20, kFieldHeight);
    TextField *field = Fenwold::TextField::textFieldDefaultWithFrameWithFontWithLabel(frame, 0, caption);
    field->setParent(panel);
    // Qt moves a widget to (0, 0) and hides it when its parent changes, so the frame is set again
    // here and show() is called at the end.
    field->setGeometry(frame);
    field->setTag(tag);
    field->setPlaceholder(placeholder);
    field->setBackground(QPixmap::fromImage(
        Fenwold::Image::stretchableImage(Fenwold::Image::imageNamed(background), 20, 20, frame.size())));
    // The same width for both captions lines up the text typed in the two fields.
    if (QWidget *left = field->leftView())
        left->resize(kLeftViewWidth, left->height());
    field->setDelegate(this);
    field->show();
    return field;
}

void AccountManagerViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("账号管理"));
    setShowProgressHUD(true);

    QWidget *v = view();
    m_tableView = new TableView(TableView::Style::Plain, v);
    m_tableView->setGeometry(0, 0, v->width(), visibleHeight());
    m_tableView->setBackgroundColor(Qt::white);
    m_tableView->setBackgroundView(nullptr);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // The table fades while the add panel slides in.
    auto *fade = new QGraphicsOpacityEffect(m_tableView);
    fade->setOpacity(1);
    // The table takes ownership of the effect. moveAddAccountView casts the table's graphics
    // effect to QGraphicsOpacityEffect without a check, so the table must keep an effect of this
    // type.
    m_tableView->setGraphicsEffect(fade);
    m_tableView->show();
    getData();
    m_tableView->reloadData();

    QPointer<AccountManagerViewController> self(this);
    // The handler reads m_btnNavRight when it is tapped, not when it is created, because the
    // member is assigned only after this call returns. The guard covers a tap that comes after the
    // screen is gone.
    m_btnNavRight = setRightBarButtonItemWithTitleImageTargetAction(QStringLiteral("添加账号"), QString(), this, [self]() {
        if (self)
            self->btnAction(self->m_btnNavRight);
    });
    m_btnNavRight->setTitle(QStringLiteral("取消"), ::Button::Selected);
    m_btnNavRight->setTag(NavButtonTag);

    m_addAccountContainer = new QWidget(v);
    m_addAccountContainer->setObjectName(QStringLiteral("addAccountContainer"));
    // Only the width matters at this point, for makeField; the height is known once the button has
    // been placed.
    m_addAccountContainer->resize(v->width(), 0);
    m_tfUserName = makeField(QStringLiteral("  用户名:"), QStringLiteral("请输入用户名"), QStringLiteral("cell_frame_top"), 10,
                             UserNameTag);
    m_tfPassword = makeField(QStringLiteral("  密码:"), QStringLiteral("请输入密码"), QStringLiteral("cell_frame_bottom"), 54,
                             PasswordTag);
    m_tfPassword->setSecureTextEntry(true);

    const QRect addFrame(30, 108, v->width() - 60, 40);
    m_btnAdd = Fenwold::Button::btnDefaultFrameTitle(addFrame, QStringLiteral("添  加"));
    m_btnAdd->setParent(m_addAccountContainer);
    m_btnAdd->setGeometry(addFrame);
    m_btnAdd->setTag(AddButtonTag);
    m_btnAdd->setBackgroundImage(
        Fenwold::Image::stretchable(Fenwold::Image::imageNamed(QStringLiteral("bsk_login_button")), 10, 21));
    connect(m_btnAdd, &::Button::clicked, this, [this]() { btnAction(m_btnAdd); });
    m_btnAdd->show();

    // QRect::bottom() is the last row inside, so 1 is added before the margin of 10: 108 + 40 + 10
    // = 158. The panel then starts at y = -316, twice its height above the view and out of sight.
    const int panelHeight = addFrame.bottom() + 1 + 10;
    m_addAccountContainer->setGeometry(0, -2 * panelHeight, v->width(), panelHeight);
    m_addAccountContainer->show();
}

void AccountManagerViewController::getData()
{
    KZError error;
    const QList<UserLoginHis> rows = UserLoginHis::getLoginHisArray(&error);
    // After a failed read the rows from the last good one stay on screen instead of an empty list.
    if (error.isNull())
        m_datas = rows;
}

void AccountManagerViewController::btnAction(Button *sender)
{
    if (!sender)
        return;
    switch (sender->tag()) {
    case NavButtonTag:
        // The button is a toggle, and its new state picks the direction: selected shows the cancel
        // title and opens the panel. Code that closes the panel by another path has to reset the
        // state itself, as the success callback does.
        sender->setSelected(!sender->isSelected());
        if (sender->isSelected())
            showAddAccountView();
        else
            hideAddAccountView();
        break;
    case AddButtonTag:
        m_tfUserName->resignFirstResponder();
        m_tfPassword->resignFirstResponder();
        attemptCheckUser();
        break;
    default:
        break;
    }
}

void AccountManagerViewController::moveAddAccountView(bool shown)
{
    QWidget *panel = m_addAccountContainer;
    auto *fade = static_cast<QGraphicsOpacityEffect *>(m_tableView->graphicsEffect());
    // Starting from the present position and opacity, not from the end points, lets a tap during a
    // running move turn it round without a jump.
    const int fromY = panel->y();
    const int toY = shown ? 0 : -2 * panel->height();
    const qreal fromAlpha = fade->opacity();
    const qreal toAlpha = shown ? 0 : 1;
    QPointer<QWidget> panelGuard(panel);
    QPointer<TableView> table(m_tableView);
    // The table may have been hidden at the end of an earlier move, and it has to be visible for
    // the fade back in to be seen.
    table->setVisible(true);
    // p runs from 0 to 1. Opening a panel of height 158 takes y from -316 to 0, so at p = 0.5 the
    // panel is at -158 and the table half faded. The effect is captured as a plain pointer but
    // belongs to the table, so checking the table covers both.
    ClockAnimation::start(
        this, kPanelAnimationMs,
        [panelGuard, table, fade, fromY, toY, fromAlpha, toAlpha](qreal p) {
            if (panelGuard)
                panelGuard->move(0, int(fromY + (toY - fromY) * p));
            if (table)
                fade->setOpacity(fromAlpha + (toAlpha - fromAlpha) * p);
        },
        [table, toAlpha]() {
            // A table faded out takes no taps.
            if (table)
                table->setVisible(toAlpha > 0);
        },
        QEasingCurve::InOutQuad);
}

void AccountManagerViewController::showAddAccountView()
{
    moveAddAccountView(true);
}

void AccountManagerViewController::hideAddAccountView()
{
    m_tfUserName->resignFirstResponder();
    m_tfPassword->resignFirstResponder();
    moveAddAccountView(false);
}

void AccountManagerViewController::attemptCheckUser()
{
    // Each failed check puts the focus on the field concerned and sends nothing.
    if (Fenwold::String::isStringEmptyOrBlank(m_tfUserName->text())) {
        Toast::showText(QStringLiteral("请输入用户名"));
        m_tfUserName->becomeFirstResponder();
        return;
    }
    if (Fenwold::String::isStringEmptyOrBlank(m_tfPassword->text())) {
        Toast::showText(QStringLiteral("请输入密码"));
        m_tfPassword->becomeFirstResponder();
        return;
    }
    const QString userName = m_tfUserName->text().toLower();
    // The list's names as stored: a name that differs only in letter case is checked with the
    // server and then overwrites its row.
    for (const UserLoginHis &row : std::as_const(m_datas)) {
        if (row.userName == userName) {
            Toast::showText(QStringLiteral("该账号已经在记录中"));
            m_tfUserName->clear();
            m_tfPassword->clear();
            m_tfUserName->becomeFirstResponder();
            return;
        }
    }
    // The reply comes back through connectionSuccessedWithDictionary or connectionFailedWithError;
    // the fields keep their text until then, and after a failure too, so the user can correct it.
    startHttpConnectionWithRequestData(NetProtocolDict::loginUserNamePassword(userName, m_tfPassword->text()));
}

void AccountManagerViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                     const QJsonObject &reply)
{
    BaseViewController::connectionSuccessedWithDictionary(connection, reply);
    Toast::showText(QStringLiteral("添加成功"));
    hideAddAccountView();
    // hideAddAccountView moves the panel but leaves the button alone. Without this the button
    // would still offer to cancel, and the next tap would close a closed panel.
    m_btnNavRight->setSelected(false);

    // The account is read from the fields, so this has to come before they are cleared below.
    LoginHisUpdate account;
    account.userName = m_tfUserName->text();
    account.password = m_tfPassword->text();
    KZError error;
    if (!UserLoginHis::UpdateUserLoginHis(account, &error))
        Utility::showHttpErrorMessage(error);

    m_tfUserName->clear();
    m_tfPassword->clear();
    getData();
    m_tableView->reloadData();
}

void AccountManagerViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    BaseViewController::connectionFailedWithError(connection, error);
    Utility::showHttpErrorMessage(error);
}

int AccountManagerViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_datas.size());
}

TableViewCell *AccountManagerViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                           const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCellIdentifier);
        // The labels are made once for each new cell and found again by object name, so a reused
        // cell gets new text without gaining a second pair of labels.
        Label *name = Fenwold::Label::labelDefaultWithFrame(QRect(10, 6, 190, 30));
        name->setParent(cell->contentView());
        name->setObjectName(QStringLiteral("nameLabel"));
        name->show();
        Label *mark = Fenwold::Label::boldLabelDefaultWithFrameWithColor(QRect(200, 6, 70, 30), QStringLiteral("#506380"));
        mark->setParent(cell->contentView());
        mark->setObjectName(QStringLiteral("markLabel"));
        mark->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        mark->show();
        cell->setBackgroundColor(Qt::transparent);
    }
    const UserLoginHis &row = m_datas.at(indexPath.row);
    auto *name = cell->contentView()->findChild<Label *>(QStringLiteral("nameLabel"));
    auto *mark = cell->contentView()->findChild<Label *>(QStringLiteral("markLabel"));
    name->setText(QStringLiteral("用户名:    %1").arg(row.userName));
    const UserDataPtr session = Session::current();
    // A row without a user id is not marked, even if the session's id were empty as well.
    const bool current = session && !row.userId.isEmpty() && row.userId == session->userId();
    // Set in both cases, as a reused cell may still carry the mark of the row it showed before.
    mark->setText(current ? QStringLiteral("√") : QString());
    // The flag tells whether this is the last row of the list.
    CellFrame::apply(cell, indexPath.row == m_datas.size() - 1);
    return cell;
}

bool AccountManagerViewController::tableViewCanEditRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Row 0, the newest login, can't be deleted. The commit method below checks this again, so the
    // rule doesn't depend on the table asking here first.
    return indexPath.row != 0;
}

void AccountManagerViewController::tableViewCommitEditingStyleForRowAtIndexPath(TableView *tableView,
                                                                               TableViewCell::EditingStyle style,
                                                                               const IndexPath &indexPath)
{
    if (indexPath.row == 0 || indexPath.row >= m_datas.size())
        return;
    if (style == TableViewCell::EditingStyle::Delete) {
        KZError error;
        if (!UserLoginHis::deleteLoginHis(m_datas.at(indexPath.row).userName, &error))
            Utility::showHttpErrorMessage(error);
    }
    // The list is read again whether or not the delete worked, so the table shows what the history
    // really holds.
    getData();
    tableView->reloadData();
}

void AccountManagerViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // Row 0 is only deselected; tapping it starts no login.
    if (indexPath.row == 0 || indexPath.row >= m_datas.size())
        return;
    // A copy, so the row doesn't depend on m_datas staying unchanged during the calls below.
    const UserLoginHis row = m_datas.at(indexPath.row);
    InteractionController::sharedInteractionController().disconnect();
    const QString userName = row.userName;
    // The callback captures the name alone and nothing of this screen, so it can run after the
    // screen has closed. The login is handed to the application delegate.
    row.password([userName](const QString &password, bool) {
        if (AppDelegate *app = AppDelegate::sharedDelegate())
            app->doLoginWith(userName, password, true);
    });
}

bool AccountManagerViewController::textFieldShouldReturn(TextField *textField)
{
    // Return leads from the name to the password, and from there it closes the keyboard; it does
    // not submit.
    if (textField == m_tfUserName)
        m_tfPassword->becomeFirstResponder();
    else
        textField->resignFirstResponder();
    return true;
}
