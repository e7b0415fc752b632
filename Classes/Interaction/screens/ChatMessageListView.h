#pragma once

#include "ChatMessageCell.h"
#include "ImageView.h"
#include "TableView.h"
#include "XmppMessageArchivingStorage.h"
#include "ZoomablePhotoView.h"

#include <gloox/jid.h>

#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class ViewController;

// The messages of one conversation as bubbles, read only from the local message archive: pages of
// 20 under a fixed anchor (the newest message's time when the list was filled), newest at the
// bottom next to the input bar, older pages loaded when a fling ends at the oldest end. New
// messages of the conversation come in at the bottom from the archive's change signal, changed
// ones reload their rows. A time row stands above a message more than 120 s away from its older
// neighbour, above the oldest message of each page and above the first message of an empty list.
//
// Taps on a bubble: a position opens ShowPositonViewController, a trip DrivingPathViewController
// (on the owner screen's navigation stack), a picture zooms over the window, a WAV clip plays with
// the icon animated; the proximity sensor moves the sound to the earpiece and back.
// Files are read and played only from the app's own chat folders.
class ChatMessageListView : public QWidget, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr int kTimeStampGapSecs = 120;
    static constexpr int kZoomMsec = 500;
    static inline const QString cellIdentifier = QStringLiteral("CellIdentifier");

    struct Row
    {
        ArchivedMessagePtr message;
        qreal height = 0;
    };

    // Loads the first page of the conversation with `toJID` for the session's own account.
    explicit ChatMessageListView(const gloox::JID &toJID, QWidget *parent = nullptr);
    ~ChatMessageListView() override;

    TableView *tableView() const { return m_tableView; }
    gloox::JID toJID() const { return m_toJID; }
    QPixmap myAvatar() const { return m_myAvatar; }
    void setMyAvatar(const QPixmap &avatar);
    QPixmap toAvatar() const { return m_toAvatar; }
    void setToAvatar(const QPixmap &avatar);
    // The screen whose navigation stack the position and trip screens go on (weak).
    void setOwnerScreen(ViewController *screen) { m_owner = screen; }

    // Row 0 is the newest message (drawn at the bottom).
    const QList<Row> &hisDataArray() const { return m_rows; }
    int curPage() const { return m_curPage; }
    int pageSize() const { return m_pageSize; }
    bool hasMore() const { return m_hasMore; }
    bool isLoading() const { return m_isLoading; }
    QDateTime timeStamp() const { return m_timeStamp; }
    // The cell that shows row `row` of hisDataArray while it is in view.
    ChatMessageCell *cellForRow(int row) const;

    // Fetches page `page` (0 restarts from the newest message) and adds its rows.
    void requestHisData(int page);
    // The archive's change report; ignored off the main thread or from another store.
    void onMessageObjectsChanged(const XmppArchiveChanges &changes, const QObject *from);
    // What a tap on a bubble does.
    void tapOnCell(ChatMessageCell *cell);
    void showPhotoDetailFromCell(ChatMessageCell *cell);
    // Closes the picture zoom (what a tap on it does).
    void hidePhotoDetail();
    ImageView *zoomView() const { return m_zoomView; }
    ZoomablePhotoView *photoView() const { return m_photoView; }
    // Stops the voice icon of the clip last played; the sound goes on.
    void stopCurrentPlayer();
    // The screen leaves: the sound stops, and the icon.
    void stopPlaying();
    ChatMessageCell *playingCell() const { return m_playingCell; }
    void audioPlayerDidFinishPlaying(bool successfully);
    void audioPlayerDecodeErrorDidOccur();
    void sensorStateChange(bool near);

    // TableViewDataSource / TableViewDelegate
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void scrollViewDidEndDecelerating(ScrollView *scrollView) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int tableRow(int row) const { return int(m_rows.size()) - 1 - row; }
    int rowOfTableRow(int tableRow) const { return int(m_rows.size()) - 1 - tableRow; }
    void playVoice(ChatMessageCell *cell, const QString &path);
    void pushScreen(ViewController *screen);
    // Keeps short content at the bottom, next to the input bar.
    void fitContentToBottom();
    void scrollToNewest(bool animated = false);

    gloox::JID m_toJID;
    TableView *m_tableView = nullptr;
    ChatMessageCell *m_sampleCell = nullptr;
    QList<Row> m_rows;
    int m_curPage = 0;
    int m_pageSize = kPageSize;
    bool m_hasMore = true;
    bool m_isLoading = false;
    QDateTime m_timeStamp;
    QPixmap m_myAvatar;
    QPixmap m_toAvatar;
    QPointer<ViewController> m_owner;
    QPointer<ChatMessageCell> m_playingCell;
    QString m_playingFile;
    bool m_playing = false;
    QPointer<ImageView> m_zoomView;
    QPointer<ZoomablePhotoView> m_photoView;
    QRectF m_zoomFrom;
};
