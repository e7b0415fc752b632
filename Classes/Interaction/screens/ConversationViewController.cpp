/*
 * Shows the conversations of the logged-in account as a list and, once a notice has been fetched,
 * a marquee footer under it. The list reads a results controller that is built on demand for
 * m_bareJID and redraws the table when its content changes; a login under another account replaces
 * it. The footer has a loop of its own: the marquee asks for text, getData sends the request, and
 * the reply fills the label and starts the run again. showFooterView divides the height between
 * the two parts, and m_footerShown lets a resize repeat that division.
 */
#include "ConversationViewController.h"

#include "AppDelegate.h"
#include "BadgeView.h"
#include "Button.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "HomeFigures.h"
#include "HomeReplies.h"
#include "InteractionController.h"
#include "KZImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "NoticeMarquee.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "SystemHandoff.h"
#include "Toast.h"
#include "XmppConversationResultsController.h"
#include "XmppJid.h"
#include "XmppvCardTempModule.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLoggingCategory>

VELMOR_REGISTER_SCREEN(ConversationViewController)

namespace {

const QColor kNameColor(0x7B, 0x6D, 0x5E);
const QColor kFooterColor(0xCA, 0xF0, 0xD6);

// A conversation row: head picture, name, last message, time, unread badge.
class ConversationCell : public TableViewCell
{
public:
    // The time label gets no frame here because its place depends on the table's width, which is
    // looked up when a row is filled.
    explicit ConversationCell(const QString &reuseIdentifier)
        : TableViewCell(Style::Default, reuseIdentifier)
    {
        QWidget *content = contentView();
        head = new KZImageView(content);
        head->setGeometry(10, 10, 46, 46);
        head->setObjectName(QStringLiteral("conversationHead"));
        head->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        head->setCornerRadius(23);
        name = new Label(content);
        name->setGeometry(75, 12, 150, 20);
        name->setFont(Fenwold::Label::pixelFont(16, true));
        name->setTextColor(kNameColor);
        message = new Label(content);
        message->setGeometry(75, 35, 200, 20);
        message->setFont(Fenwold::Label::pixelFont(12));
        message->setTextColor(Fenwold::Color::gray());
        time = new Label(content);
        time->setFont(Fenwold::Label::pixelFont(12));
        time->setTextColor(kNameColor);
        time->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The head spans x 10 to 56 and starts at y 10, so this point lies at its top right
        // corner.
        badge = new BadgeView(QPointF(55, 10), 12, content);
        badge->setFillColor(QColor(0x00, 0x5b, 0xac));
        badge->setOutlineColor(QColor(0x00, 0x5b, 0xac));
    }
    KZImageView *head;
    Label *name;
    Label *message;
    Label *time;
    BadgeView *badge;
};

} // namespace

ConversationViewController::ConversationViewController(QObject *parent)
    : BaseViewController(parent)
{
}

// The table belongs to the view's widget tree and may still exist while this object is being
// destroyed, so its two pointers back to the screen are cleared first.
ConversationViewController::~ConversationViewController()
{
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

// The view's height less the tab bar and, if asked for, the footer. Before the view is loaded its
// height counts as 0, so the result is then below zero.
int ConversationViewController::listHeight(bool withFooter) const
{
    QWidget *root = viewIfLoaded();
    const int height = root ? root->height() : 0;
    return height - kChatTabBarHeight - (withFooter ? kFooterHeight : 0);
}

void ConversationViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *root = view();
    m_tableView = new TableView(root);
    m_tableView->setGeometry(0, 0, root->width(), listHeight(false));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_bareJID = XmppJid::bare(InteractionController::sharedInteractionController().myJID().bareJID());

    // The marquee footer: built under the list, off the screen until a notice arrives.
    m_backgroundView = new QWidget(root);
    m_backgroundView->setObjectName(QStringLiteral("marqueeFooter"));
    m_backgroundView->setAutoFillBackground(true);
    QPalette palette = m_backgroundView->palette();
    palette.setColor(QPalette::Window, kFooterColor);
    m_backgroundView->setPalette(palette);
    // QRect::bottom() is top + height - 1, so 1 is added: a list 400 high has its bottom at 399
    // and the footer starts at 400.
    m_backgroundView->setGeometry(0, m_tableView->geometry().bottom() + 1, root->width(), kFooterHeight);
    // Mouse events pass through the footer and its children until a notice has arrived, so neither
    // a tap nor the share button does anything before there is something to open or share.
    m_backgroundView->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_backgroundView->installEventFilter(this);
    m_labelShow = new QLabel(m_backgroundView);
    m_labelShow->setGeometry(5, 0, 100, kFooterHeight);
    m_labelShow->setFont(Fenwold::Label::pixelFont(14));
    // The label lets the mouse through for good, so a tap on the moving text reaches the footer
    // behind it, where eventFilter waits for the release.
    m_labelShow->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // The text leaves at the footer's left edge.
    auto *leftEdge = new QWidget(m_backgroundView);
    leftEdge->setGeometry(0, 0, 0, kFooterHeight);
    m_shareButton = new Button(m_backgroundView);
    m_shareButton->setGeometry(root->width() - kFooterHeight, 0, kFooterHeight, kFooterHeight);
    m_shareButton->setBackgroundColor(kFooterColor);
    m_shareButton->setImage(Fenwold::Image::pixmapNamed("bsk__condition_share"));
    QObject::connect(m_shareButton, &Button::clicked, this, &ConversationViewController::share);
    m_marquee = new NoticeMarquee(m_labelShow, m_backgroundView, leftEdge, root, this);
    QObject::connect(m_marquee, &NoticeMarquee::textNeeded, this, &ConversationViewController::getData);
    // Needs m_marquee, since hiding the footer stops it. The resize filter goes on the view only
    // after this for the same reason: a resize also ends in showFooterView.
    showFooterView(false);
    root->installEventFilter(this);

    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(&m_observer, QString(NotificationName::interaction_LoginSuccessed),
                       [this](const Notification &n) { onLoginSuccessed(n); });
    center.addObserver(&m_observer, QString(NotificationName::interaction_run_light),
                       [this](const Notification &) { animationForLabel(); });
    fetchedResultsController();
    m_tableView->reloadData();
}

void ConversationViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    animationForLabel();
}

// --- the list ----------------------------------------------------------------------------------

XmppConversationResultsController *ConversationViewController::fetchedResultsController()
{
    if (m_results)
        return m_results;
    XmppMessageArchivingStorage *storage = InteractionController::sharedInteractionController().xmppMessageArchivingStorage();
    // Without an own JID or a storage nothing is built and null is returned, so a later call tries
    // again; once built, the same controller is handed out. Callers take null as an empty list.
    if (m_bareJID.isEmpty() || !storage)
        return nullptr;
    m_results = new XmppConversationResultsController(storage, m_bareJID, this);
    QObject::connect(m_results, &XmppConversationResultsController::controllerDidChangeContent, this, [this]() {
        if (m_tableView)
            m_tableView->reloadData();
    });
    KZError error;
    if (!m_results->performFetch(&error))
        qCWarning(lcInteraction).noquote() << QStringLiteral("Error performing fetch: %1").arg(error.localizedDescription());
    return m_results;
}

void ConversationViewController::dropResults()
{
    delete m_results;
}

ArchivedContactPtr ConversationViewController::contactAt(const IndexPath &indexPath)
{
    XmppConversationResultsController *results = fetchedResultsController();
    if (!results || indexPath.row < 0 || indexPath.row >= results->fetchedObjects().size())
        return nullptr;
    return results->fetchedObjects().at(indexPath.row);
}

int ConversationViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    XmppConversationResultsController *results = fetchedResultsController();
    return results ? int(results->fetchedObjects().size()) : 0;
}

qreal ConversationViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

TableViewCell *ConversationViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                          const IndexPath &indexPath)
{
    auto *cell = static_cast<ConversationCell *>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Cell")));
    if (!cell)
        cell = new ConversationCell(QStringLiteral("Cell"));
    // Set on each use because the table's width can change: at 320 wide the label runs from 240 to
    // 310 and ends 10 pixels before the edge.
    cell->time->setGeometry(tableView->width() - 80, 12, 70, 20);
    const ArchivedContactPtr contact = contactAt(indexPath);
    if (!contact)
        return cell;
    InteractionController &chat = InteractionController::sharedInteractionController();
    const gloox::JID partner = contact->bareJid();
    const auto user = chat.userForJID(partner);
    XMPPvCardTemp vCard;
    if (XmppvCardTempModule *module = chat.xmppvCardTempModule())
        vCard = module->vCardTempForJID(partner, true);
    const QPixmap head = Fenwold::Image::pixmapNamed("male_default_head_img");
    const auto album = vCard.isNull() ? std::nullopt : vCard.album();
    // Both branches set the head, because a reused cell may still have the picture of its former
    // partner.
    if (album && !album->isEmpty())
        cell->head->setImageWithURL(album->first().thumbnailUrl(), head);
    else
        cell->head->setImageWithURL(QString(), head);
    cell->name->setText(chat.userDispalyName(partner, user, vCard));
    cell->message->setText(contact->mostRecentMessageBody());
    cell->time->setText(contact->mostRecentMessageTimestamp().toString(QStringLiteral("MM-dd HH:mm")));
    // 0 unread messages give an empty text, 3 give "3"; writing it in both cases clears the count
    // a reused cell had.
    cell->badge->setText(contact->unreadMessages() >= 1 ? QString::number(contact->unreadMessages()) : QString());
    return cell;
}

// Gate for actions that need the chat connection. On false the user has already been shown the
// toast, so callers just return.
bool ConversationViewController::connectOrTell()
{
    if (InteractionController::sharedInteractionController().connect())
        return true;
    Toast::showTextAtBottom(QStringLiteral("连接中..."), view(), kToastMsec);
    return false;
}

void ConversationViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    const ArchivedContactPtr contact = contactAt(indexPath);
    // The contact is tested first, so a tap on a row without one neither tries to connect nor
    // shows a toast.
    if (!contact || !connectOrTell())
        return;
    InteractionController &chat = InteractionController::sharedInteractionController();
    // The unread count is set to 0 in the archive before the chat screen opens. It is addressed by
    // partner and own account, hence the two JIDs.
    if (XmppMessageArchivingStorage *storage = chat.xmppMessageArchivingStorage())
        storage->setContactWithJidStreamJidUnreadMessage(contact->bareJid(), chat.myJID(), 0);
    ViewController *screen = ScreenRegistry::create(QStringLiteral("ChatViewController"),
                                                    {{QStringLiteral("jid"), contact->bareJidStr()}});
    if (NavigationController *navigation = chat.rootNavController())
        navigation->pushViewController(screen, true);
    else
        delete screen;
}

bool ConversationViewController::tableViewCanEditRowAtIndexPath(TableView *, const IndexPath &)
{
    return true;
}

void ConversationViewController::tableViewCommitEditingStyleForRowAtIndexPath(TableView *,
                                                                             TableViewCell::EditingStyle style,
                                                                             const IndexPath &indexPath)
{
    if (style != TableViewCell::EditingStyle::Delete)
        return;
    const ArchivedContactPtr contact = contactAt(indexPath);
    if (!contact || !connectOrTell())
        return;
    InteractionController::sharedInteractionController().clearMessageArchivesWithUser(contact->bareJid());
    if (m_tableView)
        m_tableView->reloadData();
}

void ConversationViewController::onLoginSuccessed(const Notification &)
{
    const QString own = XmppJid::bare(InteractionController::sharedInteractionController().myJID().bareJID());
    // Logging in again under the same account keeps the controller and the list. An empty
    // m_bareJID means that no account was known when the page loaded, so the list is then set up
    // from here.
    if (!m_bareJID.isEmpty() && own == m_bareJID)
        return;
    // Set before the reload, which asks for the row count through fetchedResultsController, where
    // a new controller is built for this JID.
    m_bareJID = own;
    dropResults();
    if (m_tableView)
        m_tableView->reloadData();
}

// --- the marquee footer ------------------------------------------------------------------------

void ConversationViewController::showFooterView(bool show)
{
    if (!m_tableView || !m_backgroundView)
        return;
    QWidget *root = view();
    // The list is placed first, because the footer's top is taken from the list's new bottom edge.
    m_tableView->setGeometry(0, 0, root->width(), listHeight(show));
    m_backgroundView->setGeometry(0, m_tableView->geometry().bottom() + 1, root->width(), kFooterHeight);
    m_backgroundView->setVisible(show);
    m_footerShown = show;
    if (!show)
        m_marquee->stop();
}

void ConversationViewController::getData()
{
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::marqueeInfo(), kMarqueeTag);
}

void ConversationViewController::getStatisticsData()
{
    // Reports a tap on the current notice by its id. The reply is ignored: both connection
    // callbacks act on kMarqueeTag only.
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::clickStatisticsByCmdNameUniqueId(QStringLiteral("marqueeInfo"), m_marqueeId), kStatisticsTag);
}

// Runs when the page appears, on the interaction_run_light notification and after a notice with
// text has arrived, with the frequency of the latest notice. The guard covers calls made before
// viewDidLoad has built the footer.
void ConversationViewController::animationForLabel()
{
    if (!m_marquee || !m_labelShow)
        return;
    m_labelShow->setFixedHeight(kFooterHeight);
    m_marquee->run(m_marqueeFrequency);
}

int ConversationViewController::marqueeDurationSeconds() const
{
    return m_marquee ? m_marquee->durationSeconds() : 0;
}

void ConversationViewController::singleTapAction()
{
    getStatisticsData();
    // The tap is reported even if the address can't be opened; only one that passes the check goes
    // to the system, with surrounding blanks removed.
    if (HomeFigures::isOpenableNoticeUrl(m_marqueeUrl))
        SystemHandoff::instance().openUrl(m_marqueeUrl.trimmed());
}

void ConversationViewController::share()
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the notice text stays
    // as it is and is not replaced by the address.
    if (AppDelegate *app = AppDelegate::sharedDelegate())
        app->shareWithActivityItems({QStringLiteral("%1\n%2").arg(m_marqueeContent, m_marqueeUrl)});
}

bool ConversationViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == viewIfLoaded()) {
        // The list and the footer follow the view's height.
        showFooterView(m_footerShown);
        if (m_shareButton)
            m_shareButton->move(viewIfLoaded()->width() - kFooterHeight, 0);
    }
    // The release counts as the tap and is consumed by returning true, while a resize is only
    // observed and goes on to the base class.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_backgroundView) {
        singleTapAction();
        return true;
    }
    return BaseViewController::eventFilter(watched, event);
}

void ConversationViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    if (connection->tag() != kMarqueeTag)
        return;
    showFooterView(true);
    const MarqueeInfo info = ModelMapper::fromJson<MarqueeInfo>(reply);
    m_marqueeContent = info.detail.marqueeContent;
    m_marqueeUrl = info.detail.marqueeUrl;
    m_marqueeFrequency = info.detail.marqueeFrequency;
    m_marqueeId = info.detail.marqueeId;
    m_labelShow->setText(m_marqueeContent);
    m_backgroundView->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // An empty notice clears the label and starts no run.
    if (!m_marqueeContent.isEmpty())
        animationForLabel();
}

void ConversationViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &)
{
    // Hiding the footer also stops the marquee and gives its space back to the list. A failed
    // statistics request changes nothing on screen.
    if (connection->tag() == kMarqueeTag)
        showFooterView(false);
}
