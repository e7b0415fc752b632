#pragma once

#include "BaseViewController.h"
#include "ChatMessage.h"
#include "ChatPartnerScreen.h"
#include "FacialView.h"
#include "KZImageDownloader.h"
#include "MediaPicker.h"
#include "TextView.h"
#include "VoiceRecordViewController.h"
#include "XMPPvCardTemp.h"

#include <gloox/jid.h>

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QEvent>
#include <QPointer>

class Button;
class ChatMessageListView;
class ClockAnimation;
class ClockTimer;
class EmojiView;
class KZPlaceHolderTextView;
class ImageView;
struct Segment;

// The conversation with one car friend: the message list above an input bar with the voice /
// keyboard toggle, the function-panel and face-panel buttons and the text input (or the
// hold-to-talk button), and under the bar the function panel (album, camera, position, trip) or
// the face panel in the keyboard's place. Sends text with faces, voice, photos, a picked position
// and a shared trip; voice mode and photos are refused offline and for someone who is not a car
// friend. While the screen is on top the chat session stays silent for this partner's messages;
// when it goes the conversation's unread count becomes 0.
//
// Registered as "ChatViewController" with the arguments "jid" (the partner's JID as text) and,
// optionally, "vCard" (XMPPvCardTemp).
class ChatViewController : public BaseViewController,
                           public ChatPartnerScreen,
                           public VoiceRecordDelegate,
                           public facialViewDelegate,
                           public TextViewDelegate,
                           public ImageDownloaderDelegate
{
    Q_OBJECT
public:
    static constexpr int kToggleTag = 65536;
    static constexpr int kRecordButtonTag = 65537;
    static constexpr int kInputBackgroundTag = 65538;
    static constexpr int kBarHeight = 40;
    static constexpr int kPanelHeight = 216;
    static constexpr int kContainerHeight = 300;
    static constexpr int kMaxGrowth = 90;
    static constexpr int kMoveMsec = 300;
    static constexpr int kLongPressMsec = 300;
    static constexpr int kPanCloseDistance = 30;

    static QString offlineVoiceText() { return QStringLiteral("您已断线，无法发送语音，请查看网络设置！"); }
    static QString notFriendVoiceText() { return QStringLiteral("您未添加对方为车友，无法发送！"); }
    static QString offlinePhotoText() { return QStringLiteral("您已断线，无法发送图片，请查看网络设置！"); }
    static QString notFriendPhotoText() { return QStringLiteral("您未添加对方为车友，无法发送图片！"); }
    static QString noCameraText() { return QStringLiteral("您的设备不支持照相机"); }

    // initWithUserId: the partner's vCard from the session's vCard module (fetched when missing).
    explicit ChatViewController(const gloox::JID &userId, QObject *parent = nullptr);
    // initWithUserId:withvCard:
    ChatViewController(const gloox::JID &userId, const XMPPvCardTemp &vCard, QObject *parent = nullptr);
    ~ChatViewController() override;

    gloox::JID toJID() const override { return m_toJID; }
    XMPPvCardTemp tovCard() const { return m_tovCard; }
    XMPPvCardTemp myvCard() const { return m_myvCard; }
    QPixmap myAvatar() const { return m_myAvatar; }
    QPixmap toAvatar() const { return m_toAvatar; }

    ChatMessageListView *messageList() const { return m_list; }
    QWidget *messageSenderContanier() const { return m_container; }
    QWidget *functionView() const { return m_functionView; }
    KZPlaceHolderTextView *messageInput() const { return m_messageInput; }
    ImageView *inputBackground() const { return m_inputBackground; }
    Button *toggleButton() const { return m_toggleButton; }
    Button *recordButton() const { return m_recordButton; }
    Button *picViewBtn() const { return m_picViewBtn; }
    Button *emojiViewBtn() const { return m_emojiViewBtn; }
    QWidget *picView() const { return m_picView; }
    EmojiView *emojiView() const { return m_emojiView; }
    // The four tiles of the function panel: album, camera, position, trip.
    QList<Button *> functionButtons() const { return m_functionButtons; }
    VoiceRecordViewController *voiceRecordController() const { return m_voiceRecordController; }
    int tableOriginHeight() const { return m_tableOriginHeight; }
    int textViewHeight() const { return m_textViewHeight; }
    bool isSendImage() const { return m_isSendImage; }
    QImage uploadImage() const { return m_uploadImage; }
    int photoOrientation() const { return m_photoOrientation; }
    void setPhotoOrientation(int orientation) { m_photoOrientation = orientation; }
    bool isVoiceMode() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void showUserInfo();
    void recordAndInputChange();
    void picViewBtnAction();
    void emojiViewAction();
    // The hold-to-talk press: 1 began, 2 changed, 3 ended, 4 cancelled; the finger in window
    // coordinates.
    void recordBtnLongPressed(int state, const QPointF &windowPoint);
    void sendMessage();
    void selectPhoto();
    void takePhoto();
    void imagePickerDidFinish(const MediaPicker::Picked &picked, bool cancelled);
    // A picked photo at the size its orientation (photoOrientation(), else the image's own)
    // gives; a null image when no size can be worked out.
    QImage scaleImage(const QImage &image, int ownOrientation = 1) const;
    // The target size for a bitmap of `bitmap` pixels: by the metadata orientation `orientation`,
    // or, for 0, by the image's own orientation. Mirrored orientations take their unmirrored
    // twins' sizes; any other value gives an empty size.
    static QSizeF scaledSize(const QSize &bitmap, int orientation, int ownOrientation);
    void showMapView();
    void showTrackView();
    // What the place picker and the trip list hand back.
    void sendPosition(const QString &name, double latitude, double longitude);
    void sendTrack(const Segment &segment);
    void handToStream(ChatMessage message); // position and track messages
    // facialViewDelegate
    void selectedFacialView(const QString &key) override;
    // VoiceRecordDelegate
    void VoiceRecordFinishFileName(const QString &filePath, const QString &fileName) override;
    // The height of `text` broken into lines as the input breaks it.
    qreal heightForTextViewWithText(TextView *textView, const QString &text) const;
    // The growth of the input for a text `height` high: height - 18 within 0 ... 90.
    static int growthForHeight(qreal height);
    void changeTextViewFrame();
    void autoMovekeyBoard(qreal height);
    void showViewWithTime(double seconds);
    void hideView();
    void closeKeyboardAndFunctionView();
    // The pan on the list: taken only while the keyboard or a panel is up; closes them once the
    // finger is 30 pt below where it began. Points in the screen's view.
    bool panShouldReceiveTouch() const;
    void panGesture(int state, const QPointF &point);

    // TextViewDelegate
    bool textViewShouldChangeTextInRangeReplacementText(TextView *textView, int location, int length,
                                                       const QString &text) override;
    void textViewDidBeginEditing(TextView *textView) override;
    // ImageDownloaderDelegate: the avatars.
    void imageDownloaderDidFinishWithImageData(KZImageDownloader *downloader, const QByteArray &data) override;
    void imageDownloaderDidFailWithError(KZImageDownloader *, const KZError &) override {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initInputbar();
    void initPicView();
    void initEmojiView();
    void loadAvatars();
    void pickPhoto(MediaPicker::Source source);
    // Presents a picker screen in its own navigation stack; keyboard and panels close 0.3 s later.
    void presentPicker(ViewController *picker);
    void setGrowth(int growth);
    void resetInput();
    void moveTo(int listY, int containerY, int msec);
    void showPanel(bool functionPanel);
    void panelButtonAction(bool functionPanel);
    void setPanelIcons(Button *opened, Button *other, bool otherIsFunction);
    void setOwnIcons();
    bool checkCanSendFiles(const QString &offlineText, const QString &notFriendText);
    ChatMessage newChatMessage(const QString &body) const;
    gloox::JID fileRecipient() const;
    void keyboardMoved(const QRect &endFrame);

    gloox::JID m_toJID;
    XMPPvCardTemp m_tovCard;
    XMPPvCardTemp m_myvCard;
    QPixmap m_myAvatar;
    QPixmap m_toAvatar;
    ChatMessageListView *m_list = nullptr;
    QWidget *m_container = nullptr;
    QWidget *m_functionView = nullptr;
    QWidget *m_barGrowth = nullptr;
    KZPlaceHolderTextView *m_messageInput = nullptr;
    ImageView *m_inputBackground = nullptr;
    Button *m_toggleButton = nullptr;
    Button *m_recordButton = nullptr;
    Button *m_picViewBtn = nullptr;
    Button *m_emojiViewBtn = nullptr;
    QWidget *m_picView = nullptr;
    EmojiView *m_emojiView = nullptr;
    QList<Button *> m_functionButtons;
    VoiceRecordViewController *m_voiceRecordController = nullptr;
    int m_tableOriginHeight = 0;
    int m_textViewHeight = 0;
    bool m_isSendImage = false;
    QImage m_uploadImage;
    int m_photoOrientation = 0;
    ClockAnimation *m_move = nullptr;
    ClockTimer *m_longPressTimer = nullptr;
    bool m_longPressBegan = false;
    bool m_panning = false;
    struct PanEventKey
    {
        QEvent::Type type = QEvent::None;
        QPointF global;
        Qt::MouseButtons buttons;
        quint64 timestamp = 0;
        bool operator==(const PanEventKey &) const = default;
    };
    PanEventKey m_lastPanEvent;
    QPointF m_panStart;
    KZImageDownloader *m_myAvatarLoader = nullptr;
    KZImageDownloader *m_toAvatarLoader = nullptr;
};
