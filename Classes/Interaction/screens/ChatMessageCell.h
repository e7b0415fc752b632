#pragma once

#include "StretchableImage.h"
#include "TableViewCell.h"
#include "WeiboTextView.h"
#include "XmppMessageArchivingStorage.h"

#include <QImage>
#include <QMetaObject>
#include <QPixmap>
#include <QRectF>
#include <functional>

class ActivityIndicatorView;
class Button;
class ImageView;
class KZImageView;

// One archived chat message as a bubble: the avatar, the time stamp when the message's flag asks
// for it, and in the bubble a text with faces and links, a voice clip with its length, a picture,
// a shared position or a shared trip. Beside an outgoing bubble: a spinner while sending and a
// warning button that sends a failed message again. A message sending for more than 120 s is
// turned into a failed one and stored so.
//
// Pictures are read and cropped to 200 x 200 on one worker thread shared by every cell and handed
// back to the main thread; one that arrives after the cell was given another message is dropped.
// Files are read only from the app's own chat folders.
class ChatMessageCell : public TableViewCell, public LinkButtonDelegate
{
    Q_OBJECT
public:
    enum CellType { Text = 0, Voice = 1, Picture = 2, Position = 3, Trip = 4 };
    using TapBlock = std::function<void(ChatMessageCell *cell)>;

    static constexpr int kSendingTimeoutSecs = 120;
    static constexpr int kPictureSide = 200;

    ChatMessageCell(Style style = Style::Default, const QString &reuseIdentifier = {}, QWidget *parent = nullptr);
    ~ChatMessageCell() override;

    // The kind of an archived message, by the first test that holds: a file URL with an audio code
    // (4096, 4097) is voice, any other file URL a picture; a valid coordinate not at (0, 0) a
    // position; a trip with a vehicle id a trip; else text.
    static int cellTypeForObj(const ArchivedMessagePtr &obj);

    // Shows a message: lays the cell out for its current width, sets its height, redraws.
    void setcontentObject(const ArchivedMessagePtr &obj);
    // The height the message needs: the text's height + 50, 70 for voice, 150 for the others.
    qreal heightForContentObject(const ArchivedMessagePtr &obj);
    // Spinner (sending), warning button (failed) or neither, for an outgoing message.
    void updateMessageSendState();
    void resetContent();
    void setTapBlock(TapBlock block) { m_tapBlock = std::move(block); }

    // The voice icon's animation frames.
    static QList<QPixmap> leftVoiceArray();
    static QList<QPixmap> rightVoiceArray();

    KZImageView *userPhoto() const { return m_userPhoto; }
    WeiboTextView *messageContentView() const { return m_messageContentView; }
    ImageView *voiceImageView() const { return m_voiceImageView; }
    ActivityIndicatorView *activityView() const { return m_activityView; }
    Button *warningBtn() const { return m_warningBtn; }
    ArchivedMessagePtr messageObj() const { return m_messageObj; }
    int cellType() const { return m_cellType; }
    QRectF containerRect() const { return m_containerRect; }
    // The bubble picture in use (normal or pressed).
    StretchableImage containderBgImage() const { return m_containderBgImage; }
    bool isBubblePressed() const { return m_pressed; }
    QImage contentImage() const { return m_contentImage; }
    QRectF contentImageRect() const { return m_contentImageRect; }
    QString audioDurationString() const { return m_audioDurationString; }
    QRectF audioDurationRect() const { return m_audioDurationRect; }
    QString positionNameString() const { return m_positionNameString; }
    // The time stamp text drawn above the bubble ("" when the flag is off).
    QString timeStampString() const;

    // LinkButtonDelegate: web addresses open in a web page screen on the chat navigation, phone
    // numbers are handed to the system for a confirmed call.
    void clickLink(const QString &link) override;

    // Touch handling (also what the mouse events do): pressed bubble while a touch that began in
    // it lasts; the tap block when it ends inside the bubble.
    void touchesBegan(const QPointF &point);
    void touchesEnded(const QPointF &point);
    void touchesCancelled();

signals:
    // A picture load finished and was shown (or dropped as stale).
    void contentImageLoaded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void loadPicture(const QString &path);
    void setBubblePressed(bool pressed);

    KZImageView *m_userPhoto = nullptr;
    ImageView *m_avatarFrame = nullptr;
    WeiboTextView *m_messageContentView = nullptr;
    ActivityIndicatorView *m_activityView = nullptr;
    Button *m_warningBtn = nullptr;
    ImageView *m_voiceImageView = nullptr;
    TapBlock m_tapBlock;
    ArchivedMessagePtr m_messageObj;
    StretchableImage m_containderBgImage;
    QRectF m_containerRect;
    QImage m_contentImage;
    QRectF m_contentImageRect;
    QString m_audioDurationString;
    QRectF m_audioDurationRect;
    QString m_positionNameString;
    int m_cellType = Text;
    bool m_pressed = false;
    bool m_touchInBubble = false;
    QPointF m_pressGlobal;
    quint64 m_loadToken = 0;
    QMetaObject::Connection m_warningConnection;
};
