/*
 * Presents a chat user's profile and, as a second screen, the list of that user's vehicles. Both
 * work from a vCard that is passed in or else taken from the chat session. The profile is laid out
 * once from top to bottom, each frame derived from the one above, so album size, friendship and
 * signature length move everything below them. A changed remark goes to the roster, and a timer
 * then repeats the title update until the new name shows. Further chat screens are pushed on the
 * chat's own navigation controller.
 */
#include "RosterDetailViewController.h"

#include "AppDelegate.h"
#include "Button.h"
#include "ButtonLook.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "ImageView.h"
#include "InteractionController.h"
#include "KZImageButton.h"
#include "KZImageView.h"
#include "Label.h"
#include "NavigationController.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "ServerPictures.h"
#include "SessionReplies.h"
#include "ShowAlbumViewController.h"
#include "StretchableImage.h"
#include "Utility.h"
#include "XmppJid.h"
#include "XmppvCardTempModule.h"

#include <QEvent>
#include <QFontMetrics>

namespace {

// The lambda runs while static objects are initialised, so both screens can be created by name
// without any explicit call. The bool exists only to carry that side effect.
const bool registered = [] {
    // Shared by both screens. An absent argument yields an invalid QVariant, and so an empty JID
    // or a default-constructed vCard.
    auto made = [](const QVariantMap &arguments, auto make) {
        const gloox::JID jid(arguments.value(QStringLiteral("jid")).toString().toStdString());
        return make(jid, arguments.value(QStringLiteral("vCard")).value<XMPPvCardTemp>());
    };
    ScreenRegistry::registerScreen(QStringLiteral("RosterDetailViewController"),
                                   {QStringLiteral("jid"), QStringLiteral("vCard"), QStringLiteral("isFromChatView")},
                                   [made](const QVariantMap &arguments) {
        // Capturing `arguments` by reference works because the inner lambda is run before this
        // call returns.
        return made(arguments, [&arguments](const gloox::JID &jid, const XMPPvCardTemp &vCard) -> ViewController * {
            auto *detail = new RosterDetailViewController(jid, vCard);
            // Must be set before the view loads, since viewDidLoad decides by it whether the send
            // button takes up space.
            detail->setIsFromChatView(arguments.value(QStringLiteral("isFromChatView")).toBool());
            return detail;
        });
    });
    ScreenRegistry::registerScreen(QStringLiteral("ShowUserVehcilesViewController"),
                                   {QStringLiteral("jid"), QStringLiteral("vCard")},
                                   [made](const QVariantMap &arguments) {
        return made(arguments, [](const gloox::JID &jid, const XMPPvCardTemp &vCard) -> ViewController * {
            return new ShowUserVehcilesViewController(jid, vCard);
        });
    });
    return true;
}();

const QColor kDarkText(0x33, 0x33, 0x33);

// The vCard given, else the session's stored one (fetched when missing).
XMPPvCardTemp vCardFor(const gloox::JID &jid, const XMPPvCardTemp &given)
{
    if (!given.isNull())
        return given;
    // A card the session does not have yet comes back null, and the screen then shows its
    // placeholders.
    XmppvCardTempModule *module = InteractionController::sharedInteractionController().xmppvCardTempModule();
    return module ? module->vCardTempForJID(jid, true) : XMPPvCardTemp();
}

// No vCard, a vCard without a vehicle list and an empty list all come out as an empty list, so
// callers test only the size.
QList<XMPPvCardVehicle> vehiclesOf(const XMPPvCardTemp &vCard)
{
    const auto list = vCard.isNull() ? std::nullopt : vCard.vehicles();
    return list ? *list : QList<XMPPvCardVehicle>();
}

// Takes ownership of the screen: without a navigation controller nothing else would free it, so it
// is deleted. A null screen must not be passed while there is a controller.
void pushOnChatNavigation(ViewController *screen)
{
    if (NavigationController *navigation = InteractionController::sharedInteractionController().rootNavController())
        navigation->pushViewController(screen, true);
    else
        delete screen;
}

// A row's frame, stretched between its caps to the row's height.
StretchableImage rowBackground()
{
    return Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed("bsk_chat_personal_bg-yz"), 100, 20);
}

// A detail row: title, value, logo.
class DetailCell : public TableViewCell
{
public:
    // Creates the parts once per cell; what depends on the row is set by
    // tableViewCellForRowAtIndexPath. The background is created first because later siblings are
    // stacked above earlier ones.
    DetailCell()
        : TableViewCell(Style::Default, QStringLiteral("Cell"))
    {
        setSelectionStyle(SelectionStyle::None);
        background = new ImageView(contentView());
        background->setObjectName(QStringLiteral("rowBackground"));
        background->setImage(rowBackground());
        title = new Label(contentView());
        title->setGeometry(10, 0, 100, 44);
        title->setFont(Fenwold::Label::pixelFont(16, true));
        title->setTextColor(kDarkText);
        title->setTextAlignment(Qt::AlignCenter);
        value = new Label(contentView());
        value->setFont(Fenwold::Label::pixelFont(15));
        value->setTextColor(Fenwold::Color::darkGray());
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setNumberOfLines(0);
        logo = new KZImageView(contentView());
        logo->setObjectName(QStringLiteral("vehicleLogo"));
        logo->hide();
    }
    ImageView *background;
    Label *title;
    Label *value;
    KZImageView *logo;
};

} // namespace

// The vCard and the roster entry are looked up during construction, so the chat session should be
// set up by then.
RosterDetailViewController::RosterDetailViewController(const gloox::JID &user, const XMPPvCardTemp &vCard,
                                                       QObject *parent)
    : BaseViewController(parent)
    , m_userjid(user)
    , m_vCardTemp(vCardFor(user, vCard))
    , m_userObj(InteractionController::sharedInteractionController().userForJID(user))
{
    m_titleTimer = new ClockTimer(this);
    m_titleTimer->setSingleShot(true);
    QObject::connect(m_titleTimer, &ClockTimer::timeout, this, &RosterDetailViewController::setNewtitle);
    m_photoTimer = new ClockTimer(this);
    m_photoTimer->setSingleShot(true);
    QObject::connect(m_photoTimer, &ClockTimer::timeout, this, &RosterDetailViewController::addPhoto);
}

// The table and the text field may outlive the controller and must not call back into it.
RosterDetailViewController::~RosterDetailViewController()
{
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
    if (m_nickNameField)
        m_nickNameField->setDelegate(nullptr);
}

// The resource is left out of the comparison, so the same account on another device still counts
// as oneself.
bool RosterDetailViewController::isSelf() const
{
    const gloox::JID own = InteractionController::sharedInteractionController().myJID();
    return own.username() == m_userjid.username() && own.server() == m_userjid.server();
}

// Looks up the roster entry anew instead of using m_userObj, because setNewtitle has to notice
// when the remark changes.
QString RosterDetailViewController::displayName() const
{
    InteractionController &chat = InteractionController::sharedInteractionController();
    return chat.userDispalyName(m_userjid, chat.userForJID(m_userjid), m_vCardTemp);
}

QList<XMPPvCardVehicle> RosterDetailViewController::vehicles() const
{
    return vehiclesOf(m_vCardTemp);
}

QString RosterDetailViewController::logoUrl(const QString &logoPath)
{
    return vehicleIconBase() + logoPath;
}

void RosterDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *root = view();
    const int width = root->width();
    // Kept as the name to compare against: setNewtitle repeats itself until the display name
    // differs from it.
    m_oldTitle = displayName();
    setTitle(m_oldTitle);
    m_isFriend = InteractionController::sharedInteractionController().isUserInMyRoster(m_userjid);

    m_scrollView = new ScrollView(root);
    m_scrollView->setGeometry(0, 0, width, visibleHeight());
    QWidget *content = m_scrollView;
    // Goes through addContentSubview, so that the frames are in the scroll view's content
    // coordinates and move with scrolling.
    auto place = [this](QWidget *widget, const QRect &frame) { m_scrollView->addContentSubview(widget, QRectF(frame)); };

    const auto album = m_vCardTemp.isNull() ? std::nullopt : m_vCardTemp.album();
    // Six or more pictures need the second row of thumbnails, which ends at 60 + 50 = 110 and fits
    // into 118. A single row ends at 55 and fits into 62.
    m_hight = album && album->size() >= 6 ? 118 : 62;
    m_headView = new ImageView(Fenwold::Image::pixmapNamed("bsk_chat_personal_bg-yz"), content);
    m_headView->setObjectName(QStringLiteral("albumStrip"));
    m_headView->setUserInteractionEnabled(true); // its thumbnails take clicks
    place(m_headView, QRect(10, 10, width - 20, m_hight));
    // The strip must be placed before this, as initNickNameView puts the remark row right below
    // it. The 55 covers the row's 44 plus a gap: with one row of pictures the strip ends at 72,
    // the remark at 116, and the table starts at 62 + 55 + 20 = 137.
    if (m_isFriend) {
        initNickNameView();
        m_hight += 55;
    }

    const QString signature = m_vCardTemp.isNull() ? QString() : m_vCardTemp.signature();
    // Measures the signature wrapped at 180, narrower than the 230 of the value label, so the row
    // is rather too high than too low. The 20 is padding, and 44 is the minimum: a text 18 high
    // gives 44, one 54 high gives 74.
    const QRect text = QFontMetrics(Fenwold::Label::pixelFont(15)).boundingRect(QRect(0, 0, 180, 20000), Qt::TextWordWrap, signature);
    m_signatureHight = std::max(44, int(text.height() + 20));
    m_tableView = new TableView(content);
    // Three rows of 44 make 132; the signature row and 4 to spare complete the height. The table
    // does not scroll, so all four rows have to fit.
    const QRect tableFrame(10, m_hight + 20, width - 20, m_signatureHight + 136);
    place(m_tableView, tableFrame);
    m_tableView->setScrollEnabled(false);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    const int tableBottom = tableFrame.y() + tableFrame.height();

    // One's own profile has neither a send button nor a friend button.
    if (!isSelf()) {
        m_sendMessageBtn = new Button(content);
        // Coming from a chat, the send button is hidden and gets height 0, yet its frame still
        // anchors the next button. With the table ending at 317, the friend button starts at 382
        // normally and at 337 when opened from a chat.
        const QRect sendFrame(10, tableBottom + 10, width - 20, m_isFromChatView ? 0 : 45);
        place(m_sendMessageBtn, sendFrame);
        m_sendMessageBtn->setTitle(QStringLiteral("发送消息"));
        m_sendMessageBtn->setTitleFont(Fenwold::Label::pixelFont(15, true));
        m_sendMessageBtn->setBackgroundImage(Fenwold::Image::pixmapNamed("bsk_chat_friend_button-qd"));
        m_sendMessageBtn->setHidden(m_isFromChatView);
        QObject::connect(m_sendMessageBtn, &Button::clicked, this, &RosterDetailViewController::sendMessage);
        const int sendBottom = sendFrame.y() + sendFrame.height();
        m_friendlyBtn = new Button(content);
        place(m_friendlyBtn, QRect(10, sendBottom + 10, width - 20, 45));
        m_friendlyBtn->setTitleFont(Fenwold::Label::pixelFont(15, true));
        m_friendlyBtn->setBackgroundImage(Fenwold::Image::pixmapNamed("bsk_chat_personal_button-qc"));
        // Title and action are both chosen from m_isFriend as read at load, so they have to change
        // together if the friendship is ever updated in place.
        m_friendlyBtn->setTitle(m_isFriend ? QStringLiteral("删除车友") : QStringLiteral("添加车友"));
        QObject::connect(m_friendlyBtn, &Button::clicked, this,
                         m_isFriend ? &RosterDetailViewController::cancelFriend : &RosterDetailViewController::addFriend);
        m_scrollView->setContentSize(QSizeF(width, sendBottom + 10 + 45 + 80));
    } else {
        // At least as high as the view, even when the table ends far above its bottom.
        m_scrollView->setContentSize(QSizeF(width, std::max(root->height(), tableBottom + 80)));
    }
    // The pictures are added after a delay, by addPhoto; until then the strip is empty.
    m_photoTimer->start(kPhotoDelayMsec);
}

void RosterDetailViewController::initNickNameView()
{
    const QRectF strip = m_scrollView->contentFrame(m_headView);
    auto *panel = new ImageView(Fenwold::Image::pixmapNamed("bsk_chat_personal_bg-yz"), m_scrollView);
    panel->setObjectName(QStringLiteral("remarkPanel"));
    panel->setUserInteractionEnabled(true); // its text field takes clicks
    // QRectF::bottom() is y plus height, without the missing 1 of QRect, so the panel starts
    // exactly at the strip's lower edge.
    m_scrollView->addContentSubview(panel, QRectF(9, strip.bottom(), view()->width() - 18, 44));
    auto *label = new Label(QStringLiteral("修改备注"), panel);
    label->setGeometry(9, 0, 100, 44);
    label->setFont(Fenwold::Label::pixelFont(16, true));
    label->setTextColor(kDarkText);
    label->setTextAlignment(Qt::AlignCenter);
    const int right = label->x() + label->width();
    m_nickNameField = new TextField(panel);
    // With a view 320 wide the strip is 300 wide: the label ends at 109, and the field covers 118
    // to 291.
    m_nickNameField->setGeometry(right + 9, 0, m_headView->width() - 18 - right, 44);
    m_nickNameField->setFont(Fenwold::Label::pixelFont(15));
    m_nickNameField->setTextColor(Fenwold::Color::darkGray());
    m_nickNameField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_nickNameField->setClearButtonMode(TextField::ViewMode::WhileEditing);
    m_nickNameField->setPlaceholder(QStringLiteral("点击修改"));
    // Someone without a roster entry has no remark, so the field starts empty and shows its
    // placeholder.
    m_nickNameField->setText(m_userObj ? m_userObj->nickname : QString());
    m_nickNameField->setDelegate(this);
    // A tap anywhere on the remark strip (or the album strip above it) puts the cursor into the field.
    m_remarkPanel = panel;
    // The filter is installed only here, so for users who are not friends a tap on the album strip
    // has no special effect.
    panel->installEventFilter(this);
    m_headView->installEventFilter(this);
}

bool RosterDetailViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: reading the QPointer casts to its class, which the watched object no longer is
    // while it is being destroyed.
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_headView || watched == m_remarkPanel)
        && m_nickNameField) {
        // Returning true consumes the release, so the image view does not handle it as well.
        m_nickNameField->setFocus(Qt::MouseFocusReason);
        return true;
    }
    return BaseViewController::eventFilter(watched, event);
}

void RosterDetailViewController::viewWillDisappear(bool animated)
{
    // Giving up the focus ends the editing, which saves a changed remark and may start the title
    // timer. The timer is therefore stopped after this step, not before.
    if (m_nickNameField && m_nickNameField->hasFocus())
        m_nickNameField->resignFirstResponder();
    m_titleTimer->stop();
    BaseViewController::viewWillDisappear(animated);
}

// --- remark ------------------------------------------------------------------------------------

void RosterDetailViewController::textFieldDidEndEditing(TextField *textField)
{
    // Compares the trimmed text with the roster's current remark, an unknown user counting as an
    // empty one. Leaving the field untouched, or adding only blanks around the text, sends
    // nothing.
    const QString remark = textField->text().trimmed();
    const auto user = InteractionController::sharedInteractionController().userForJID(m_userjid);
    if (remark == (user ? user->nickname : QString()))
        return;
    InteractionController::sharedInteractionController().setNickname(m_userjid, remark);
    // The title is not set from the typed text; the timer waits for the roster to report the new
    // name.
    m_titleTimer->start(kTitleRetryMsec);
}

bool RosterDetailViewController::textFieldShouldReturn(TextField *textField)
{
    // The return key only ends the editing; saving happens in textFieldDidEndEditing, as it does
    // on any other loss of focus.
    textField->resignFirstResponder();
    return true;
}

// The timer is single-shot, so each run that finds the old name arms the next. The cycle ends when
// the name differs or viewWillDisappear stops the timer.
void RosterDetailViewController::setNewtitle()
{
    const QString name = displayName();
    setTitle(name);
    if (name == m_oldTitle)
        m_titleTimer->start(kTitleRetryMsec); // the roster has not taken the remark yet
    else
        m_oldTitle = name;
}

// --- buttons -----------------------------------------------------------------------------------

void RosterDetailViewController::sendMessage()
{
    // This screen is popped without animation first, so the chat takes its place and going back
    // does not return to the profile.
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(false);
    pushOnChatNavigation(ScreenRegistry::create(QStringLiteral("ChatViewController"),
                                                {{QStringLiteral("jid"), XmppJid::bare(m_userjid.bareJID())},
                                                 {QStringLiteral("vCard"), QVariant::fromValue(m_vCardTemp)}}));
}

void RosterDetailViewController::addFriend()
{
    // The user part of a JID is stored escaped; the unescaped form is the plain user name this
    // call is given.
    InteractionController::sharedInteractionController().addBuddyWithUserName(XmppJid::unescapedUser(m_userjid), m_vCardTemp);
}

void RosterDetailViewController::cancelFriend()
{
    // The alert answers later, when the screen may already be gone; the QPointer then reads null
    // and the answer is ignored.
    QPointer<RosterDetailViewController> self(this);
    Utility::showAlertWithTitile(QStringLiteral("删除车友"), QStringLiteral("确定删除 %1 ？").arg(m_oldTitle),
                                 [self](int index, AlertView *) {
                                     // The index counts the buttons in the order given below: 0 is
                                     // cancel, 1 is delete. Everything but 1 leaves the friend in
                                     // the roster.
                                     if (!self || index != 1)
                                         return;
                                     InteractionController::sharedInteractionController().removeUser(self->m_userjid);
                                     if (NavigationController *navigation = self->navigationController())
                                         navigation->popViewController(true);
                                 },
                                 {QStringLiteral("取消"), QStringLiteral("删除")});
}

// --- album strip -------------------------------------------------------------------------------

void RosterDetailViewController::addPhoto()
{
    if (!m_headView)
        return;
    const auto album = m_vCardTemp.isNull() ? std::nullopt : m_vCardTemp.album();
    // No vCard, no album and an empty album all end in one default picture.
    if (!album || album->isEmpty()) {
        auto *head = new ImageView(Fenwold::Image::pixmapNamed("male_default_head_img"), m_headView);
        head->setObjectName(QStringLiteral("defaultHead"));
        head->setGeometry(5, 5, 50, 50);
        // Qt does not show a child by itself when it is added to a parent already on screen, so
        // this call is needed here and for each thumbnail.
        head->show();
        return;
    }
    const int count = int(album->size());
    // The strip has room for two rows of five, so pictures from the eleventh on get no thumbnail.
    for (int i = 0; i < count && i < 10; ++i) {
        auto *thumb = new KZImageButton(m_headView);
        thumb->setObjectName(QStringLiteral("albumThumb"));
        thumb->setTag(i);
        // Steps of 60 leave 10 between pictures. Picture 4 is at (245, 5); picture 7 is at 5 + 60
        // * 2 = 125 in the second row, at y 60.
        thumb->setGeometry(i < 5 ? 5 + 60 * i : 5 + 60 * (i - 5), i < 5 ? 5 : 60, 50, 50);
        ButtonLook::setImageFit(thumb, ButtonLook::ImageFit::AspectFill);
        thumb->setNormalImageWithURL(album->at(i).thumbnailUrl(), Fenwold::Image::pixmapNamed("male_default_head_img"));
        thumb->show();
        // Passes the full album size, not the number of thumbnails, along with the index of the
        // tapped picture as the place to start. The pager is deleted if there is no navigation
        // controller to take it.
        QObject::connect(thumb, &KZImageButton::clicked, this, [this, i, count]() {
            auto *pager = new ShowAlbumViewController(ShowAlbumViewController::albumUrlsOfVCard(m_vCardTemp.xml()), count, i);
            if (NavigationController *navigation = navigationController())
                navigation->pushViewController(pager, true);
            else
                delete pager;
        });
    }
}

// --- detail table ------------------------------------------------------------------------------

int RosterDetailViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return 4;
}

qreal RosterDetailViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Row 2 holds the signature and has the height measured in viewDidLoad; the table's frame was
    // computed from the same value.
    return indexPath.row == 2 ? m_signatureHight : 44;
}

TableViewCell *RosterDetailViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                          const IndexPath &indexPath)
{
    // The static_cast relies on DetailCell being the one class this table stores under the
    // identifier "Cell".
    auto *cell = static_cast<DetailCell *>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Cell")));
    if (!cell)
        cell = new DetailCell;
    const int height = int(tableViewHeightForRowAtIndexPath(tableView, indexPath));
    const int width = tableView->width();
    cell->background->setGeometry(0, 0, width, height);
    // A reused cell may come from the vehicle row, so logo and arrow are reset before the row is
    // filled.
    cell->logo->hide();
    cell->setAccessoryType(TableViewCell::AccessoryType::None);
    // The right edge of the value text. It moves from 10 to 40 inside the cell when the arrow
    // needs the space.
    int valueRight = width - 10;
    const bool hasvCard = !m_vCardTemp.isNull();
    switch (indexPath.row) {
    case 0:
        cell->title->setText(QStringLiteral("昵称"));
        cell->value->setText(hasvCard ? m_vCardTemp.nickname() : QString());
        break;
    case 1: {
        // 1 and 2 have their own words; any other number, or no vCard, is shown as unknown.
        const int gender = hasvCard ? m_vCardTemp.gender() : 0;
        cell->title->setText(QStringLiteral("性别"));
        cell->value->setText(gender == 1 ? QStringLiteral("男") : gender == 2 ? QStringLiteral("女") : QStringLiteral("未知"));
        break;
    }
    case 2:
        cell->title->setText(QStringLiteral("签名"));
        cell->value->setText(hasvCard ? m_vCardTemp.signature() : QString());
        break;
    default: {
        cell->title->setText(QStringLiteral("车辆"));
        const QList<XMPPvCardVehicle> list = vehicles();
        if (list.size() >= 2) {
            cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
            valueRight = width - 40;
        }
        if (list.isEmpty()) {
            cell->value->setText(QStringLiteral("该用户没有车辆"));
            break;
        }
        // The row shows the first vehicle only; with two or more, the arrow leads to the full
        // list.
        cell->value->setText(list.first().lpno());
        const int textWidth = QFontMetrics(cell->value->font()).horizontalAdvance(list.first().lpno());
        // The plate is right-aligned, so its left end depends on the text width. In a table 300
        // wide with a text of 70, the logo is at 290 - 70 - 10 - 25 = 185 and ends 10 before the
        // text.
        cell->logo->setGeometry(valueRight - textWidth - 10 - 25, 10, 25, 25);
        cell->logo->setImageWithURL(logoUrl(list.first().logoPath()), Fenwold::Image::pixmapNamed("bsk_common_default_car_50"));
        cell->logo->show();
        break;
    }
    }
    // Set after the switch, because the vehicle row may have changed valueRight.
    cell->value->setGeometry(valueRight - 230, 0, 230, height);
    return cell;
}

void RosterDetailViewController::tableViewDidSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // The same limit as for the arrow: with fewer than two vehicles, this row already shows all
    // there is.
    if (indexPath.row != 3 || vehicles().size() < 2)
        return;
    pushOnChatNavigation(new ShowUserVehcilesViewController(m_userjid, m_vCardTemp));
}

// --- vehicle list ------------------------------------------------------------------------------

ShowUserVehcilesViewController::ShowUserVehcilesViewController(const gloox::JID &user, const XMPPvCardTemp &vCard,
                                                               QObject *parent)
    : BaseViewController(parent)
    , m_userjid(user)
    , m_vCardTemp(vCardFor(user, vCard))
    , m_userObj(InteractionController::sharedInteractionController().userForJID(user))
{
}

// As with the profile screen, the table may live on and must not keep pointers to this object.
ShowUserVehcilesViewController::~ShowUserVehcilesViewController()
{
    if (m_vehcileTableView) {
        m_vehcileTableView->setDataSource(nullptr);
        m_vehcileTableView->setDelegate(nullptr);
    }
}

void ShowUserVehcilesViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    InteractionController &chat = InteractionController::sharedInteractionController();
    // Uses the roster entry found at construction; unlike the profile, this screen does not follow
    // a later change of the remark.
    setTitle(chat.userDispalyName(m_userjid, m_userObj, m_vCardTemp));
    QWidget *root = view();
    m_vehcileTableView = new TableView(root);
    m_vehcileTableView->setGeometry(0, 0, root->width(), visibleHeight());
    m_vehcileTableView->setDataSource(this);
    m_vehcileTableView->setDelegate(this);
}

int ShowUserVehcilesViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    // A missing vCard gives 0 rows, so the table simply stays empty.
    return int(vehiclesOf(m_vCardTemp).size());
}

TableViewCell *ShowUserVehcilesViewController::tableViewCellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Makes a new cell for each call. Logo and plate are added as new children below, so a reused
    // cell would collect another pair every time.
    auto *cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("Cell"));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    const QList<XMPPvCardVehicle> list = vehiclesOf(m_vCardTemp);
    // A row outside the list gets a blank cell, which keeps list.at() within its bounds.
    if (indexPath.row < 0 || indexPath.row >= list.size())
        return cell;
    auto *logo = new KZImageView(cell->contentView());
    logo->setGeometry(10, 10, 25, 25);
    logo->setImageWithURL(RosterDetailViewController::logoUrl(list.at(indexPath.row).logoPath()),
                          Fenwold::Image::pixmapNamed("bsk_common_default_car_50"));
    auto *plate = new Label(list.at(indexPath.row).lpno(), cell->contentView());
    plate->setGeometry(50, 0, 100, 44);
    plate->setFont(Fenwold::Label::pixelFont(16, true));
    plate->setTextColor(kDarkText);
    plate->setTextAlignment(Qt::AlignCenter);
    return cell;
}
