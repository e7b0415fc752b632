/*
 * Shows the user's own profile from the chat vCard and lets the user edit it: head photo,
 * nickname, gender, signature, photo album and the friend check switch. m_vCardTemp is the shared
 * state. The refresh methods read it into the widgets, while an edit made here changes it first
 * and then publishes it. Nickname and signature are edited on a pushed screen, and a notification
 * makes this one read the vCard again. What is shown and what may be edited depends on two checks,
 * for a test account and for a chat login under the session's user name. viewDidLoad must run
 * before the refresh methods, which use its widgets without null checks.
 */
#include "ProfilesViewController.h"

#include "ActionSheet.h"
#include "AnimateHud.h"
#include "AppWindow.h"
#include "Button.h"
#include "KZUploadRequestChat.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "GuestAccount.h"
#include "ImageView.h"
#include "KZImageButton.h"
#include "InteractionController.h"
#include "MediaPicker.h"
#include "NavigationController.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "Session.h"
#include "TapGesture.h"
#include "Toast.h"
#include "UserData.h"
#include "Utility.h"
#include "XmppJid.h"

#include <QBuffer>
#include <QJsonObject>

VELMOR_REGISTER_SCREEN(ProfilesViewController)

namespace {

constexpr int kSlotSide = 50; // an album slot, square

// Returns an empty string when there is no session, so callers need no null check of their own.
QString sessionUserName()
{
    const UserDataPtr user = Session::current();
    return user ? user->userName() : QString();
}

// The platform's dark text colour.
const QColor kDarkText(Qt::black);

// Uses the key window as host rather than this screen's view, so the text is not tied to that
// view.
void toast(const QString &text)
{
    Toast::showText(text, AppWindow::keyWindow());
}

QWidget *whitePanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    Fenwold::View::setBackgroundColor(panel, Qt::white);
    return panel;
}

// An action sheet answering through a block; it releases itself after dismissal.
class SheetBlock : public QObject, public ActionSheetDelegate
{
public:
    SheetBlock(QObject *owner, std::function<void(int)> block)
        : QObject(owner)
        , m_block(std::move(block))
    {
    }
    // The block runs first and the deletion is deferred to the event loop, because the sheet is
    // still inside its call to this object.
    void actionSheetClickedButtonAtIndex(ActionSheet *, int index) override
    {
        if (m_block)
            m_block(index);
        deleteLater();
    }

private:
    std::function<void(int)> m_block;
};

// The answer object is a child of the owner and is destroyed with it if no button is ever clicked.
// The callers in this file act on index 0 and 1, the two entries they pass, and ignore other
// values such as a cancel.
void showSheet(QObject *owner, const QString &title, const QStringList &buttons, std::function<void(int)> block)
{
    auto *answer = new SheetBlock(owner, std::move(block));
    auto *sheet = new ActionSheet(title, answer, QStringLiteral("取消"), QString(), buttons);
    sheet->showInView(AppWindow::keyWindow());
}

} // namespace

ProfilesViewController::ProfilesViewController(QObject *parent)
    : BaseViewController(parent)
{
}

// The request is released from its smart pointer before it gets a new parent. Otherwise destroying
// the member would delete the request and cut off the upload.
ProfilesViewController::~ProfilesViewController()
{
    // A running upload finishes on its own (its completion holds the vCard, not this screen).
    if (m_photoUploadRequest)
        m_photoUploadRequest.release()->setParent(&InteractionController::sharedInteractionController());
}

bool ProfilesViewController::isTestAccount()
{
    return GuestAccount::isGuest(sessionUserName());
}

// Compares the user part of the chat JID with the session's user name. The check for an empty name
// matters: without it, a missing session and an empty JID would count as a match.
bool ProfilesViewController::chatIdentityMatches()
{
    const QString user = sessionUserName();
    return !user.isEmpty() && QString::fromStdString(InteractionController::sharedInteractionController().myJID().username()) == user;
}

// An empty result means that editing is allowed; otherwise the text is ready to show. The test
// account is checked first, so it gets its own message even if the chat identity does not match
// either.
QString ProfilesViewController::editRefusal()
{
    if (isTestAccount())
        return QStringLiteral("此账号为测试账号，无此功能");
    if (!chatIdentityMatches())
        return QStringLiteral("很抱歉，您暂时无法使用此功能，请稍后再试");
    return QString();
}

// A null vCard, a vCard without an album and an empty album all give an empty list, so callers
// handle one case only.
QList<XMPPvCardPhoto> ProfilesViewController::album() const
{
    return m_vCardTemp.isNull() ? QList<XMPPvCardPhoto>() : m_vCardTemp.album().value_or(QList<XMPPvCardPhoto>());
}

// One slot for each photo plus the add button: three photos give 4. Without a matching identity
// the add button stands alone, giving 1.
int ProfilesViewController::slotCount() const
{
    return chatIdentityMatches() ? int(album().size()) + 1 : 1;
}

QList<Button *> ProfilesViewController::albumSlots() const
{
    QList<Button *> slotTotal;
    if (m_photoAlbum)
        for (Button *b : m_photoAlbum->findChildren<Button *>(QString(), Qt::FindDirectChildrenOnly))
            slotTotal << b;
    // The tag is the slot's index in the album. Sorting by it gives the display order whatever
    // order the children are found in.
    std::sort(slotTotal.begin(), slotTotal.end(), [](Button *a, Button *b) { return a->tag() < b->tag(); });
    return slotTotal;
}

// The widgets are built from top to bottom, since each frame is computed from the one above it.
// The refresh calls come after all of them exist.
void ProfilesViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("个人档案"));
    const VehiclePtr vehicle = currentVehicle();
    // Starting value for the id handed to the editor screen. refreshUserinfo replaces it by the
    // first vehicle of the vCard, if there is one.
    m_selectVehicled = vehicle ? vehicle->objId : QString();
    if (!isTestAccount())
        m_vCardTemp = InteractionController::sharedInteractionController().myvCardTemp();

    QWidget *v = view();
    const int w = v->width();
    m_scrollView = new ScrollView(v);
    m_scrollView->setGeometry(0, 0, w, visibleHeight());
    Fenwold::View::setBackgroundColor(m_scrollView, Fenwold::Color::colorWithHexString(QStringLiteral("#F5F5F5")));
    QWidget *content = m_scrollView;

    const QPixmap head = Fenwold::Image::pixmapNamed(QStringLiteral("userheadimg"));
    // A pixmap's size counts device pixels, so it is divided by the pixel ratio: 160 pixels at
    // ratio 2 take 80 points. The image falls back to 80 by 80 when it cannot be loaded.
    const QSize headSize = head.isNull() ? QSize(80, 80) : head.size() / qMax<qreal>(1, head.devicePixelRatio());
    m_photo = new KZImageView(content);
    m_photo->setGeometry((w - headSize.width()) / 2, 16, headSize.width(), headSize.height());
    // Half the width as radius turns a square image into a circle.
    m_photo->setCornerRadius(headSize.width() / 2.0);
    m_photo->setImage(head);
    TapGesture::attach(m_photo, [this] { openAlbumPager(); });

    m_nickNameLab = new Label(content);
    m_nickNameLab->setFont(Fenwold::Label::defaultFont(3, true));
    m_nickNameLab->setTextColor(Qt::black);
    m_nickNameLab->setTextAlignment(Qt::AlignCenter);
    m_nickNameLab->setBackgroundColor(Qt::transparent);
    const QPixmap pencil = Fenwold::Image::pixmapNamed(QStringLiteral("icon_modify"));
    // QRect::bottom() is the last row inside the frame, hence the + 1 here and below. A photo 80
    // high at y 16 has its bottom at 95, and the label starts at 95 + 1 + 10 = 106.
    m_nickNameLab->setGeometry(0, m_photo->geometry().bottom() + 1 + 10, w - qRound(ImageView::imageSize(pencil).width()),
                               30);
    // Placed on the label but not its child: after a long name it reaches past the label's edge.
    auto *pencilView = new ImageView(pencil, content);
    Fenwold::View::setTag(pencilView, kPencil);
    m_pencil = pencilView;
    m_nickNameButton = new Button(content);
    m_nickNameButton->setTag(kNickName);
    // Covers exactly the label's frame, so a tap on the name reaches this button.
    m_nickNameButton->setGeometry(m_nickNameLab->geometry());
    connect(m_nickNameButton, &Button::clicked, this, [this] { btnAction(kNickName); });

    m_tableView = new TableView(TableView::Style::Plain, content);
    // The height of 128 is the header of 40 plus two rows of 44. Change it together with the row
    // count and the height methods below.
    m_tableView->setGeometry(10, m_nickNameLab->geometry().bottom() + 1 + 10, w - 20, 128);
    m_tableView->setBackgroundColor(Fenwold::Color::colorWithHexString(QStringLiteral("#F5F5F5")));
    // The table shows all its rows at once, and scrolling is left to the outer scroll view.
    m_tableView->setScrollEnabled(false);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);

    auto *caption = new Label(content);
    caption->setFont(Fenwold::Label::defaultFont(-2, false));
    caption->setTextColor(Qt::black);
    caption->setBackgroundColor(Qt::transparent);
    caption->setText(QStringLiteral("个人相册"));
    // layoutPanels adds the same 40 below the table to find the top of the album panel, so both
    // values must change together.
    caption->setGeometry(10, m_tableView->geometry().bottom() + 1, w, 40);
    m_albumCaption = caption;
    m_headView = whitePanel(content);
    m_friendCheck = whitePanel(content);
    auto *checkLabel = new Label(m_friendCheck);
    checkLabel->setFont(Fenwold::Label::defaultFont(1, true));
    checkLabel->setTextColor(Qt::black);
    checkLabel->setBackgroundColor(Qt::transparent);
    checkLabel->setText(QStringLiteral("好友验证"));
    checkLabel->setGeometry(10, 0, 100, 44);
    m_switchBtn = new Switch(m_friendCheck);
    m_switchBtn->setTag(kSwitch);
    // The switch ends at w - 40 in a panel that is w - 20 wide, which leaves 20 points to its
    // right.
    m_switchBtn->setGeometry(w - 91, 7, 51, 31);
    m_switchBtn->setOnTintColor(Fenwold::Color::colorWithHexString(QStringLiteral("#005bac")));
    connect(m_switchBtn, &Switch::valueChanged, this, [this] { btnAction(kSwitch); });
    // Provisional layout for a single slot. refreshPhotoAlbum lays the panels out again with the
    // real count.
    layoutPanels(1);

    refreshUserHeader();
    changeNickNameLabValue();
    refreshSubscribeAuthSwitch();
    QPointer<ProfilesViewController> self(this);
    // The album grid is first built after this delay, and the rest of the screen is filled before
    // it. The weak pointer is checked because the screen may be closed by then.
    ClockTimer::singleShot(kAlbumDelayMsec, this, [self] {
        if (self)
            self->refreshPhotoAlbum();
    });

    // Registered last, because refreshUserinfo touches the widgets created above.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, QString(NotificationName::refreshInteractionUserinfo), [this](const Notification &) { refreshUserinfo(); });
    center.addObserver(this, QString(NotificationName::refresh_vehicle_info), [this](const Notification &) { refreshVehicle(); });
}

// Places the album panel, the friend check panel and the scroll range for a given number of slots,
// add button included.
void ProfilesViewController::layoutPanels(int slotTotal)
{
    const int w = view()->width();
    const int top = m_tableView->geometry().bottom() + 1 + 40;
    // Five slots fit in a row. Five or fewer need 70 points, 10 above and 10 below the 50 of a
    // slot; from the sixth on a second row doubles the height.
    m_headView->setGeometry(10, top, w - 20, slotTotal < 6 ? 70 : 140);
    m_friendCheck->setGeometry(10, m_headView->geometry().bottom() + 1 + 10, w - 20, 45);
    m_scrollView->setContentSize(QSizeF(w, m_friendCheck->geometry().bottom() + 1 + 10));
}

// Reads the vCard afresh and redraws everything that depends on it. The reload comes first, as
// each call below works on m_vCardTemp.
void ProfilesViewController::refreshUserinfo()
{
    m_vCardTemp = InteractionController::sharedInteractionController().myvCardTemp();
    const QList<XMPPvCardVehicle> vehicles = m_vCardTemp.isNull() ? QList<XMPPvCardVehicle>()
                                                                  : m_vCardTemp.vehicles().value_or(QList<XMPPvCardVehicle>());
    // With no vehicle in the vCard the earlier id is kept, not cleared.
    if (!vehicles.isEmpty())
        m_selectVehicled = vehicles.first().vehicleId();
    refreshUserHeader();
    changeNickNameLabValue();
    m_tableView->reloadData();
    refreshPhotoAlbum();
    refreshSubscribeAuthSwitch();
}

// The first photo of the album serves as the head photo. Without photos or without a matching
// identity the placeholder is shown.
void ProfilesViewController::refreshUserHeader()
{
    const QPixmap head = Fenwold::Image::pixmapNamed(QStringLiteral("userheadimg"));
    const QList<XMPPvCardPhoto> photos = album();
    // Stops an earlier download first, so that a late image cannot replace the one chosen here.
    m_photo->cancelWebImageDownload();
    if (!photos.isEmpty() && chatIdentityMatches())
        m_photo->setImageWithURL(photos.first().thumbnailUrl(), head);
    else
        m_photo->setImage(head);
}

// A test account shows its login name. Other users see the vCard's nickname if the identity
// matches and the name is not blank, else "--".
void ProfilesViewController::changeNickNameLabValue()
{
    QString text = QStringLiteral("--");
    if (isTestAccount()) {
        text = sessionUserName();
    } else if (chatIdentityMatches() && !m_vCardTemp.isNull()
               && !Fenwold::String::isStringEmptyOrBlank(m_vCardTemp.nickname())) {
        text = m_vCardTemp.nickname();
    }
    m_nickNameLab->setText(text);
    const int textWidth = QFontMetrics(m_nickNameLab->font()).horizontalAdvance(text);
    const QSize pencil = m_pencil->size();
    const QRect label = m_nickNameLab->geometry();
    // The text is centred, so its right edge lies at half the sum of both widths. With a label 300
    // wide at x 0 and a text of 100, the text ends at 200 and the pencil goes to 210.
    m_pencil->move(label.x() + (label.width() + textWidth) / 2 + 10, label.y() + (label.height() - pencil.height()) / 2);
}

void ProfilesViewController::refreshSubscribeAuthSwitch()
{
    // Keeps setOn from reaching btnAction through valueChanged. That handler calls this method
    // after a refused flip and would otherwise be entered again by a change the user did not make.
    const QSignalBlocker quiet(m_switchBtn);
    m_switchBtn->setOn(chatIdentityMatches() && !m_vCardTemp.isNull() && m_vCardTemp.subscribeAuth());
}

// Rebuilds the whole grid instead of updating it, so slot indexes always match the current album.
// Pointers to earlier slots are invalid afterwards.
void ProfilesViewController::refreshPhotoAlbum()
{
    if (!isTestAccount())
        m_vCardTemp = InteractionController::sharedInteractionController().myvCardTemp();
    const int slotTotal = slotCount();
    layoutPanels(slotTotal);
    // Deleting the container also deletes the slots and their press timers as its children. On the
    // first run the pointer is null and nothing happens.
    delete m_photoAlbum.data();
    m_photoAlbum = new QWidget(m_headView);
    // Distance between the left edges of two columns. A view 320 wide gives 58, so the fifth slot
    // ends at 4 * 58 + 50 = 282, while the panel of 300 leaves 280.
    const int pitch = (view()->width() - 30) / 5;
    // The fifth column ends 2 points past the grid's width: the grid is widened to hold it whole.
    m_photoAlbum->setGeometry(10, 0, qMax(m_headView->width() - 20, 4 * pitch + kSlotSide), m_headView->height());
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    m_photoAlbum->show();
    // Uses the same identity check as slotCount(), which keeps photos.at(i) in range for every
    // slot but the last.
    const QList<XMPPvCardPhoto> photos = chatIdentityMatches() ? album() : QList<XMPPvCardPhoto>();
    // Kept for openAlbumPager, which relies on this count.
    m_albumCount = int(photos.size());
    for (int i = 0; i < slotTotal; ++i) {
        const bool add = i == slotTotal - 1;
        Button *slot = nullptr;
        if (add) {
            slot = new Button(m_photoAlbum);
            slot->setImage(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_chat_personal_pic-add")));
        } else {
            auto *photoSlot = new KZImageButton(m_photoAlbum);
            photoSlot->setNormalImageWithURL(photos.at(i).thumbnailUrl(), Fenwold::Image::pixmapNamed(QStringLiteral("male_default_head_img")));
            slot = photoSlot;
            // A long press asks to delete the photo.
            auto *press = new ClockTimer(slot);
            press->setSingleShot(true);
            // Pressing starts the timer and releasing stops it, so a short tap never gets as far
            // as the timeout.
            connect(slot, &Button::pressed, press, [press] { press->start(kLongPressMsec); });
            connect(slot, &Button::released, press, [press] { press->stop(); });
            connect(press, &ClockTimer::timeout, this, [this, slot] {
                // Marks the press as used up. The click handler below clears the mark and returns,
                // so letting go after a long press does not count as a tap that moves the photo to
                // the front.
                slot->setProperty("longPressed", true);
                deleteImage(slot->tag());
            });
        }
        slot->setTag(i);
        // Two rows of five are shown. At a pitch of 58, slot 7 is column 2 of the second row, at x
        // 116 and y 75. With nine photos the add button is slot 9 and still visible; with ten it
        // becomes slot 10 and is hidden, so the grid offers no further upload.
        if (i < 10) {
            slot->setGeometry((i % 5) * pitch, (i / 5) * 65 + 10, kSlotSide, kSlotSide);
            slot->show();
        } else {
            slot->hide(); // no frame: not shown
        }
        connect(slot, &Button::clicked, this, [this, slot] {
            if (slot->property("longPressed").toBool()) {
                slot->setProperty("longPressed", false);
                return;
            }
            slotTapped(slot->tag());
        });
    }
    showMyAlbum();
}

void ProfilesViewController::showMyAlbum()
{
    // The first album photo may have changed with the grid, so the head photo is drawn again.
    refreshUserHeader();
}

void ProfilesViewController::openAlbumPager()
{
    // The count of the last refresh of the album grid: none while the identity does not match.
    if (m_albumCount <= 0)
        return;
    // The vCard is passed as XML text, so the pager receives a snapshot and not this screen's
    // object.
    pushScreen(ScreenRegistry::create(QStringLiteral("ShowAlbumViewController"),
                                      {{QStringLiteral("vCard"), m_vCardTemp.xml()},
                                       {QStringLiteral("albumNumber"), m_albumCount},
                                       {QStringLiteral("curNumber"), 0}}));
}

// The last slot is the add button and the ones before it are photos: with three photos, index 3
// adds and 0 to 2 select.
void ProfilesViewController::slotTapped(int index)
{
    if (index == slotCount() - 1) {
        addAlbumPhoto();
        return;
    }
    const QList<XMPPvCardPhoto> photos = album();
    if (index < 0 || index >= photos.size())
        return;
    // Shows the tapped photo as head photo at once, before the album order is changed.
    m_photo->setImageWithURL(photos.at(index).thumbnailUrl(), Fenwold::Image::pixmapNamed(QStringLiteral("userheadimg")));
    // Photo 0 is already in front, so tapping it changes nothing and publishes nothing.
    if (index >= 1 && m_vCardTemp.brinPhotoToFirstAtIndex(index)) {
        publish();
        refreshPhotoAlbum();
    }
}

// Callers change m_vCardTemp first and then call this, since the vCard is handed over as it
// stands.
void ProfilesViewController::publish()
{
    InteractionController::sharedInteractionController().updateMyvCardIfNeed(m_vCardTemp);
}

// Leads from the refusal check through the source sheet and the picker to uploadPicture. Each step
// answers later, so each callback checks again that the screen still exists.
void ProfilesViewController::addAlbumPhoto()
{
    const QString refusal = editRefusal();
    if (!refusal.isEmpty()) {
        toast(refusal);
        return;
    }
    QPointer<ProfilesViewController> self(this);
    showSheet(this, QStringLiteral("上传头像"), {QStringLiteral("从相册中选取"), QStringLiteral("现拍一个")}, [self](int index) {
        if (!self || (index != 0 && index != 1))
            return;
        const MediaPicker::Source source = index == 0 ? MediaPicker::Source::PhotoLibrary : MediaPicker::Source::Camera;
        MediaPicker &picker = MediaPicker::instance();
        // A device may lack a camera, for example, so availability is tested before the picker
        // opens.
        if (!picker.isSourceAvailable(source)) {
            Toast::showText(QStringLiteral("当前设备不支持"), self->view());
            return;
        }
        picker.pickImage(source, self->view(), [self](const MediaPicker::Picked &picked, bool cancelled) {
            // A cancelled pick or an image that could not be read ends here without a message.
            if (self && !cancelled && !picked.image.isNull())
                self->uploadPicture(picked.image);
        });
    });
}

// Crops the picture to a square, encodes it as JPEG in memory and uploads it. The vCard is
// extended only once the server has answered with the file's address.
void ProfilesViewController::uploadPicture(const QImage &image)
{
    const QImage square = Fenwold::Image::imageByScalingAndCroppingForSize(image, QSizeF(kUploadSide, kUploadSide));
    AnimateHud::showHUDAddedTo(view());
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "JPEG", 100);
    const QString name = QStringLiteral("%1.jpg").arg(XmppJid::unescapedUser(InteractionController::sharedInteractionController().myJID()));
    // The completion holds the vCard: a photo that arrives after the profile closed is still added
    // and published; only the screen is no longer updated.
    XMPPvCardTemp vCard = m_vCardTemp;
    QPointer<ProfilesViewController> self(this);
    // The lambda is mutable because it changes its own captured copy of the vCard.
    m_photoUploadRequest = KZUploadRequestChat::uploadAlbumPhoto(
        name, jpeg, {}, [self, vCard](KZUploadRequest *request, const KZError &, const QJsonValue &reply) mutable {
            // The progress display is removed first, on success and on failure alike.
            if (self)
                AnimateHud::hideAllHUDsForView(self->view(), true);
            const QJsonObject answer = reply.toObject();
            const QString fileUrl = answer.value(QStringLiteral("fileUrl")).toString();
            // A missing fileUrl is what counts as failure. A reply that is no JSON object ends
            // here too, because toObject() then gives an empty object.
            if (fileUrl.isEmpty() || vCard.isNull()) {
                if (self)
                    Toast::showText(QStringLiteral("上传失败"), self->view());
            } else {
                vCard.setPhoto(QByteArray());
                vCard.addPhoto(XMPPvCardPhoto::newPhotoWith(fileUrl, answer.value(QStringLiteral("thumbnailUrl")).toString()));
                InteractionController::sharedInteractionController().updateMyvCardIfNeed(vCard);
                if (self) {
                    const QList<XMPPvCardPhoto> photos = vCard.album().value_or(QList<XMPPvCardPhoto>());
                    // When the new photo is the only one it is also the head photo, so it is shown
                    // there directly.
                    if (photos.size() == 1)
                        self->m_photo->setImageWithURL(photos.first().thumbnailUrl(), Fenwold::Image::pixmapNamed(QStringLiteral("userheadimg")));
                    // The screen takes over the published vCard before the refresh that follows.
                    self->m_vCardTemp = vCard;
                    self->refreshPhotoAlbum();
                }
            }
            // The request is released once its completion has run.
            if (self && self->m_photoUploadRequest.get() == request)
                request->deleteLater(), (void)self->m_photoUploadRequest.release();
            else if (!self)
                request->deleteLater();
        });
}

// Asks first and deletes only on button 1, the second entry of the list, which confirms.
void ProfilesViewController::deleteImage(int index)
{
    QPointer<ProfilesViewController> self(this);
    Utility::showAlertWithTitile(QString(), QStringLiteral("您是否要删除选中的图片"),
                                 [self, index](int button, AlertView *) {
                                     if (!self || button != 1)
                                         return;
                                     // The album is read again when the answer comes, since it may
                                     // have changed while the alert was open. The range check
                                     // covers an album that has become shorter.
                                     const QList<XMPPvCardPhoto> photos = self->album();
                                     if (index < 0 || index >= photos.size())
                                         return;
                                     self->m_vCardTemp.removePhoto(photos.at(index));
                                     self->publish();
                                     self->refreshPhotoAlbum();
                                     // The refresh has just set the general placeholder for an
                                     // empty album; this replaces it with the default head image.
                                     if (self->album().isEmpty())
                                         self->m_photo->setImage(Fenwold::Image::pixmapNamed(QStringLiteral("male_default_head_img")));
                                 },
                                 {QStringLiteral("取消"), QStringLiteral("确定")});
}

// The type is the caption of the field to edit, and the vehicle id goes along with it. Without a
// navigation controller nothing happens.
void ProfilesViewController::openEditor(const QString &type)
{
    if (NavigationController *nav = navigationController())
        nav->pushViewController(ScreenRegistry::create(QStringLiteral("UserinfoChangeController"),
                                                       {{QStringLiteral("changeType"), type},
                                                        {QStringLiteral("vehicled"), m_selectVehicled}}),
                                true);
}

// Shared handler of the nickname button and the switch. The refusal is checked before anything is
// changed.
void ProfilesViewController::btnAction(int tag)
{
    const QString refusal = editRefusal();
    if (!refusal.isEmpty()) {
        toast(refusal);
        if (tag == kSwitch)
            refreshSubscribeAuthSwitch(); // the switch shows what is stored, not the refused flip
        return;
    }
    if (tag == kNickName) {
        openEditor(QStringLiteral("昵称"));
    } else if (tag == kSwitch && !m_vCardTemp.isNull() && m_vCardTemp.subscribeAuth() != m_switchBtn->isOn()) {
        // Reached only when the switch differs from the stored value, so an unchanged setting is
        // not published.
        m_vCardTemp.setSubscribeAuth(m_switchBtn->isOn());
        publish();
    }
}

// The vCard is checked when the choice arrives, not when the sheet opens, because a refresh may
// replace it in between.
void ProfilesViewController::chooseGender()
{
    QPointer<ProfilesViewController> self(this);
    showSheet(this, QString(), {QStringLiteral("男"), QStringLiteral("女")}, [self](int index) {
        if (!self || (index != 0 && index != 1) || self->m_vCardTemp.isNull())
            return;
        // Stores 1 for the first entry and 2 for the second. The table cell reads the same numbers
        // back and shows any other value as unknown.
        self->m_vCardTemp.setGender(index + 1);
        self->publish();
        self->m_tableView->reloadData();
    });
}

int ProfilesViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    // Row 0 is the gender and row 1 the signature. The fixed table height and the selection
    // handler rely on this.
    return 2;
}

// The labels and the line are created once for each cell and found again by tag. Texts and
// visibility are set on every call, so a reused cell keeps nothing from its former row.
TableViewCell *ProfilesViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Cell"));
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("Cell"));
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        Fenwold::View::setBackgroundColor(cell, Qt::white);
        auto *title = new Label(cell->contentView());
        Fenwold::View::setTag(title, 1001);
        title->setFont(Fenwold::Label::defaultFont(2, true));
        title->setTextColor(kDarkText);
        title->setGeometry(10, 0, 100, 44);
        auto *value = new Label(cell->contentView());
        Fenwold::View::setTag(value, 1002);
        value->setFont(Fenwold::Label::defaultFont(1, false));
        value->setTextColor(Fenwold::Color::darkGray());
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The label starts 210 before the right edge and is 200 wide, which leaves a margin of 10.
        value->setGeometry(tableView->width() - 210, 0, 200, 44);
        auto *line = new QWidget(cell->contentView());
        Fenwold::View::setTag(line, 1003);
        Fenwold::View::setBackgroundColor(line, Fenwold::Color::colorWithHexString(QStringLiteral("#B6B6B6")));
        // The line takes the last point row of a cell 44 high.
        line->setGeometry(10, 43, tableView->width() - 20, 1);
    }
    // Without a matching identity or a vCard the rows still appear, with the gender unknown and
    // the signature empty.
    const bool matches = chatIdentityMatches() && !m_vCardTemp.isNull();
    auto *title = static_cast<Label *>(Fenwold::View::subViewWithTag(cell->contentView(), 1001));
    auto *value = static_cast<Label *>(Fenwold::View::subViewWithTag(cell->contentView(), 1002));
    // The line separates the two rows, so only the first one shows it.
    Fenwold::View::subViewWithTag(cell->contentView(), 1003)->setVisible(indexPath.row == 0);
    if (indexPath.row == 0) {
        title->setText(QStringLiteral("性别"));
        const int gender = matches ? m_vCardTemp.gender() : 0;
        value->setText(gender == 1 ? QStringLiteral("男") : gender == 2 ? QStringLiteral("女") : QStringLiteral("未知"));
    } else {
        title->setText(QStringLiteral("签名"));
        value->setText(matches ? m_vCardTemp.signature() : QString());
    }
    return cell;
}

qreal ProfilesViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return 44;
}

qreal ProfilesViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 40;
}

QWidget *ProfilesViewController::tableViewViewForHeaderInSection(TableView *tableView, int)
{
    auto *label = new Label;
    // The height must equal the one given by tableViewHeightForHeaderInSection.
    label->resize(tableView->width(), 40);
    label->setFont(Fenwold::Label::defaultFont(-2, false));
    label->setTextColor(Qt::black);
    label->setBackgroundColor(Qt::transparent);
    label->setText(QStringLiteral("基本信息"));
    return label;
}

void ProfilesViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Deselected before the checks, so a refused tap leaves no highlighted row either.
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (isTestAccount()) {
        toast(QStringLiteral("此账号为测试账号，无此功能"));
        return;
    }
    // Here a mismatch is passed over silently, while a test account gets a message above.
    if (!chatIdentityMatches())
        return;
    if (indexPath.row == 0)
        chooseGender();
    else
        openEditor(QStringLiteral("签名"));
}
