/*
 * Runs the screen of one conversation: a ChatMessageListView above an input bar that sends text,
 * voice clips, photos, positions and trips to m_toJID. The keyboard and the two panels under the
 * bar share one place, and moveTo slides the list and the bar together to make room for them.
 * m_tableOriginHeight is the resting position for these slides, while m_textViewHeight holds how
 * far the input has grown for longer text. Sending needs no call to the list, which follows the
 * message archive. viewDidLoad builds the widgets in a fixed order, because later steps read the
 * geometry of earlier ones.
 */
#include "ChatViewController.h"

#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "Button.h"
#include "ChatMessageListView.h"
#include "ChatScreenNotifications.h"
#include "Clock.h"
#include "ClockAnimation.h"
#include "FenwoldButton.h"
#include "FenwoldDate.h"
#include "FenwoldImage.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "Geometry.h"
#include "ImageView.h"
#include "InteractionController.h"
#include "KZPath.h"
#include "KZPlaceHolderTextView.h"
#include "MapViewController.h"
#include "Keyboard.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "TabBarController.h"
#include "TrackReplies.h"
#include "UserData.h"
#include "XMPPFileInfo.h"
#include "Utility.h"
#include "XmppJid.h"
#include "XmppMessageArchivingStorage.h"
#include "XmppvCardTempModule.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QTextCursor>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The initializer runs at static initialization, so the screen can be created by name without this
// class being included. The returned true only gives the constant a value.
const bool registered = [] {
    ScreenRegistry::registerScreen(u"ChatViewController"_s, {u"jid"_s, u"vCard"_s},
                                   [](const QVariantMap &arguments) -> ViewController * {
        const gloox::JID jid(arguments.value(u"jid"_s).toString().toStdString());
        // The presence of the key decides, not its content: without a vCard argument the shorter
        // constructor looks the card up itself.
        if (arguments.contains(u"vCard"_s))
            return new ChatViewController(jid, arguments.value(u"vCard"_s).value<XMPPvCardTemp>());
        return new ChatViewController(jid);
    });
    return true;
}();

// Each icon is a pair of images: the plain name for the normal state and the same name with "-d"
// for the pressed one, so a new icon needs both.
void setIcons(Button *button, const QString &name)
{
    button->setImage(Fenwold::Image::pixmapNamed(name), Button::Normal);
    button->setImage(Fenwold::Image::pixmapNamed(name + u"-d"_s), Button::Highlighted);
}

InteractionController &chat()
{
    return InteractionController::sharedInteractionController();
}

// Without a vCard module the result is a default-constructed card, which is why users of the cards
// here test isNull before reading them.
XMPPvCardTemp storedvCard(const gloox::JID &jid)
{
    XmppvCardTempModule *module = chat().xmppvCardTempModule();
    return module ? module->vCardTempForJID(jid, true) : XMPPvCardTemp();
}

// A screen position as a point of the window `view` lies in.
QPointF windowPoint(QWidget *view, const QPointF &global)
{
    // mapFromGlobal is given whole pixels, so the fraction of the position is rounded away.
    // Without a view the screen position is returned unchanged.
    QWidget *window = view ? view->window() : nullptr;
    return window ? QPointF(window->mapFromGlobal(global.toPoint())) : global;
}

void alert(const QString &title, const QString &message)
{
    Utility::showAlertWithTitile(title, message, {}, {u"确定"_s});
}

} // namespace

ChatViewController::ChatViewController(const gloox::JID &userId, QObject *parent)
    : ChatViewController(userId, storedvCard(userId), parent)
{
}

ChatViewController::ChatViewController(const gloox::JID &userId, const XMPPvCardTemp &vCard, QObject *parent)
    : BaseViewController(parent)
    , m_toJID(userId)
    , m_tovCard(vCard)
    , m_myvCard(chat().myvCardTemp())
{
    // The input bar takes the bottom edge of the screen, where the tab bar would otherwise stand.
    setHidesBottomBarWhenPushed(true);
}

ChatViewController::~ChatViewController()
{
    // Leaving the conversation sets its unread count to 0, so messages that came in while the
    // screen was open do not stay counted.
    if (XmppMessageArchivingStorage *store = chat().xmppMessageArchivingStorage())
        store->setContactWithJidStreamJidUnreadMessage(m_toJID, chat().myJID(), 0);
    // The list exists only after viewDidLoad; a screen that was created but never shown has none.
    if (m_list)
        m_list->stopPlaying();
}

bool ChatViewController::isVoiceMode() const
{
    // There is no separate mode flag: the record button's own hidden state is the mode. isHidden
    // reports only an explicit hide, so the answer stays right while the whole screen is off view,
    // where isVisible would be false.
    return m_recordButton && !m_recordButton->isHidden();
}

// --- building ---------------------------------------------------------------------------------

void ChatViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    m_textViewHeight = 0;
    Button *detail = setRightBarButtonItemWithTitleImageTargetAction(u"         "_s, QString(), this,
                                                                     [this] { showUserInfo(); });
    if (detail) {
        auto *icon = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_chat_icon-user"_s), detail);
        icon->setGeometry(18, 12, 20, 20);
        icon->show();
    }
    m_myAvatar = m_toAvatar = Fenwold::Image::pixmapNamed(u"male_default_head_img"_s);

    QWidget *root = view();
    const int w = root->width();
    const int h = visibleHeight();

    // The container is taller than what shows of it: at rest only the top kBarHeight is above the
    // lower edge, and the panels lie below that until the container is moved up.
    m_container = new QWidget(root);
    m_container->setGeometry(0, h - kBarHeight, w, kContainerHeight);
    m_functionView = new QWidget(m_container);
    m_functionView->setGeometry(0, 0, w, kBarHeight);
    Fenwold::View::setBackgroundColor(m_functionView, QColor(0x00, 0x5b, 0xac));

    // Taken while the bar is at rest. It serves as the list's fixed height, as the bar's resting y
    // in moveTo, and as the value panShouldReceiveTouch compares with to see whether the bar is
    // raised, so it must be set before any move.
    m_tableOriginHeight = m_container->y();
    m_list = new ChatMessageListView(m_toJID, root);
    m_list->setGeometry(0, 0, w, m_tableOriginHeight);
    m_list->setOwnerScreen(this);
    m_list->setMyAvatar(m_myAvatar);
    m_list->setToAvatar(m_toAvatar);
    // The pan on the list watches presses on any of its rows too (a bubble takes its own press).
    qApp->installEventFilter(this);
    // The list was created after the container and would otherwise lie on top of it, as both are
    // children of the root view.
    m_container->raise();

    // The avatars come last because a finished download is handed to m_list, and the panels come
    // after the bar because they are placed inside its container.
    initInputbar();
    initPicView();
    initEmojiView();
    loadAvatars();

    Keyboard &keyboard = Keyboard::instance();
    connect(&keyboard, &Keyboard::willShow, this, [this](const QRect &frame) { keyboardMoved(frame); });
    connect(&keyboard, &Keyboard::willChangeFrame, this, [this](const QRect &frame) { keyboardMoved(frame); });
    // When a panel replaces the keyboard, its button is already selected by the time the keyboard
    // hides. The bar then stays up for the panel instead of dropping to the bottom first.
    connect(&keyboard, &Keyboard::willHide, this, [this] {
        if (!m_picViewBtn->isSelected() && !m_emojiViewBtn->isSelected())
            autoMovekeyBoard(0);
    });
}

void ChatViewController::initInputbar()
{
    QWidget *root = view();
    const int w = root->width();
    const int top = m_container->y();

    // The strip, the input background and the input are children of the root view, not of the
    // container, because they reach above the container's top edge when the text grows. They do
    // not follow the container by themselves; changeTextViewFrame has to place them after each
    // move.
    m_barGrowth = new QWidget(root);
    Fenwold::View::setBackgroundColor(m_barGrowth, QColor(0x00, 0x5b, 0xac));
    m_barGrowth->hide();

    m_inputBackground = new ImageView(root);
    m_inputBackground->setImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"bsk_chat_chat-input"_s), 17, 15));
    m_inputBackground->setGeometry(90, top + 5, 185, 30);
    Fenwold::View::setTag(m_inputBackground, kInputBackgroundTag);

    m_toggleButton = new Button(m_container);
    m_toggleButton->setGeometry(m_container->width() - 45, 0, 40, 40);
    setIcons(m_toggleButton, u"bsk_chat_chat_icon-yy"_s);
    m_toggleButton->setTag(kToggleTag);
    Fenwold::View::setTag(m_toggleButton, kToggleTag);
    connect(m_toggleButton, &Button::clicked, this, [this] { recordAndInputChange(); });

    m_picViewBtn = new Button(m_container);
    m_picViewBtn->setGeometry(5, 0, 40, 40);
    setIcons(m_picViewBtn, u"bsk_chat_chat_icon-cj"_s);
    connect(m_picViewBtn, &Button::clicked, this, [this] { picViewBtnAction(); });

    m_emojiViewBtn = new Button(m_container);
    m_emojiViewBtn->setGeometry(45, 0, 40, 40);
    setIcons(m_emojiViewBtn, u"bsk_chat_chat_icon-bq"_s);
    connect(m_emojiViewBtn, &Button::clicked, this, [this] { emojiViewAction(); });

    // The space between the emoji button and the toggle button, less 5 on either side. In a view
    // 320 wide the toggle starts at 275 and the emoji button ends at 85, which gives 270 - 90 =
    // 180, the same as the record button's w - 140.
    const int inputWidth = (m_toggleButton->x() - 5) - (m_emojiViewBtn->x() + m_emojiViewBtn->width() + 5);
    m_messageInput = new KZPlaceHolderTextView(QRect(90, top + 5, inputWidth, 35), root);
    QFont font = m_messageInput->font();
    font.setPixelSize(14);
    m_messageInput->setFont(font);
    // Makes this class decide on each edit: textViewShouldChangeTextInRangeReplacementText sends
    // on Return and sizes the bar.
    m_messageInput->setDelegate(this);
    // Text insets of 10 left and right; at the top only what keeps one line inside the 25-pt
    // resting height (10 would cut the line on the desktop's text layout).
    m_messageInput->document()->setDocumentMargin(0);
    m_messageInput->setFrameShape(QFrame::NoFrame);
    m_messageInput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messageInput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messageInput->setStyleSheet(u"QPlainTextEdit { background: transparent; padding: 3px 10px 0px 10px; }"_s);

    // Lies in the same slot as the text input; recordAndInputChange shows one and hides the other.
    m_recordButton = Fenwold::Button::btnDefaultFrameTitle(QRect(90, 5, w - 140, 30), u"按住说话"_s);
    m_recordButton->setParent(m_container);
    m_recordButton->setGeometry(90, 5, w - 140, 30);
    m_recordButton->setBackgroundImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"bsk_chat_chat-input"_s), 17, 15),
                                       Button::Normal);
    m_recordButton->setBackgroundImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"bsk_chat_chat-input-yy-d"_s), 17, 15),
                                       Button::Highlighted);
    m_recordButton->setTitle(u"松开发送"_s, Button::Selected);
    m_recordButton->setTitleColor(Qt::black, Button::Normal);
    m_recordButton->setTag(kRecordButtonTag);
    Fenwold::View::setTag(m_recordButton, kRecordButtonTag);
    // Press, move and release are needed separately to tell a hold from a tap, so eventFilter
    // handles them instead of the clicked signal.
    m_recordButton->installEventFilter(this);
    m_recordButton->hide();
    m_longPressTimer = new ClockTimer(this);
    m_longPressTimer->setSingleShot(true);
    // The hold begins here, not at the press. The flag lets eventFilter report moves and the
    // release only for a hold that really began. A timeout carries no mouse event, so the point is
    // read from the cursor.
    connect(m_longPressTimer, &ClockTimer::timeout, this, [this] {
        m_longPressBegan = true;
        recordBtnLongPressed(1, windowPoint(view(), QCursor::pos()));
    });
    // Replaces the provisional geometry given above with the one computed from the container's
    // position and a growth of 0.
    changeTextViewFrame();
}

void ChatViewController::initPicView()
{
    const int w = view()->width();
    m_picView = new QWidget;
    // Directly below the bar inside the container, so the panel comes into view when
    // showViewWithTime raises the container by kPanelHeight.
    m_picView->setGeometry(0, kBarHeight, w, kPanelHeight);
    const QStringList icons{u"bsk_chat_chat_icon-photo"_s, u"bsk_chat_chat_icon-camera"_s,
                            u"bsk_chat_chat_icon-location"_s, u"bsk_chat_chat_icon-track"_s};
    // Matched to the icons by index, so both lists must keep the same order and length.
    const QList<std::function<void()>> actions{[this] { selectPhoto(); }, [this] { takePhoto(); },
                                               [this] { showMapView(); }, [this] { showTrackView(); }};
    const QPixmap tile = Fenwold::Image::pixmapNamed(u"bsk_chat_chat_cjbg"_s);
    for (int i = 0; i < icons.size(); ++i) {
        auto *button = new Button(m_picView);
        // Tiles 66 wide at a step of 76 leave gaps of 10: the four start at 10, 86, 162 and 238,
        // and the last ends at 304.
        button->setGeometry(10 + 76 * i, 10, 66, 66);
        button->setBackgroundImage(tile, Button::Normal);
        setIcons(button, icons.at(i));
        connect(button, &Button::clicked, this, actions.at(i));
        m_functionButtons << button;
    }
    const auto vehicles = m_myvCard.isNull() ? std::nullopt : m_myvCard.vehicles();
    // The last button is the trip button because the icons list ends with the track icon; a button
    // added after it would be the one switched off here. Sharing a trip needs at least one vehicle
    // on the user's own card.
    m_functionButtons.last()->setEnabled(vehicles && !vehicles->isEmpty());
    m_picView->setParent(m_container);
    m_picView->hide();
}

void ChatViewController::initEmojiView()
{
    // Both the emoji chosen (selectedFacialView) and the panel's send action come back to this
    // screen. The panel fills the same rectangle as m_picView, so only one of them is shown at a
    // time.
    m_emojiView = new EmojiView(view()->width(), this, [this] { sendMessage(); }, m_container);
    m_emojiView->setGeometry(0, kBarHeight, view()->width(), kPanelHeight);
    m_emojiView->hide();
}

void ChatViewController::loadAvatars()
{
    // The avatar is the thumbnail of the first album picture. A null card, a missing album or an
    // empty one gives an empty string; then no download starts and the default picture stays.
    auto firstThumbnail = [](const XMPPvCardTemp &vCard) {
        if (vCard.isNull())
            return QString();
        const auto album = vCard.album();
        return album && !album->isEmpty() ? album->first().thumbnailUrl() : QString();
    };
    const QString mine = firstThumbnail(m_myvCard);
    if (!mine.isEmpty()) {
        m_myAvatarLoader = new KZImageDownloader(this);
        m_myAvatarLoader->setDelegate(this);
        m_myAvatarLoader->startDownloaderWithURL(QUrl(mine));
    }
    const QString theirs = firstThumbnail(m_tovCard);
    if (!theirs.isEmpty()) {
        m_toAvatarLoader = new KZImageDownloader(this);
        m_toAvatarLoader->setDelegate(this);
        m_toAvatarLoader->startDownloaderWithURL(QUrl(theirs));
    }
}

void ChatViewController::imageDownloaderDidFinishWithImageData(KZImageDownloader *downloader, const QByteArray &data)
{
    QImage image;
    if (!image.loadFromData(data))
        return; // the default stays
    // Both downloads report to this one method, so the sender's pointer tells whose picture
    // arrived. They may finish in either order.
    if (downloader == m_myAvatarLoader) {
        m_myAvatar = QPixmap::fromImage(image);
        m_list->setMyAvatar(m_myAvatar);
    } else if (downloader == m_toAvatarLoader) {
        m_toAvatar = QPixmap::fromImage(image);
        m_list->setToAvatar(m_toAvatar);
    }
}

// --- appearing ----------------------------------------------------------------------------------

void ChatViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    setTitle(chat().userDispalyName(m_toJID, chat().userForJID(m_toJID), m_tovCard));
    // Coming back from another screen starts from the resting layout, with no keyboard or panel
    // open.
    closeKeyboardAndFunctionView();
}

void ChatViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    if (m_list)
        m_list->stopPlaying();
}

void ChatViewController::showUserInfo()
{
    NavigationController *nav = chat().rootNavController();
    // The card goes along with the JID so that the detail screen is handed the one this screen
    // already holds.
    ViewController *detail = ScreenRegistry::create(
        u"RosterDetailViewController"_s, {{u"jid"_s, XmppJid::full(m_toJID)},
                                         {u"vCard"_s, QVariant::fromValue(m_tovCard)},
                                         {u"isFromChatView"_s, true}});
    // The application's root navigation is preferred; this screen's own pushScreen is used only
    // when there is none.
    if (nav)
        nav->pushViewController(detail, true);
    else
        pushScreen(detail);
}

// --- placing the bar ----------------------------------------------------------------------------

void ChatViewController::changeTextViewFrame()
{
    // Does nothing until viewDidLoad has made both widgets.
    if (!m_messageInput || !m_container)
        return;
    // Growth moves the top edge up and adds the same amount to the height, so the bottom edge
    // stays put. With the container at y 400 and a growth of 34, the input runs from 371 to 430
    // and its background to 435; at growth 0 the input starts at 405 and still ends at 430.
    const int y = m_container->y() + 5 - m_textViewHeight;
    m_messageInput->setGeometry(90, y, m_messageInput->width(), m_textViewHeight + 25);
    m_inputBackground->setGeometry(90, y, m_messageInput->width(), m_textViewHeight + 30);
    // The part of the grown bar above the container (which clips its children) is drawn here.
    const int grown = qMax(0, -m_functionView->y());
    m_barGrowth->setGeometry(0, m_container->y() - grown, view()->width(), grown);
    m_barGrowth->setVisible(grown > 0 && m_functionView->isVisible());
    // The order of the raises is the stacking order: strip at the bottom, then the background,
    // then the text on top.
    m_barGrowth->raise();
    m_inputBackground->raise();
    m_messageInput->raise();
}

void ChatViewController::moveTo(int listY, int containerY, int msec)
{
    if (!m_move)
        m_move = new ClockAnimation(this);
    // The start is read from where the widgets are now, so a move that begins while the bar is
    // halfway continues from there without a jump.
    const int listFrom = m_list->y();
    const int containerFrom = m_container->y();
    const int w = view()->width();
    // Everything is captured by value because the steps run after this method has returned. The
    // list is shifted and keeps its height, so its newest messages stay next to the bar. For a
    // listY of -200 from 0, t = 0.5 gives -100.
    m_move->start(msec, QEasingCurve::Linear, [=, this](qreal t) {
        m_list->setGeometry(0, int(listFrom + (listY - listFrom) * t), w, m_tableOriginHeight);
        m_container->setGeometry(0, int(containerFrom + (containerY - containerFrom) * t), w, kContainerHeight);
        // The input, its background and the strip lie outside the container and would be left
        // behind without this call at each step.
        changeTextViewFrame();
    });
}

void ChatViewController::autoMovekeyBoard(qreal height)
{
    // The height is how far the bar rises above its resting place; 0 brings it back down.
    const int h = int(height);
    moveTo(-h, m_tableOriginHeight - h, kMoveMsec);
}

void ChatViewController::showViewWithTime(double seconds)
{
    // The same move as for a keyboard of height kPanelHeight, but with a duration given in
    // seconds, which moveTo takes in milliseconds.
    moveTo(-kPanelHeight, m_tableOriginHeight - kPanelHeight, int(seconds * 1000));
}

void ChatViewController::hideView()
{
    moveTo(0, m_tableOriginHeight, kMoveMsec);
}

void ChatViewController::keyboardMoved(const QRect &endFrame)
{
    // The keyboard takes the place of an open panel.
    if (endFrame.height() > 0) {
        m_picView->hide();
        m_emojiView->hide();
    }
    autoMovekeyBoard(endFrame.height());
}

void ChatViewController::setOwnIcons()
{
    setIcons(m_picViewBtn, u"bsk_chat_chat_icon-cj"_s);
    setIcons(m_emojiViewBtn, u"bsk_chat_chat_icon-bq"_s);
}

void ChatViewController::closeKeyboardAndFunctionView()
{
    // Appearing can ask for this before the widgets have been built.
    if (!m_messageInput)
        return;
    // If a panel button is still selected at this point, the willHide handler leaves the bar alone
    // and hideView below does the lowering. The panels themselves are not hidden: they slide out
    // of view with the container.
    m_messageInput->resignFirstResponder();
    m_picViewBtn->setSelected(false);
    m_emojiViewBtn->setSelected(false);
    setOwnIcons();
    hideView();
}

// --- panels -------------------------------------------------------------------------------------

void ChatViewController::showPanel(bool functionPanel)
{
    QWidget *in = functionPanel ? m_picView : static_cast<QWidget *>(m_emojiView);
    QWidget *out = functionPanel ? static_cast<QWidget *>(m_emojiView) : m_picView;
    out->hide();
    in->show();
    in->raise();
}

// The opened panel's button shows the keyboard icon, since a second tap on it brings the keyboard
// back; the other button gets its own icon again.
void ChatViewController::setPanelIcons(Button *opened, Button *other, bool otherIsFunction)
{
    setIcons(opened, u"bsk_chat_chat_icon-jp"_s);
    setIcons(other, otherIsFunction ? u"bsk_chat_chat_icon-cj"_s : u"bsk_chat_chat_icon-bq"_s);
}

void ChatViewController::panelButtonAction(bool functionPanel)
{
    Button *mine = functionPanel ? m_picViewBtn : m_emojiViewBtn;
    Button *other = functionPanel ? m_emojiViewBtn : m_picViewBtn;
    // Must come before the input gives up focus: the willHide handler looks at the selection to
    // decide whether the bar may drop.
    mine->setSelected(!mine->isSelected());
    // With the keyboard open, a tap puts the panel in its place whatever the new selection is. In
    // the other cases the selection decides: selected opens the panel, deselected returns to the
    // keyboard, and keyboardMoved then hides the panels.
    if (m_messageInput->hasFocus()) {
        m_messageInput->resignFirstResponder();
        showPanel(functionPanel);
        other->setSelected(false);
        setPanelIcons(mine, other, !functionPanel);
        showViewWithTime(kMoveMsec / 1000.0);
        return;
    }
    if (mine->isSelected()) {
        showPanel(functionPanel);
        showViewWithTime(kMoveMsec / 1000.0);
        other->setSelected(false);
        setPanelIcons(mine, other, !functionPanel);
    } else {
        // The keyboard takes the panel's place.
        m_messageInput->becomeFirstResponder();
    }
    // Opening a panel ends voice mode. The panel stays up because the branch of
    // recordAndInputChange that leaves voice mode returns before it closes anything.
    if (isVoiceMode())
        recordAndInputChange();
}

void ChatViewController::picViewBtnAction()
{
    panelButtonAction(true);
}

void ChatViewController::emojiViewAction()
{
    panelButtonAction(false);
}

void ChatViewController::textViewDidBeginEditing(TextView *)
{
    setOwnIcons();
}

// --- voice ----------------------------------------------------------------------------------------

void ChatViewController::recordAndInputChange()
{
    // Both checks come before the mode test, so they apply to a switch in either direction; a
    // failed one leaves the mode as it is.
    if (!chat().connect()) {
        alert(QString(), offlineVoiceText());
        return;
    }
    if (!chat().isUserInMyRoster(m_toJID)) {
        alert(QString(), notFriendVoiceText());
        return;
    }
    const int w = view()->width();
    if (isVoiceMode()) {
        m_recordButton->hide();
        m_messageInput->show();
        m_inputBackground->show();
        // The growth was kept during voice mode, so text of several lines typed earlier gets its
        // full height back.
        m_functionView->setGeometry(0, -m_textViewHeight, w, m_textViewHeight + kBarHeight);
        changeTextViewFrame();
        setIcons(m_toggleButton, u"bsk_chat_chat_icon-yy"_s);
        return;
    }
    m_recordButton->show();
    m_messageInput->hide();
    m_inputBackground->hide();
    setIcons(m_toggleButton, u"bsk_chat_chat_icon-jp"_s);
    // The bar shrinks to one line for the record button, but m_textViewHeight is not cleared,
    // since the typed text is still there. changeTextViewFrame has to follow because it takes the
    // strip's height from this geometry.
    m_functionView->setGeometry(0, 0, w, kBarHeight);
    changeTextViewFrame();
    closeKeyboardAndFunctionView();
}

void ChatViewController::recordBtnLongPressed(int state, const QPointF &windowPoint)
{
    // States are 1 for began, 2 for moved, 3 and 4 for ended. The controller is made at the first
    // hold and used again for later ones.
    if (state == 1) {
        if (!m_voiceRecordController) {
            m_voiceRecordController = new VoiceRecordViewController(this);
            m_voiceRecordController->setDelegate(this);
        }
        // The user's own bare JID with a timestamp keeps the names of successive clips apart.
        const QString name = u"%1_%2"_s.arg(XmppJid::bare(chat().myJID()), Fenwold::Date::getTimestamp());
        m_voiceRecordController->startRecordWithFileName(name);
        m_recordButton->setSelected(true);
    } else if (state == 3 || state == 4) {
        m_recordButton->setSelected(false);
    }
    // Posted for each state, and for state 1 only after the recorder exists and has been started.
    NotificationCenter::defaultCenter().post(QString(NotificationName::VoiceRecordTouch),
                                             QVariant(QVariantMap{{u"state"_s, state}, {u"point"_s, windowPoint}}));
}

void ChatViewController::VoiceRecordFinishFileName(const QString &filePath, const QString &fileName)
{
    const QString name = fileName + u".wav"_s;
    QString folder = filePath;
    // The path may be the folder alone or end with the file's name, while the file info wants the
    // two apart. "/a/b/x.wav" with the name "x" becomes "/a/b/", and a plain folder is left as it
    // is.
    if (folder.endsWith(name))
        folder.chop(name.size());
    chat().sendFileWithfileInfo(XMPPFileInfo::fileForSendTo(fileRecipient(), folder, name, ChatFile::WAV));
}

gloox::JID ChatViewController::fileRecipient() const
{
    // Files are addressed to one full JID, the contact's bare JID with the resource this app
    // itself uses, whatever resource m_toJID carries.
    gloox::JID to(m_toJID.bare());
    to.setResource(InteractionController::resource().toStdString());
    return to;
}

// --- text -----------------------------------------------------------------------------------------

qreal ChatViewController::heightForTextViewWithText(TextView *textView, const QString &text) const
{
    // The text broken into lines as the input breaks it: at the width of its content (the viewport
    // inside the style sheet's padding, less the document margins) and with its wrap mode, which
    // also breaks a word longer than a line.
    const qreal width = qMax<qreal>(1, textView->viewport()->width() - 2 * textView->document()->documentMargin());
    QTextOption option = textView->document()->defaultTextOption();
    option.setWrapMode(textView->wordWrapMode());
    qreal height = 0;
    // Each paragraph gets a layout of its own. The first createLine succeeds even for an empty
    // one, so blank lines count: "a\n" is measured as two lines.
    for (const QString &paragraph : text.split(QRegularExpression(u"\\n|\\x{2029}"_s))) {
        QTextLayout layout(paragraph, textView->font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it must be set before the height
            // is read and before the next line is created.
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
    }
    return height;
}

int ChatViewController::growthForHeight(qreal height)
{
    // The first 18 of height fit the resting bar. A height of 17 gives 0, and 51 gives 33 as long
    // as kMaxGrowth allows it; beyond that limit the bar stops growing.
    return int(qBound<qreal>(0, height - 18, kMaxGrowth));
}

void ChatViewController::setGrowth(int growth)
{
    m_textViewHeight = growth;
    // Grows upwards: the top moves to -growth while the height gains the same amount, so the lower
    // edge stays at kBarHeight. changeTextViewFrame reads both this geometry and m_textViewHeight
    // and so comes last.
    m_functionView->setGeometry(0, -growth, view()->width(), growth + kBarHeight);
    changeTextViewFrame();
}

void ChatViewController::resetInput()
{
    m_messageInput->setText(QString());
    m_functionView->setGeometry(0, 0, view()->width(), kBarHeight);
    m_textViewHeight = 0;
    changeTextViewFrame();
}

bool ChatViewController::textViewShouldChangeTextInRangeReplacementText(TextView *textView, int location, int length,
                                                                       const QString &text)
{
    // Only a replacement that is exactly one newline counts as Return; pasted text that merely
    // contains newlines goes in. Returning false keeps the newline out of the input.
    if (text == u"\n"_s) {
        sendMessage();
        return false;
    }
    // The edit has not been applied yet, so the result is built on a copy and measured. Replacing
    // 1 character at position 1 of "abc" with "XY" gives "aXYc"; an empty replacement is a
    // deletion.
    QString after = textView->text();
    after.replace(location, length, text);
    setGrowth(growthForHeight(heightForTextViewWithText(textView, after)));
    return true;
}

void ChatViewController::selectedFacialView(const QString &key)
{
    // The emoji goes into the text as its key in brackets, at the end and not at the cursor: "hi"
    // with the key "smile" becomes "hi[smile]".
    const QString text = m_messageInput->text() + u"["_s + key + u"]"_s;
    m_messageInput->setText(text);
    setGrowth(growthForHeight(heightForTextViewWithText(m_messageInput, text)));
    QTextCursor cursor = m_messageInput->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_messageInput->setTextCursor(cursor);
    m_messageInput->ensureCursorVisible();
}

ChatMessage ChatViewController::newChatMessage(const QString &body) const
{
    return ChatMessage::chatMessage(m_toJID, body);
}

void ChatViewController::sendMessage()
{
    if (m_isSendImage) {
        // Cleared before anything can fail, so that a picture that could not be written does not
        // make the next tap on send try it again instead of sending the text.
        m_isSendImage = false;
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        // A null image means scaleImage had no usable size. Like every exit of the picture branch,
        // this one leaves typed text in the input.
        if (m_uploadImage.isNull() || !m_uploadImage.save(&buffer, "JPEG", 50))
            return; // nothing was written, so nothing is sent
        const QString name = u"%1_%2.jpg"_s.arg(XmppJid::bare(chat().myJID()), Fenwold::Date::getTimestamp());
        const QString folder = KZPath::appDocumentDir();
        const QString path = u"%1/%2"_s.arg(folder, name);
        QFile::remove(path);
        QFile file(path);
        // A short write counts as a failure, and the partial file is removed rather than sent.
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            file.close();
            QFile::remove(path);
            return;
        }
        file.close();
        chat().sendFileWithfileInfo(XMPPFileInfo::fileForSendTo(fileRecipient(), folder, name, ChatFile::JPG));
        return;
    }
    const QString text = m_messageInput->text();
    // Returns without resetInput, so the input keeps what it holds.
    if (Fenwold::String::isStringEmpty(text))
        return;
    ChatMessage message = newChatMessage(text);
    XmppStream *stream = chat().xmppStream();
    // Without an authenticated stream the message is archived at once as failed (-1). It still
    // appears in the list, and the input is cleared in both cases.
    if (stream && stream->isAuthenticated()) {
        stream->sendMessage(message);
    } else {
        message.setSendStatus(-1);
        if (XmppMessageArchivingStorage *store = chat().xmppMessageArchivingStorage())
            store->archiveMessage(message, true, chat().myJID());
    }
    resetInput();
}

// --- photos ---------------------------------------------------------------------------------------

bool ChatViewController::checkCanSendFiles(const QString &offlineText, const QString &notFriendText)
{
    // The rules for photos are the ones for voice, with texts supplied by the caller. The
    // connection is tested first, so when both checks would fail only the offline text is shown.
    if (!chat().connect()) {
        alert(QString(), offlineText);
        return false;
    }
    if (!chat().isUserInMyRoster(m_toJID)) {
        alert(QString(), notFriendText);
        return false;
    }
    return true;
}

void ChatViewController::selectPhoto()
{
    if (!checkCanSendFiles(offlinePhotoText(), notFriendPhotoText()))
        return;
    pickPhoto(MediaPicker::Source::PhotoLibrary);
}

void ChatViewController::pickPhoto(MediaPicker::Source source)
{
    // The picker answers later, when this screen may already be gone; the weak pointer then turns
    // the answer into nothing.
    QPointer<ChatViewController> self(this);
    MediaPicker::instance().pickImage(source, view(), [self](const MediaPicker::Picked &picked, bool cancelled) {
        if (self)
            self->imagePickerDidFinish(picked, cancelled);
    });
}

void ChatViewController::takePhoto()
{
    if (!checkCanSendFiles(offlinePhotoText(), notFriendPhotoText()))
        return;
    if (!MediaPicker::instance().isSourceAvailable(MediaPicker::Source::Camera)) {
        alert(noCameraText(), QString());
        return;
    }
    pickPhoto(MediaPicker::Source::Camera);
}

void ChatViewController::imagePickerDidFinish(const MediaPicker::Picked &picked, bool cancelled)
{
    if (cancelled || picked.image.isNull())
        return;
    // Must be set before scaleImage, which reads it for both the target size and the turn.
    m_photoOrientation = picked.metadataOrientation;
    // The bitmap as stored, drawn upright into the target size.
    const QImage stored = picked.stored.isNull() ? picked.image : picked.stored;
    // picked.image is used only when there is no stored bitmap, and is then taken as upright (1);
    // a stored bitmap comes with its own orientation.
    const int own = picked.stored.isNull() ? 1 : picked.imageOrientation;
    m_uploadImage = scaleImage(stored, own);
    // The flag tells sendMessage to send m_uploadImage instead of the typed text, so it is set
    // directly before the call.
    m_isSendImage = true;
    sendMessage();
    closeKeyboardAndFunctionView();
}

QSizeF ChatViewController::scaledSize(const QSize &bitmap, int orientation, int ownOrientation)
{
    const qreal w = bitmap.width();
    const qreal h = bitmap.height();
    if (w <= 0 || h <= 0)
        return {};
    // The longer side becomes 1024 and the other follows in proportion, for small pictures as
    // well. 4000 x 3000 gives 1024 x 768 for orientation 1, and 768 x 1024 for 6, where the
    // picture is turned a quarter and the sides change places. A square gives 1024 x 1024.
    switch (orientation) {
    case 1: case 2: case 3: case 4: // mirrored 2 and 4 as 1 and 3
        return w > h ? QSizeF(1024, h * 1024 / w) : QSizeF(w * 1024 / h, 1024);
    case 5: case 6: case 7: case 8: // mirrored 5 and 7 as 6 and 8
        return w > h ? QSizeF(h * 1024 / w, 1024) : QSizeF(1024, w * 1024 / h);
    case 0:
        return MediaPicker::sizeWithoutMetadata(bitmap, ownOrientation, 1024);
    default:
        // An empty size makes scaleImage return a null image, and sendMessage then sends nothing.
        return {};
    }
}

QImage ChatViewController::scaleImage(const QImage &image, int ownOrientation) const
{
    const QSizeF size = scaledSize(image.size(), m_photoOrientation, ownOrientation);
    if (size.isEmpty())
        return {};
    // The orientation from the metadata wins; 0 means there was none, and the bitmap's own is
    // used. scaledSize makes the same choice, so the size and the turn agree.
    const int turn = m_photoOrientation != 0 ? m_photoOrientation : ownOrientation;
    return MediaPicker::drawUpright(image, turn, size);
}

// --- position and trip ------------------------------------------------------------------------------

void ChatViewController::showMapView()
{
    ViewController *picker = ScreenRegistry::create(u"MapViewController"_s);
    QPointer<ChatViewController> self(this);
    // The map screen comes from the registry as a plain ViewController, so the cast is needed to
    // reach setBlock. The weak pointer guards against a choice made after this screen is gone.
    if (auto *map = qobject_cast<MapViewController *>(picker))
        map->setBlock([self](const QString &name, double latitude, double longitude) {
            if (self)
                self->sendPosition(name, latitude, longitude);
        });
    presentPicker(picker);
}

void ChatViewController::presentPicker(ViewController *picker)
{
    // The picker gets a navigation stack of its own, so its further screens do not go onto the
    // chat's stack.
    presentViewController(new BaseUINavigationController(picker), true);
    QPointer<ChatViewController> self(this);
    // The bar is lowered only after kMoveMsec, not at the moment the picker starts to come up.
    ClockTimer::singleShot(kMoveMsec, this, [self] {
        if (self)
            self->closeKeyboardAndFunctionView();
    });
}

void ChatViewController::showTrackView()
{
    QPointer<ChatViewController> self(this);
    // The trip screen is created through the registry with variants as arguments, so the callback
    // travels as one of them and the chosen trip comes back as JSON, which is mapped to a Segment
    // here.
    const ScreenBlock block = [self](const QVariant &result) {
        if (!self)
            return;
        self->sendTrack(ModelMapper::fromJson<Segment>(ScreenRegistry::objectArgument(result)));
    };
    ViewController *trips = ScreenRegistry::create(
        u"DrivingRecordViewController"_s,
        {{u"isFromInteraction"_s, true}, {u"block"_s, QVariant::fromValue(block)}});
    presentPicker(trips);
}

void ChatViewController::sendPosition(const QString &name, double latitude, double longitude)
{
    // The place name is the message body; the coordinates go as attributes with six decimals, so
    // 39.9087 is written as "39.908700".
    ChatMessage message = newChatMessage(name);
    message.setAttribute(u"latitude"_s, QString::asprintf("%.6f", latitude));
    message.setAttribute(u"longitude"_s, QString::asprintf("%.6f", longitude));
    handToStream(message);
    // Also empties whatever text stood in the input, although the position was sent instead of it.
    resetInput();
}

void ChatViewController::sendTrack(const Segment &segment)
{
    ChatMessage message = newChatMessage(u"轨迹分享"_s);
    message.setAttribute(u"startTime"_s, segment.startTime);
    message.setAttribute(u"endTime"_s, segment.endTime);
    message.setAttribute(u"recUid"_s, segment.recUid);
    const VehiclePtr vehicle = currentVehicle();
    // The attribute is set in any case; with no current vehicle it is empty.
    message.setAttribute(u"vechileObjId"_s, vehicle ? vehicle->objId : QString());
    handToStream(message);
    resetInput();
}

void ChatViewController::handToStream(ChatMessage message)
{
    // Here the result of the stream's sendMessage decides, and a missing stream counts as not
    // sent. The message is taken by value, so the failed status is set on this method's own copy.
    XmppStream *stream = chat().xmppStream();
    if (stream && stream->sendMessage(message))
        return;
    // Not sent (offline): kept as a failed outgoing message, which its bubble can send again.
    message.setSendStatus(-1);
    if (XmppMessageArchivingStorage *store = chat().xmppMessageArchivingStorage())
        store->archiveMessage(message, true, chat().myJID());
}

// --- gestures -------------------------------------------------------------------------------------

bool ChatViewController::panShouldReceiveTouch() const
{
    // A drag on the list matters only while there is something to close: the input has focus, or
    // the bar is away from its resting y. Otherwise the list's own scrolling is left alone.
    return (m_messageInput && m_messageInput->hasFocus()) || (m_container && m_container->y() != m_tableOriginHeight);
}

void ChatViewController::panGesture(int state, const QPointF &point)
{
    if (state == 1) {
        m_panning = true;
        m_panStart = point;
        return;
    }
    // Measured downwards from the press, so a drag that starts at y 200 closes once it reaches 200
    // + kPanCloseDistance, and an upward drag never does. Clearing m_panning makes it close once
    // per drag.
    if (state == 2 && m_panning && point.y() - m_panStart.y() >= kPanCloseDistance) {
        m_panning = false;
        closeKeyboardAndFunctionView();
        return;
    }
    if (state >= 3)
        m_panning = false;
}

bool ChatViewController::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The filter on the application sees the events of all its objects, windows that are not
    // widgets included, so the rest is left at once. Every path ends in the base class's answer:
    // the filter watches and does not itself consume events.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return BaseViewController::eventFilter(watched, event);
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    if (watched == m_recordButton) {
        if (type == QEvent::MouseButtonPress) {
            m_longPressBegan = false;
            // A release before kLongPressMsec stops the timer, so a short tap records nothing and
            // posts nothing.
            m_longPressTimer->start(kLongPressMsec);
        } else if (type == QEvent::MouseMove && m_longPressBegan) {
            recordBtnLongPressed(2, windowPoint(view(), mouse->globalPosition()));
        } else if (type == QEvent::MouseButtonRelease) {
            m_longPressTimer->stop();
            if (m_longPressBegan) {
                m_longPressBegan = false;
                recordBtnLongPressed(3, windowPoint(view(), mouse->globalPosition()));
            }
        }
    } else if (TableView *table = m_list ? m_list->tableView() : nullptr;
               table && watched->isWidgetType()
               && (watched == table || table->isAncestorOf(static_cast<QWidget *>(watched)))) {
        // An event passed on from a row to its parents is seen once.
        const PanEventKey key{type, mouse->globalPosition(), mouse->buttons(), mouse->timestamp()};
        // A mouse event a row does not accept goes on to its parents and passes this filter again
        // for each. Type, position, buttons and time together identify it, so the repeats are left
        // out.
        if (key == m_lastPanEvent)
            return BaseViewController::eventFilter(watched, event);
        m_lastPanEvent = key;
        // Taken relative to the root view, because the table itself slides with the bar and its
        // own coordinates would shift during a drag.
        const QPointF inView(view()->mapFromGlobal(mouse->globalPosition().toPoint()));
        // A drag can begin only at a press that finds something to close; moves and releases count
        // only after such a start.
        if (type == QEvent::MouseButtonPress && panShouldReceiveTouch())
            panGesture(1, inView);
        else if (type == QEvent::MouseMove && m_panning)
            panGesture(2, inView);
        else if (type == QEvent::MouseButtonRelease && m_panning)
            panGesture(3, inView);
    }
    return BaseViewController::eventFilter(watched, event);
}
