/*
 * Shows the conversation with one JID as a table fed from the message archive. m_rows holds the
 * messages newest first while the table shows the oldest at the top, and tableRow and
 * rowOfTableRow convert between the two orders. requestHisData loads older pages at the top;
 * onMessageObjectsChanged adds arrivals at the bottom and reloads changed rows. Row heights are
 * measured on a hidden sample cell before the rows are inserted. A tap on a bubble opens a screen,
 * plays a clip on the shared player or zooms a picture, and m_playing tells whether the running
 * clip belongs to this view.
 */
#include "ChatMessageListView.h"

#include "AppWindow.h"
#include "AudioServices.h"
#include "AudioSession.h"
#include "ChatAttachments.h"
#include "ChatMessageCell.h"
#include "ClockAnimation.h"
#include "FenwoldString.h"
#include "ImageView.h"
#include "InteractionController.h"
#include "KZImageView.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "ProximitySensor.h"
#include "ScreenRegistry.h"
#include "TapGesture.h"
#include "TrackReplies.h"
#include "ViewController.h"
#include "XmppJid.h"
#include "ZoomablePhotoView.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// May return null, so callers test the result before using it.
XmppMessageArchivingStorage *archive()
{
    return InteractionController::sharedInteractionController().xmppMessageArchivingStorage();
}

// The order of the two stamps does not matter, and a gap of exactly the limit does not count as
// far apart.
bool farApart(const QDateTime &a, const QDateTime &b)
{
    return std::llabs(a.msecsTo(b)) > qint64(ChatMessageListView::kTimeStampGapSecs) * 1000;
}

// Gives from at t = 0 and to at t = 1. Halfway from a rectangle at x 68, width 100 to one at x 0,
// width 320, the result is at x 34 with width 210.
QRectF lerp(const QRectF &from, const QRectF &to, qreal t)
{
    return QRectF(from.x() + (to.x() - from.x()) * t, from.y() + (to.y() - from.y()) * t,
                  from.width() + (to.width() - from.width()) * t, from.height() + (to.height() - from.height()) * t);
}

} // namespace

ChatMessageListView::ChatMessageListView(const gloox::JID &toJID, QWidget *parent)
    : QWidget(parent)
    , m_toJID(toJID)
{
    m_tableView = new TableView(TableView::Style::Plain, this);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setAllowsSelection(false);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setScrollDelegate(this);
    // The gap between the newest bubble and the input bar.
    auto *gap = new QWidget;
    gap->resize(width(), 20);
    m_tableView->setTableFooterView(gap);

    // Never part of the table: it exists to measure texts, which overwrites the text it holds.
    m_sampleCell = new ChatMessageCell(TableViewCell::Style::Default, QString(), this);
    m_sampleCell->hide();

    if (XmppMessageArchivingStorage *store = archive()) {
        // The archive is passed along as the sender, so onMessageObjectsChanged can tell whether
        // it is still the one in use.
        connect(store, &XmppMessageArchivingStorage::changed, this,
                [this, store](const XmppArchiveChanges &changes) { onMessageObjectsChanged(changes, store); });
    }
    AudioPlayer &player = AudioPlayer::instance();
    // The player is shared by the whole application. Testing m_playing keeps a clip started by
    // another screen from changing the icon or the sensor here.
    connect(&player, &AudioPlayer::finished, this, [this](bool ok) {
        if (m_playing)
            audioPlayerDidFinishPlaying(ok);
    });
    connect(&player, &AudioPlayer::decodeError, this, [this] {
        if (m_playing)
            audioPlayerDecodeErrorDidOccur();
    });
    connect(&ProximitySensor::instance(), &ProximitySensor::nearChanged, this,
            &ChatMessageListView::sensorStateChange);

    // Page 0 is loaded here, so the next page to ask for when the list reaches its top is 1.
    requestHisData(0);
    m_curPage = 1;
}

ChatMessageListView::~ChatMessageListView()
{
    // The zoom view is a child of the host window, not of this widget, so it would otherwise stay
    // on screen after the list is gone.
    if (m_zoomView)
        delete m_zoomView;
    if (m_playing)
        ProximitySensor::instance().setMonitoringEnabled(false);
}

void ChatMessageListView::setMyAvatar(const QPixmap &avatar)
{
    m_myAvatar = avatar;
    // Avatars are handed to the cells while they are being filled, so cells already on screen have
    // to be filled again.
    m_tableView->reloadData();
}

void ChatMessageListView::setToAvatar(const QPixmap &avatar)
{
    m_toAvatar = avatar;
    m_tableView->reloadData();
}

ChatMessageCell *ChatMessageListView::cellForRow(int row) const
{
    // The row counts from the newest message, which is 0. The result is also null when the table
    // has no cell for that row at the moment.
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    return qobject_cast<ChatMessageCell *>(m_tableView->cellForRowAtIndexPath(IndexPath(0, tableRow(row))));
}

// --- paging ----------------------------------------------------------------------------------

void ChatMessageListView::requestHisData(int page)
{
    XmppMessageArchivingStorage *store = archive();
    // Blocks scrollViewDidEndDecelerating from asking for another page until this one is in. Each
    // way out of the method has to clear it, or no older messages would load again.
    m_isLoading = true;
    XmppMessageArchivingStorage::MessageQuery query;
    query.streamBareJidStr = XmppJid::bare(InteractionController::sharedInteractionController().myJID());
    query.bareJidStr = XmppJid::bare(m_toJID);
    // Newest first, the order m_rows is kept in, so each older page can simply be appended.
    query.ascending = false;
    // Page 0 starts afresh: the rows are dropped and a query for a single message finds the newest
    // stamp. An empty conversation ends here with nothing more to load.
    if (page == 0) {
        m_pageSize = kPageSize;
        m_hasMore = true;
        m_rows.clear();
        m_tableView->reloadData();
        query.limit = 1;
        const QList<ArchivedMessagePtr> newest = store ? store->messages(query) : QList<ArchivedMessagePtr>();
        if (newest.isEmpty()) {
            m_hasMore = false;
            m_isLoading = false;
            fitContentToBottom();
            return;
        }
        m_timeStamp = newest.first()->timestamp();
    }
    // All pages are counted from the stamp found on page 0. Messages that arrive later are newer
    // and stay out of the query, so they do not shift the offsets; with a page size of 20, page 2
    // skips 40 messages of the same set every time.
    query.timestampAtMost = m_timeStamp;
    query.limit = m_pageSize;
    query.offset = m_pageSize * page;
    const QList<ArchivedMessagePtr> results = store ? store->messages(query) : QList<ArchivedMessagePtr>();
    // A short page means the end of the archive is reached. When the last page happens to be full,
    // one more request comes back empty and clears the flag then.
    if (results.size() < m_pageSize)
        m_hasMore = false;
    if (results.isEmpty()) {
        m_isLoading = false;
        return;
    }

    // Taken before the rows go in; the difference in height afterwards tells how far the rows in
    // view were pushed down.
    const qreal heightBefore = m_tableView->contentSize().height();
    const qreal offsetBefore = m_tableView->contentOffset().y();
    m_tableView->beginUpdates();
    QList<IndexPath> inserted;
    for (int i = 0; i < results.size(); ++i) {
        const ArchivedMessagePtr &message = results.at(i);
        const bool last = i == results.size() - 1;
        // Each message is compared with the next older one, which follows it in the results. The
        // oldest of the page has no neighbour loaded yet and always gets a stamp.
        const bool show = last || farApart(message->timestamp(), results.at(i + 1)->timestamp());
        message->setIsTimeStampShow(show);
        // The flag is set and the height measured before insertRowsAtIndexPaths, since the table
        // asks this view for its rows and finds them in m_rows.
        m_rows.append({message, m_sampleCell->heightForContentObject(message)});
        // Older rows go above the ones shown.
        inserted << IndexPath(0, i);
    }
    m_tableView->insertRowsAtIndexPaths(inserted);
    m_tableView->endUpdates();
    fitContentToBottom();
    if (page == 0) {
        scrollToNewest();
    } else {
        // The rows in view stay where they are.
        const qreal added = m_tableView->contentSize().height() - heightBefore;
        // If the content grew from 1000 to 1600 with the offset at 0, the new offset is 600 and
        // the same messages stay under the reader's eyes.
        m_tableView->setContentOffset(QPointF(0, offsetBefore + added));
    }
    m_isLoading = false;
}

void ChatMessageListView::scrollViewDidEndDecelerating(ScrollView *scrollView)
{
    if (scrollView != m_tableView || m_isLoading || !m_hasMore)
        return;
    // The oldest end is at the top.
    if (m_tableView->contentOffset().y() > m_tableView->minimumContentOffset().y() + 0.5)
        return;
    requestHisData(m_curPage);
    ++m_curPage;
}

// --- following the archive ---------------------------------------------------------------------

void ChatMessageListView::onMessageObjectsChanged(const XmppArchiveChanges &changes, const QObject *from)
{
    // Table and rows are touched on the main thread alone, and a signal from an archive that has
    // since been replaced is ignored, because its ids would be looked up in the wrong store.
    XmppMessageArchivingStorage *store = archive();
    if (QThread::currentThread() != QCoreApplication::instance()->thread() || !store || from != store)
        return;

    if (!changes.insertedMessages.isEmpty()) {
        const QString partner = XmppJid::bare(m_toJID);
        m_tableView->beginUpdates();
        QList<IndexPath> inserted;
        for (qint64 id : changes.insertedMessages) {
            const ArchivedMessagePtr message = store->messageWithID(id);
            // A record that can no longer be found, or one without a message, is passed over and
            // gets no row.
            if (!message)
                continue;
            const ChatMessage chat = message->message();
            if (chat.isNull())
                continue;
            // The partner may be the receiver or the sender, so both sides of the conversation
            // pass. The comparison uses bare JIDs, which makes the partner's resource irrelevant.
            if (QString::fromStdString(chat.to().bare()) != partner
                && QString::fromStdString(chat.from().bare()) != partner)
                continue;
            // Compared with the newest row so far. As each arrival is prepended at once, the next
            // one in the loop is compared with it and not with the row that was newest before the
            // change.
            const bool show = m_rows.isEmpty() || farApart(message->timestamp(), m_rows.first().message->timestamp());
            message->setIsTimeStampShow(show);
            m_rows.prepend({message, m_sampleCell->heightForContentObject(message)});
            // Read after the prepend, so the path is the last table row of the list as it then
            // stands. Messages are taken in the given order, the later ones ending up lower.
            inserted << IndexPath(0, tableRow(0));
        }
        const qreal offsetBefore = m_tableView->contentOffset().y();
        m_tableView->insertRowsAtIndexPaths(inserted, TableView::RowAnimation::Fade);
        m_tableView->endUpdates();
        fitContentToBottom();
        // From where the list stood (a short list's inset change may have moved it), the newest
        // message scrolls into view.
        m_tableView->setContentOffset(QPointF(0, offsetBefore));
        scrollToNewest(true);
    }

    QList<IndexPath> reload;
    // Updated and refreshed messages are treated alike. Ids without a row here, such as those of
    // other conversations or of pages not yet loaded, find no match and are skipped.
    for (const QList<qint64> *ids : {&changes.updatedMessages, &changes.refreshedMessages}) {
        for (qint64 id : *ids) {
            for (int row = 0; row < m_rows.size(); ++row) {
                if (m_rows.at(row).message->objectID() == id) {
                    const IndexPath path(0, tableRow(row));
                    // An id can appear in both lists; its row is still reloaded once.
                    if (!reload.contains(path))
                        reload << path;
                    break;
                }
            }
        }
    }
    if (!reload.isEmpty())
        m_tableView->reloadRowsAtIndexPaths(reload);
}

// --- rows --------------------------------------------------------------------------------------

int ChatMessageListView::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_rows.size());
}

qreal ChatMessageListView::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    const int row = rowOfTableRow(indexPath.row);
    // Heights come from m_rows and are not computed here, so the table can ask often at little
    // cost. An index outside the list gives 0.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).height : 0;
}

TableViewCell *ChatMessageListView::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    auto *cell = qobject_cast<ChatMessageCell *>(tableView->dequeueReusableCellWithIdentifier(cellIdentifier));
    if (!cell)
        cell = new ChatMessageCell(TableViewCell::Style::Default, cellIdentifier);
    // Must precede setcontentObject, which places outgoing bubbles from the right edge of the
    // cell's current width.
    cell->resize(tableView->width(), cell->height());
    const int row = rowOfTableRow(indexPath.row);
    // The table still gets a cell for an index outside the list, just one without a new message.
    if (row < 0 || row >= m_rows.size())
        return cell;
    const ArchivedMessagePtr &message = m_rows.at(row).message;
    cell->setcontentObject(message);
    cell->userPhoto()->setImage(message->isOutgoing() ? m_myAvatar : m_toAvatar);
    // The cell's block must not keep or trust a bare pointer to this view, so a tap after the view
    // is gone does nothing. Filling a reused cell replaces its block.
    QPointer<ChatMessageListView> self(this);
    cell->setTapBlock([self](ChatMessageCell *tapped) {
        if (self)
            self->tapOnCell(tapped);
    });
    return cell;
}

void ChatMessageListView::resizeEvent(QResizeEvent *)
{
    m_tableView->setGeometry(rect());
    if (QWidget *gap = m_tableView->tableFooterView())
        gap->resize(width(), 20);
    // The top inset depends on the table's height, so it is worked out again after every resize.
    fitContentToBottom();
}

void ChatMessageListView::fitContentToBottom()
{
    ScrollView::EdgeInsets inset = m_tableView->contentInset();
    // Pushes a short conversation down to the input bar: 200 of content in a table 600 high gets a
    // top inset of 400. Once the content fills the table the inset is 0.
    inset.top = qMax<qreal>(0, m_tableView->height() - m_tableView->contentSize().height());
    if (inset != m_tableView->contentInset())
        m_tableView->setContentInset(inset);
}

void ChatMessageListView::scrollToNewest(bool animated)
{
    m_tableView->setContentOffset(m_tableView->maximumContentOffset(), animated);
}

// --- taps --------------------------------------------------------------------------------------

void ChatMessageListView::pushScreen(ViewController *screen)
{
    // Takes over the screen. The owner's navigation controller is preferred, then the chat's root
    // one; with neither, the screen is deleted here because nobody else would do it.
    NavigationController *nav = m_owner ? m_owner->navigationController() : nullptr;
    if (!nav)
        nav = InteractionController::sharedInteractionController().rootNavController();
    if (!nav) {
        delete screen;
        return;
    }
    nav->pushViewController(screen, true);
}

void ChatMessageListView::tapOnCell(ChatMessageCell *cell)
{
    // Follows the order of ChatMessageCell::cellTypeForObj: file first, then coordinate, then
    // trip. A text message passes through all the tests and nothing happens.
    const ArchivedMessagePtr record = cell ? cell->messageObj() : nullptr;
    if (!record)
        return;
    const ChatMessage message = record->message();
    if (message.isNull())
        return;
    const QString url = message.fileUrl();
    if (Fenwold::String::isStringEmptyOrBlank(url)) {
        const GeoCoordinate coordinate = message.coordinate();
        if (coordinate.isValid() && !coordinate.isZero()) {
            pushScreen(ScreenRegistry::create(u"ShowPositonViewController"_s,
                                              {{u"name"_s, record->body()},
                                               {u"latitude"_s, coordinate.latitude},
                                               {u"longitude"_s, coordinate.longitude}}));
            return;
        }
        const Segment segment = message.tracksegment();
        // The detail screen receives the segment as JSON next to the vehicle id, since screens
        // from the registry are created from named values.
        if (!segment.vechileObjId.isEmpty())
            pushScreen(ScreenRegistry::create(u"DrivingPathViewController"_s,
                                              {{u"vehicleObjId"_s, segment.vechileObjId},
                                               {u"seg"_s, ModelMapper::toJson(segment)}}));
        return;
    }
    switch (message.mimeType()) {
    case ChatFile::JPG:
    case ChatFile::JPEG:
    case ChatFile::PNG:
    case ChatFile::BMP:
        showPhotoDetailFromCell(cell);
        break;
    case ChatFile::WAV:
        playVoice(cell, url);
        break;
    default:
        break;
    }
}

// --- voice -------------------------------------------------------------------------------------

void ChatMessageListView::playVoice(ChatMessageCell *cell, const QString &path)
{
    if (!ChatAttachments::isOwnFile(path))
        return;
    // Has to run before m_playingCell is replaced below, because it stills the icon of the cell
    // that played last.
    stopCurrentPlayer();
    ProximitySensor::instance().setMonitoringEnabled(true);
    AudioSession::instance().setCategory(AudioSession::Category::Playback);
    AudioSession::instance().setActive(true);
    AudioPlayer &player = AudioPlayer::instance();
    // The clip before is given up with its sound.
    m_playing = false;
    // m_playing is already false here, so a finish reported during this stop is ignored by the
    // handlers set up in the constructor. The player is asked directly, which also ends a clip
    // that another screen started.
    if (player.isPlaying())
        player.stop();
    m_playingCell = cell;
    m_playingFile = path;
    if (!player.play(path)) {
        // No player for this clip: the icon stays still.
        ProximitySensor::instance().setMonitoringEnabled(false);
        return;
    }
    // Set after play has succeeded; a clip that could not start leaves it false, with the sensor
    // switched off again.
    m_playing = true;
    const bool outgoing = cell->messageObj() && cell->messageObj()->isOutgoing();
    ImageView *icon = cell->voiceImageView();
    // The frames match the side the bubble is on, like the still icon that setcontentObject chose.
    icon->setAnimationImages(outgoing ? ChatMessageCell::rightVoiceArray() : ChatMessageCell::leftVoiceArray());
    icon->setAnimationDuration(1000);
    icon->setAnimationRepeatCount(0);
    icon->startAnimating();
}

// Stops the icon, not the sound: the player itself is left alone. Callers that want silence stop
// the player themselves. Without a cell there is nothing to do.
void ChatMessageListView::stopCurrentPlayer()
{
    if (!m_playingCell)
        return;
    ImageView *icon = m_playingCell->voiceImageView();
    if (icon->isAnimating())
        icon->stopAnimating();
    icon->setAnimationImages({});
}

void ChatMessageListView::stopPlaying()
{
    // The old value is remembered and the flag cleared before the player stops, so a finish
    // reported by that stop is not handled a second time. If no clip of this view is running, the
    // shared player and the sensor are not touched.
    const bool was = m_playing;
    m_playing = false;
    if (was)
        AudioPlayer::instance().stop();
    stopCurrentPlayer();
    if (was)
        ProximitySensor::instance().setMonitoringEnabled(false);
}

void ChatMessageListView::audioPlayerDidFinishPlaying(bool)
{
    // A clip that ended well and one that did not are wound up the same way, so the result is not
    // looked at.
    m_playing = false;
    ProximitySensor::instance().setMonitoringEnabled(false);
    stopCurrentPlayer();
}

void ChatMessageListView::audioPlayerDecodeErrorDidOccur()
{
    stopCurrentPlayer();
}

void ChatMessageListView::sensorStateChange(bool near)
{
    // Every clip starts again in Playback, as playVoice sets it, whatever category the last sensor
    // change left behind.
    AudioSession::instance().setCategory(near ? AudioSession::Category::PlayAndRecord
                                              : AudioSession::Category::Playback);
}

// --- picture zoom ------------------------------------------------------------------------------

void ChatMessageListView::showPhotoDetailFromCell(ChatMessageCell *cell)
{
    const ArchivedMessagePtr record = cell ? cell->messageObj() : nullptr;
    // One zoom at a time: while a zoom view exists, further taps on pictures are ignored.
    if (!record || m_zoomView)
        return;
    const QString path = record->message().fileUrl();
    // A picture gone from the app's folder zooms an empty black view; other folders are never read.
    const bool readable = ChatAttachments::isOwnFile(path);
    if (!readable && !ChatAttachments::isMissingOwnFile(path))
        return;
    // The zoom has to cover the whole window, so it is placed in the key window, or in this
    // widget's own window when there is none.
    QWidget *host = AppWindow::keyWindow();
    if (!host)
        host = window();
    const QRectF local = cell->contentImageRect();
    // The picture's place in the cell is carried over to the host's coordinates, so the zoom
    // starts exactly over the thumbnail. hidePhotoDetail uses the same rectangle to shrink back to
    // it.
    m_zoomFrom = QRectF(host->mapFromGlobal(cell->mapToGlobal(local.topLeft())), local.size());
    // Reads the full file again; the cell holds just the version cropped to 200 x 200.
    const QImage image = readable ? QImage(path) : QImage();

    auto *zoom = new ImageView(host);
    zoom->setGeometry(m_zoomFrom.toRect());
    zoom->setBackgroundColor(Qt::black);
    zoom->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    zoom->setAlpha(0);
    zoom->setImage(QPixmap::fromImage(image));
    zoom->setUserInteractionEnabled(true);
    zoom->show();
    zoom->raise();
    m_zoomView = zoom;

    // A child of the zoom view, so it is deleted with it. It stays hidden during the growth, when
    // the plain image view shows the picture.
    auto *photo = new ZoomablePhotoView(zoom);
    photo->setBackgroundColor(Qt::black);
    photo->setImage(image);
    photo->hide();
    m_photoView = photo;

    const QRectF full(QPointF(0, 0), host->size());
    const QRectF from = m_zoomFrom;
    QPointer<ChatMessageListView> self(this);
    ClockAnimation::start(
        zoom, kZoomMsec,
        [zoom, from, full](qreal t) {
            // Size and opacity follow the same t, so the picture fades in while it grows from the
            // thumbnail to the full host.
            zoom->setGeometry(lerp(from, full, t).toRect());
            zoom->setAlpha(t);
        },
        [self, zoom, photo] {
            // Sized here because the zoom view has its final geometry only when the animation is
            // over.
            photo->setGeometry(zoom->rect());
            photo->show();
            auto close = [self] {
                if (self)
                    self->hidePhotoDetail();
            };
            // Closing is connected after the growth has ended, so an early tap cannot start the
            // shrinking while the other animation still runs. Both the area around the photo and
            // the photo view itself can close it.
            TapGesture::attach(zoom, close);
            QObject::connect(photo, &ZoomablePhotoView::tapped, zoom, close);
        });
}

void ChatMessageListView::hidePhotoDetail()
{
    ImageView *zoom = m_zoomView;
    // m_photoView is cleared below as soon as closing begins, so a second call during the
    // shrinking returns here.
    if (!zoom || !m_photoView)
        return;
    // The photo view may be the one reporting the tap: it goes once its event is over.
    m_photoView->hide();
    m_photoView->deleteLater();
    m_photoView = nullptr;
    TapGesture::detachAll(zoom);
    // Starts from the present geometry, which need not be the host's size at opening, and runs the
    // opening backwards to the stored thumbnail place, fading out on the way. The zoom view is
    // deleted when the animation ends.
    const QRectF from = zoom->geometry();
    const QRectF to = m_zoomFrom;
    ClockAnimation::start(
        zoom, kZoomMsec,
        [zoom, from, to](qreal t) {
            zoom->setGeometry(lerp(from, to, t).toRect());
            zoom->setAlpha(1 - t);
        },
        [zoom] { zoom->deleteLater(); });
}
