/*
 * Turns one archived message into a bubble painted inside a table cell. setcontentObject clears
 * what the former message left, picks the kind with cellTypeForObj, stores the rectangles and
 * fills the child views; paintEvent then draws from those stored members. Picture files go through
 * a shared worker thread and return by the main event loop, matched against a load token. The cell
 * needs its final width before setcontentObject, because outgoing content is placed from the right
 * edge. Mouse events are mapped to the touch methods, which press the bubble and run the tap
 * block.
 */
#include "ChatMessageCell.h"

#include "ActivityIndicatorView.h"
#include "BaseWebViewController.h"
#include "Button.h"
#include "ChatAttachments.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldDate.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "ImageView.h"
#include "InteractionController.h"
#include "KZImageView.h"
#include "NavigationController.h"
#include "PhoneLink.h"
#include "ScrollDragHandOff.h"
#include "TrackReplies.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

// The pictures every cell shares, made on first use.
struct CellPictures
{
    QImage position = Fenwold::Image::imageNamed(u"map_located"_s);
    QImage trip = Fenwold::Image::imageNamed(u"bsk_chat_chat_img-map"_s);
    // Shown for a picture message until loadPicture delivers the image read from the file.
    QImage placeholder = Fenwold::Image::imageNamed(u"chat_images_default"_s);
    // The resting voice icon is the same picture as the last frame of the animation lists below.
    QPixmap leftVoice = Fenwold::Image::pixmapNamed(u"left_voice3"_s);
    QPixmap rightVoice = Fenwold::Image::pixmapNamed(u"right_voice3"_s);
    QList<QPixmap> leftVoiceFrames{Fenwold::Image::pixmapNamed(u"left_voice1"_s), Fenwold::Image::pixmapNamed(u"left_voice2"_s), Fenwold::Image::pixmapNamed(u"left_voice3"_s)};
    QList<QPixmap> rightVoiceFrames{Fenwold::Image::pixmapNamed(u"right_voice1"_s), Fenwold::Image::pixmapNamed(u"right_voice2"_s), Fenwold::Image::pixmapNamed(u"right_voice3"_s)};
    StretchableImage left = Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"bsk_chat_chat_bg-chat-l"_s), 55, 30);
    StretchableImage leftPressed = Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"bsk_chat_chat_bg-chat-ld"_s), 55, 30);
    StretchableImage right = Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"bsk_chat_chat_bg-chat-r"_s), 5, 30);
    StretchableImage rightPressed = Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"bsk_chat_chat_bg-chat-rd"_s), 5, 30);
    QPixmap avatarFrame = Fenwold::Image::pixmapNamed(u"avatar_frame"_s);
    QPixmap warning = Fenwold::Image::pixmapNamed(u"chat_warning"_s);
};

// Built on the first call, not at program start, because a QPixmap needs a running GUI
// application. The local static is made once; cells copy images out of it cheaply, since Qt shares
// the pixel data between copies.
const CellPictures &pictures()
{
    static const CellPictures shared;
    return shared;
}

// The one serial worker that reads chat pictures for every cell ("readImage").
QThreadPool &readImageQueue()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setObjectName(u"readImage"_s);
        // One thread makes the reads run one after another in the order they were started, so a
        // fast scroll through many pictures never decodes several at once.
        made->setMaxThreadCount(1);
        // Ties the pool's end to the application object: a read still running is waited for before
        // the pool is deleted. If no application exists on the first call, the pool is simply
        // never deleted.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, [made] {
                made->waitForDone();
                delete made;
            });
        return made;
    }();
    return *pool;
}

// An unset coordinate and one at exactly (0, 0) both count as no position.
// ChatMessageListView::tapOnCell makes the same test, so the two have to change together.
bool isPositionCoordinate(const GeoCoordinate &c)
{
    return c.isValid() && !c.isZero();
}

} // namespace

// Creates the child views once; a reused cell keeps them and setcontentObject merely moves, fills,
// shows or hides them. The bubble, the picture, the time stamp and the clip length have no view of
// their own and are painted.
ChatMessageCell::ChatMessageCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::None);
    setAccessoryType(AccessoryType::None);
    setBackgroundColor(Qt::transparent);
    QWidget *content = contentView();

    m_userPhoto = new KZImageView(content);
    m_userPhoto->setGeometry(0, 0, 40, 40);
    // A child of the avatar view, so it follows when setcontentObject moves the avatar to the
    // other side.
    m_avatarFrame = new ImageView(m_userPhoto);
    m_avatarFrame->setGeometry(0, 0, 40, 40);
    m_avatarFrame->setImage(pictures().avatarFrame);

    m_messageContentView = new WeiboTextView(QRectF(0, 0, 200, 0), content);
    m_messageContentView->setDelegate(this);
    m_messageContentView->hide();

    m_voiceImageView = new ImageView(content);

    m_warningBtn = new Button(content);
    m_warningBtn->resize(23, 23);
    m_warningBtn->setImage(pictures().warning);
    m_warningBtn->hide();

    m_activityView = new ActivityIndicatorView(ActivityIndicatorView::Style::Gray, content);
    m_activityView->resize(23, 23);
    m_activityView->hide();
}

ChatMessageCell::~ChatMessageCell()
{
    // The text view is a child widget and is deleted by the QWidget base destructor, after the
    // ChatMessageCell part is gone. Clearing the delegate first keeps it from calling clickLink on
    // a half-destroyed cell.
    if (m_messageContentView)
        m_messageContentView->setDelegate(nullptr);
}

QList<QPixmap> ChatMessageCell::leftVoiceArray()
{
    return pictures().leftVoiceFrames;
}

QList<QPixmap> ChatMessageCell::rightVoiceArray()
{
    return pictures().rightVoiceFrames;
}

// A missing record or a null message falls back to Text, so callers can pass an empty pointer. The
// order of the tests matters: a message with both a file URL and a coordinate is a picture or a
// voice clip, not a position. tapOnCell in the list view asks in the same order, so a tap opens
// what the bubble shows.
int ChatMessageCell::cellTypeForObj(const ArchivedMessagePtr &obj)
{
    if (!obj)
        return Text;
    const ChatMessage message = obj->message();
    if (message.isNull())
        return Text;
    if (!Fenwold::String::isStringEmptyOrBlank(message.fileUrl())) {
        const ChatFileType type = message.mimeType();
        return type == ChatFile::AMR || type == ChatFile::WAV ? Voice : Picture;
    }
    if (isPositionCoordinate(message.coordinate()))
        return Position;
    if (!message.tracksegment().vechileObjId.isEmpty())
        return Trip;
    return Text;
}

// Puts the cell back to an empty state for reuse. Whatever a message kind sets in setcontentObject
// must be cleared here, otherwise a text bubble could still paint the picture or the clip length
// of the message shown before.
void ChatMessageCell::resetContent()
{
    m_messageObj.reset();
    m_audioDurationString.clear();
    m_audioDurationRect = QRectF();
    m_positionNameString.clear();
    m_contentImage = QImage();
    m_contentImageRect = QRectF();
    ++m_loadToken; // a picture still being read for the former message is dropped
    m_voiceImageView->setImage(QPixmap());
    m_warningBtn->hide();
    // The old connection holds the former message's record; left in place, a click would resend
    // that one.
    disconnect(m_warningConnection);
    m_activityView->stopAnimating();
    m_activityView->hide();
    m_pressed = false;
    m_touchInBubble = false;
}

void ChatMessageCell::setcontentObject(const ArchivedMessagePtr &obj)
{
    // Has to come first: it raises m_loadToken, and loadPicture below takes the new value as the
    // mark of this message.
    resetContent();
    m_messageObj = obj;
    m_cellType = cellTypeForObj(obj);
    const ChatMessage message = obj ? obj->message() : ChatMessage();
    const QString body = obj ? obj->body() : QString();
    const bool outgoing = obj && obj->isOutgoing();
    m_messageContentView->hide();

    // The width is taken as it stands, so the caller resizes the cell beforehand. At a width of
    // 320 the outgoing avatar lies at x 270 to 310, the incoming one at 10 to 50.
    const qreal w = width();
    m_userPhoto->setGeometry(outgoing ? int(w - 50) : 10, 25, 40, 40);

    qreal cw = 0;
    qreal ch = 0;
    const QRectF pictureRect = outgoing ? QRectF(w - 163, 40, 90, 100) : QRectF(68, 38, 100, 100);
    switch (m_cellType) {
    case Text: {
        m_messageContentView->show();
        // The text has to be set before width and height are read, since the bubble is built
        // around them.
        m_messageContentView->setText(body);
        // A very short text still gets 30 units, which keeps the bubble at least 50 wide.
        cw = qMax<qreal>(m_messageContentView->width(), 30);
        ch = m_messageContentView->height();
        m_messageContentView->move(int(outgoing ? w - 70 - cw : 70), 40);
        break;
    }
    case Voice: {
        m_voiceImageView->setImage(outgoing ? pictures().rightVoice : pictures().leftVoice);
        // At a width of 320 an outgoing clip has its icon at x 228 and its length at 196 to 226,
        // inside a bubble from 192 to 262. An incoming one has the icon at 68 and the length at 90
        // to 120, inside a bubble from 55 to 125.
        const QRectF icon = outgoing ? QRectF(m_userPhoto->x() - 42, 39, 20, 20) : QRectF(68, 39, 20, 20);
        m_voiceImageView->setGeometry(icon.toRect());
        // Rounded to whole seconds: a clip of 3.7 s reads 4''.
        m_audioDurationString = QString::asprintf("%.0f''", message.isNull() ? -1.0 : message.audioDuration());
        m_audioDurationRect = outgoing ? QRectF(icon.x() - 32, 39, 30, 20) : QRectF(icon.right() + 2, 39, 30, 20);
        cw = 50;
        ch = 20;
        break;
    }
    case Picture:
        m_contentImage = pictures().placeholder;
        m_contentImageRect = pictureRect;
        loadPicture(message.fileUrl());
        cw = ch = 100;
        break;
    case Position:
        m_positionNameString = body;
        m_contentImage = pictures().position;
        m_contentImageRect = pictureRect;
        cw = ch = 100;
        break;
    case Trip:
        m_positionNameString.clear();
        m_contentImage = pictures().trip;
        m_contentImageRect = outgoing ? QRectF(149, 38, 100, 100) : QRectF(68, 38, 100, 100);
        cw = ch = 100;
        break;
    default:
        break;
    }

    m_containderBgImage = outgoing ? pictures().right : pictures().left;
    // The bubble is the content plus 20 in each direction. An outgoing text 100 wide in a cell of
    // 320 gives a bubble from x 142 to 262, with the text at 150 and the avatar starting at 270;
    // an incoming bubble starts at 55, its text at 70.
    m_containerRect = QRectF(outgoing ? w - 78 - cw : 55, 30, cw + 20, ch + 20);

    if (outgoing) {
        // Spinner and warning button share one centre, 20 units left of the bubble and halfway
        // down it. They can lie on the same spot because they stand for different send states.
        const QPointF centre(m_containerRect.x() - 20, m_containerRect.y() + m_containerRect.height() / 2);
        m_activityView->move((centre - QPointF(m_activityView->width(), m_activityView->height()) / 2).toPoint());
        m_warningBtn->move((centre - QPointF(m_warningBtn->width(), m_warningBtn->height()) / 2).toPoint());
        updateMessageSendState();
    }
    // The bottom is 30 + ch + 20, so ch + 50: 70 for a clip, 150 for a picture.
    // heightForContentObject returns the same sums without a layout, and the two must stay in step
    // or rows overlap or leave gaps.
    resize(int(w), int(m_containerRect.bottom()));
    update();
}

// Measuring a text puts it into this cell's own text view, so calling this on a visible cell would
// replace what it shows. The list view keeps a hidden sample cell for it. The cell's width plays
// no part in the result.
qreal ChatMessageCell::heightForContentObject(const ArchivedMessagePtr &obj)
{
    switch (cellTypeForObj(obj)) {
    case Text:
        if (!m_messageContentView)
            return 50;
        m_messageContentView->setText(obj ? obj->body() : QString());
        return m_messageContentView->height() + 50;
    case Voice:
        return 70;
    default:
        return 150;
    }
}

void ChatMessageCell::updateMessageSendState()
{
    if (!m_messageObj)
        return;
    ChatMessage message = m_messageObj->message();
    if (message.isNull())
        return;
    switch (message.sendStatus()) {
    case 1: {
        m_activityView->show();
        m_activityView->startAnimating();
        const QDateTime stamp = m_messageObj->timestamp();
        // Strictly more than the limit: at 120 s the message still counts as sending, at 121 s it
        // is marked failed. An invalid time stamp never times out.
        if (stamp.isValid() && stamp.msecsTo(Clock::instance().now()) > qint64(kSendingTimeoutSecs) * 1000) {
            // The new state is written to the record and, when an archive exists, stored there
            // too. This pass has already chosen the spinner; the warning button comes with the
            // next call, which then finds -1.
            message.setSendStatus(-1);
            m_messageObj->setMessage(message);
            if (XmppMessageArchivingStorage *store =
                    InteractionController::sharedInteractionController().xmppMessageArchivingStorage())
                store->setMessageWithObj(m_messageObj, message);
        }
        break;
    }
    case -1: {
        m_warningBtn->show();
        // The connection lives as long as the button's current message, so it holds the record
        // weakly and does not keep it in memory. A click after the record is gone does nothing.
        const std::weak_ptr<XMPPMessageArchiving_Message_CoreDataObject> record = m_messageObj;
        // Without this, each further call for the same failed message would add a connection and
        // one click would send it several times.
        disconnect(m_warningConnection);
        m_warningConnection = connect(m_warningBtn, &Button::clicked, this, [record] {
            if (const ArchivedMessagePtr held = record.lock())
                InteractionController::sharedInteractionController().reSendMessage(held);
        });
        break;
    }
    default:
        m_warningBtn->hide();
        m_activityView->stopAnimating();
        m_activityView->hide();
        break;
    }
}

void ChatMessageCell::loadPicture(const QString &path)
{
    // Copied on the main thread, so the worker never reads the member while resetContent changes
    // it.
    const quint64 token = m_loadToken;
    // A path outside the chat folders is not opened; the placeholder is removed too, so the bubble
    // stays empty.
    if (!ChatAttachments::isOwnFile(path)) {
        m_contentImage = QImage();
        return;
    }
    QPointer<ChatMessageCell> self(this);
    readImageQueue().start([self, token, path] {
        QImageReader reader(path);
        // Turns the picture as its stored orientation says, which has to happen before the crop
        // picks its part of the image.
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (!image.isNull())
            image = Fenwold::Image::imageByScalingAndCroppingForSize(image, QSizeF(kPictureSide, kPictureSide));
        // Posted to the application object, because the cell may be deleted while the worker
        // reads. The cell pointer is followed in the posted function alone, on the main thread,
        // where widgets are also destroyed.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, token, image] {
                // An example: the cell starts a load with token 7 and is then reused, which raises
                // the token to 8. The result still carries 7 and is thrown away instead of
                // appearing in the wrong bubble.
                if (!self || self->m_loadToken != token)
                    return;
                // A file that could not be read arrives as a null image. It replaces the
                // placeholder, and paintEvent then draws no picture.
                self->m_contentImage = image;
                self->update(self->m_contentImageRect.toAlignedRect());
                emit self->contentImageLoaded();
            },
            Qt::QueuedConnection);
    });
}

QString ChatMessageCell::timeStampString() const
{
    // The list view decides which messages carry a stamp and sets this flag on the record before
    // the cell is filled.
    if (!m_messageObj || !m_messageObj->getIsTimeStampShow().toBool())
        return QString();
    return Fenwold::Date::dateStringWithFormat(m_messageObj->timestamp(), u"MM-dd HH:mm"_s);
}

void ChatMessageCell::paintEvent(QPaintEvent *event)
{
    TableViewCell::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The bubble is painted first, as everything after it lies on top. The stamp uses the band
    // from y 5 to 25, above the bubble's top edge at 30.
    if (!m_containderBgImage.isNull())
        m_containderBgImage.draw(painter, m_containerRect);

    const QString stamp = timeStampString();
    if (!stamp.isEmpty()) {
        painter.setFont(Fenwold::Label::pixelFont(12));
        painter.setPen(Fenwold::Color::lightGray());
        QTextOption option(Qt::AlignHCenter | Qt::AlignTop);
        option.setWrapMode(QTextOption::WrapAnywhere);
        painter.drawText(QRectF(10, 5, width() - 20, 20), stamp, option);
    }
    if (!m_contentImage.isNull()) {
        painter.drawImage(m_contentImageRect, m_contentImage);
        if (!m_positionNameString.isEmpty()) {
            painter.setFont(Fenwold::Label::pixelFont(11));
            painter.setPen(Qt::white);
            QTextOption option(Qt::AlignLeft | Qt::AlignTop);
            option.setWrapMode(QTextOption::WrapAnywhere);
            const QRectF r = m_contentImageRect;
            // The name covers the lowest 30 units of a picture 100 high: with the picture at y 38
            // the text runs from 108 to 138. Trip and picture messages leave the name empty and
            // skip this.
            painter.drawText(QRectF(r.x() + 4, r.y() + 70, r.width() - 8, 30), m_positionNameString, option);
        }
    }
    if (!m_audioDurationString.isEmpty()) {
        painter.setFont(Fenwold::Label::pixelFont(14));
        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.drawText(m_audioDurationRect, Qt::AlignCenter, m_audioDurationString);
    }
}

void ChatMessageCell::setBubblePressed(bool pressed)
{
    m_pressed = pressed;
    const bool outgoing = m_messageObj && m_messageObj->isOutgoing();
    if (pressed)
        m_containderBgImage = outgoing ? pictures().rightPressed : pictures().leftPressed;
    else
        m_containderBgImage = outgoing ? pictures().right : pictures().left;
    update();
}

void ChatMessageCell::touchesBegan(const QPointF &point)
{
    m_touchInBubble = m_containerRect.contains(point);
    if (m_touchInBubble)
        setBubblePressed(true);
}

void ChatMessageCell::touchesEnded(const QPointF &point)
{
    // Cleared before the tap block runs, so the touch is already over if the block opens a screen
    // or reloads rows.
    m_touchInBubble = false;
    if (m_containerRect.contains(point)) {
        setBubblePressed(false);
        if (m_tapBlock) {
            // Called through a copy: the block may lead to this cell being filled again, and
            // setTapBlock would then destroy the function while it is still running.
            const TapBlock block = m_tapBlock;
            block(this);
        }
    } else if (m_pressed) {
        setBubblePressed(false);
    }
}

void ChatMessageCell::touchesCancelled()
{
    m_touchInBubble = false;
    setBubblePressed(false);
}

void ChatMessageCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_containerRect.contains(event->position())) {
        event->ignore(); // the table scrolls and selects as usual
        return;
    }
    event->accept();
    // Kept in global coordinates, the form in which mouseMoveEvent passes both points to the
    // hand-off.
    m_pressGlobal = event->globalPosition();
    touchesBegan(event->position());
}

void ChatMessageCell::mouseMoveEvent(QMouseEvent *event)
{
    // A press beside the bubble is the list's: its moves go on to it.
    if (!m_touchInBubble) {
        event->ignore();
        return;
    }
    // A press on the bubble that turns into a drag scrolls the list instead.
    if (ScrollDragHandOff::handOff(this, m_pressGlobal, event->globalPosition()))
        touchesCancelled();
}

void ChatMessageCell::mouseReleaseEvent(QMouseEvent *event)
{
    // A press handed to the list as a drag is over for the cell.
    if (event->button() != Qt::LeftButton || !m_touchInBubble) {
        event->ignore();
        return;
    }
    touchesEnded(event->position());
}

void ChatMessageCell::clickLink(const QString &link)
{
    // The web address test comes first, so a link that passes it is never treated as a phone
    // number. Without a navigation controller no page is created, as nobody would own it. A link
    // that matches neither kind is ignored.
    if (Fenwold::String::validateURL(link)) {
        NavigationController *nav = InteractionController::sharedInteractionController().rootNavController();
        if (nav)
            nav->pushViewController(new BaseWebViewController(link, u"网页"_s), true);
        return;
    }
    if (Fenwold::String::validatePhoneNo(link) || Fenwold::String::validateMobile(link))
        PhoneLink::dial(link, PhoneLink::Prompt);
}
