/*
 * Shows a shared photo list as a grid of buttons and lets the user add, open or delete photos. The
 * list is the only lasting state: takePhoto() and cancelAction() change it, and refreshBtn() then
 * throws the grid away and builds a new one from it. The selected state of m_editBtn serves as the
 * edit-mode flag, and decides whether a tap on a photo marks it or opens the pager. Marks live in
 * the photo buttons, so each rebuild drops them. Button tags are list indexes and hold only until
 * the list next changes.
 */
#include "ParkingPhoneViewController.h"

#include "Button.h"
#include "FenwoldImage.h"
#include "MediaPicker.h"
#include "ParkingMeterViewController.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"
#include "Toast.h"

#include <QPainter>

using namespace Qt::StringLiterals;

// Arguments: "photos" (QList<QImage>) and "isParking" (bool); the list is the screen's own then.
namespace {
// Initialising this constant registers the screen during static initialization, so no other code
// has to call a setup function. A screen made this way has no opener until one is set, and its
// changes then stay in its own list.
const bool registered = [] {
    ScreenRegistry::registerScreen(u"ParkingPhoneViewController"_s, {u"photos"_s, u"isParking"_s},
                                   [](const QVariantMap &arguments) {
        return new ParkingPhoneViewController(
            std::make_shared<QList<QImage>>(arguments.value(u"photos"_s).value<QList<QImage>>()),
            arguments.value(u"isParking"_s).toBool());
    });
    return true;
}();

QPixmap named(const QString &name)
{
    return Fenwold::Image::pixmapNamed(name);
}
} // namespace

// A null list is replaced by an empty one, so the other methods dereference m_photoArray without a
// check.
ParkingPhoneViewController::ParkingPhoneViewController(PhotoList photoArray, bool isParking, QObject *parent)
    : BaseViewController(parent)
    , m_photoArray(photoArray ? std::move(photoArray) : std::make_shared<QList<QImage>>())
    , m_isParkting(isParking)
{
}

void ParkingPhoneViewController::setParkingMeterViewController(ParkingMeterViewController *opener)
{
    // Set this before viewDidLoad() if the first build is to reach savePhoto() too. The QPointer
    // turns null when the opener is destroyed.
    m_opener = opener;
}

// Works on the stored pixel size, before any turning. A stored 4000 × 3000 gives 800 × 600 with
// tag 1 and 600 × 800 with tag 6. A side of zero or less gives an empty size, which also keeps the
// divisions below from dividing by zero.
QSizeF ParkingPhoneViewController::scaledSize(const QSize &stored, int orientation)
{
    const qreal w = stored.width();
    const qreal h = stored.height();
    if (w <= 0 || h <= 0)
        return {};
    const qreal side = kLongSide;
    if (orientation == 0)
        return w > h ? QSizeF(side, side * h / w) : QSizeF(side * w / h, side);
    if ((orientation == 1 || orientation == 3) && w > h)
        return QSizeF(side, side * h / w);
    // Tags 6 and 8 mean the picture is stored on its side, so the stored height becomes the width
    // of the result.
    if ((orientation == 6 || orientation == 8) && w > h)
        return QSizeF(side * h / w, side);
    // Any other case: upright, long side 800, aspect kept.
    const QSize upright = MediaPicker::uprightSize(stored, orientation);
    const qreal uw = upright.width();
    const qreal uh = upright.height();
    return uw >= uh ? QSizeF(side, side * uh / uw) : QSizeF(side * uw / uh, side);
}

QImage ParkingPhoneViewController::scaleImagePhontOrientation(const QImage &stored, int orientation)
{
    QSizeF size = scaledSize(stored.size(), orientation);
    if (size.isEmpty())
        return {};
    // A very narrow picture can scale to less than one pixel: 8000 × 4 gives 800 × 0.4, and the
    // short side is raised to 1 here.
    size = QSizeF(std::max<qreal>(1, size.width()), std::max<qreal>(1, size.height()));
    return MediaPicker::drawUpright(stored, orientation, size);
}

QImage ParkingPhoneViewController::addImageToImage(const QImage &mark, const QImage &photo)
{
    if (photo.isNull())
        return {};
    // The format has an alpha channel, so a see-through mark blends with the photo and transparent
    // parts of the photo survive. Both are stretched to the photo's rectangle.
    QImage out(photo.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawImage(out.rect(), photo);
    if (!mark.isNull())
        painter.drawImage(out.rect(), mark);
    return out;
}

// Three cells share a row with four equal gaps. At width 320 the gap is (320 - 279) / 4 = 10, so
// cell 0 is at (10, 10) and cell 4 at (113, 113). There are just two rows: an index above 5 would
// run on to the right of the second.
QRect ParkingPhoneViewController::cellFrame(int index, int width)
{
    const int gap = (width - 3 * kCell) / 4;
    if (index < 3)
        return QRect(gap + (gap + kCell) * index, gap, kCell, kCell);
    return QRect(gap + (gap + kCell) * (index - 3), 2 * gap + kCell, kCell, kCell);
}

void ParkingPhoneViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"照片墙"_s);
    view()->setStyleSheet(u"background: white;"_s);
    // While parking there is no edit button, so isEditing() stays false and editPhoto() returns at
    // once; taps can then only open the pager.
    if (!m_isParkting) {
        m_editBtn = setRightBarButtonItemWithTitleImageTargetAction(u"编辑"_s, QString(), this, [this] { editPhoto(); });
        m_editBtn->setTitle(u"删除"_s, Button::Selected);
        m_editBtn->setTitleColor(Qt::black, Button::Selected);
    }
    refreshBtn();
}

bool ParkingPhoneViewController::isEditing() const
{
    return m_editBtn && m_editBtn->isSelected();
}

QList<Button *> ParkingPhoneViewController::photoButtons() const
{
    QList<Button *> out;
    if (!m_grid)
        return out;
    for (Button *b : m_grid->findChildren<Button *>(u"photo"_s, Qt::FindDirectChildrenOnly))
        out.append(b);
    // Ascending tags give the buttons in list order, which cancelAction() relies on when it
    // removes from the end.
    std::sort(out.begin(), out.end(), [](Button *a, Button *b) { return a->tag() < b->tag(); });
    return out;
}

// Safe to call from a click in the grid, and also the way to clear marks, because the new buttons
// start unselected.
void ParkingPhoneViewController::refreshBtn()
{
    QWidget *v = view();
    // The old grid may hold the button being clicked: it goes after the click.
    if (m_grid) {
        m_grid->hide();
        m_grid->setObjectName(u"oldGrid"_s);
        m_grid->deleteLater();
    }
    m_grid = new QWidget(v);
    m_grid->setGeometry(v->rect());
    const int width = v->width();
    const QImage mark = Fenwold::Image::imageNamed(u"q720_tools_parking_timer_edit_checked"_s);
    for (int i = 0; i < m_photoArray->size(); ++i) {
        auto *button = new Button(m_grid);
        button->setObjectName(u"photo"_s);
        button->setTag(i);
        button->setGeometry(cellFrame(i, width));
        const QImage &photo = m_photoArray->at(i);
        button->setBackgroundImage(QPixmap::fromImage(photo), Button::Normal);
        button->setBackgroundImage(QPixmap::fromImage(addImageToImage(mark, photo)), Button::Selected);
        connect(button, &Button::clicked, this, [this, button] { btnAction(button); });
    }
    // The old add button lives until the deferred delete, so the pointer is reset by hand. It
    // stays null while parking or when the list is full.
    m_addPhotoBtn = nullptr;
    if (!m_isParkting && m_photoArray->size() < kMaxPhotos) {
        m_addPhotoBtn = new Button(m_grid);
        m_addPhotoBtn->setObjectName(u"addPhoto"_s);
        m_addPhotoBtn->setGeometry(cellFrame(int(m_photoArray->size()), width));
        m_addPhotoBtn->setImage(named(u"q720_tools_parking_timer_camera2"_s), Button::Normal);
        connect(m_addPhotoBtn, &Button::clicked, this, &ParkingPhoneViewController::takePhoto);
    }
    const int gap = (width - 3 * kCell) / 4;
    const int usable = std::max(0, visibleHeight());
    m_cancelBtn = new Button(m_grid);
    // Centred, with its bottom one gap above the visible end: at width 320 and visible height 400
    // it sits at (25, 346).
    m_cancelBtn->setGeometry((width - 270) / 2, usable - gap - 44, 270, 44);
    m_cancelBtn->setImage(named(u"q720_tools_parking_timer_button_delete"_s), Button::Normal);
    connect(m_cancelBtn, &Button::clicked, this, &ParkingPhoneViewController::cancelAction);
    m_cancelBtn->hide();
    m_cancelBtn->setEnabled(false);
    // A child created under a visible parent stays hidden until shown. The delete button remains
    // hidden because it was hidden explicitly.
    m_grid->show();
    // Runs on the first build and on leaving edit mode as well, so savePhoto() can be called with
    // an unchanged list.
    if (m_opener)
        m_opener->savePhoto();
}

void ParkingPhoneViewController::btnAction(Button *button)
{
    if (!button)
        return;
    if (isEditing()) {
        button->setSelected(!button->isSelected());
        const QList<Button *> photos = photoButtons();
        // The delete button is enabled only while at least one photo is marked.
        const bool any = std::any_of(photos.cbegin(), photos.cend(), [](Button *b) { return b->isSelected(); });
        if (m_cancelBtn)
            m_cancelBtn->setEnabled(any);
        return;
    }
    // The pager receives the list by value, so later changes here do not reach it; the tag tells
    // it which photo was tapped.
    pushScreen(ScreenRegistry::create(u"ShowAlbumViewController"_s,
                                      {{u"photos"_s, QVariant::fromValue(*m_photoArray)},
                                       {u"curNumber"_s, button->tag()}}));
}

// Toggles edit mode. Leaving it deletes nothing by itself: removal happens in cancelAction(),
// which calls this afterwards.
void ParkingPhoneViewController::editPhoto()
{
    if (!m_editBtn)
        return;
    if (!m_editBtn->isSelected()) {
        if (m_cancelBtn) {
            m_cancelBtn->show();
            m_cancelBtn->setEnabled(false);
        }
    } else {
        if (m_cancelBtn)
            m_cancelBtn->hide();
        // Cleared before the rebuild, so isEditing() is already false when refreshBtn() calls the
        // opener.
        m_editBtn->setSelected(false);
        refreshBtn();
        return;
    }
    m_editBtn->setSelected(true);
}

void ParkingPhoneViewController::cancelAction()
{
    QList<int> selected;
    for (Button *b : photoButtons())
        if (b->isSelected())
            selected.append(b->tag());
    // Highest index first, so the remaining indexes stay right. With 1 and 3 marked, removing 1
    // first would move photo 3 to index 2 and the wrong one would go. The range check covers a
    // list shortened by its other holder.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it)
        if (*it >= 0 && *it < m_photoArray->size())
            m_photoArray->removeAt(*it);
    if (isEditing())
        editPhoto();
    else
        refreshBtn();
}

void ParkingPhoneViewController::takePhoto()
{
    // Leaving edit mode rebuilds the grid, so marks are dropped before the camera opens.
    if (isEditing())
        editPhoto();
    MediaPicker &picker = MediaPicker::instance();
    if (!picker.isSourceAvailable(MediaPicker::Source::Camera)) {
        Toast::showText(u"当前设备不支持"_s, view(), 2000);
        return;
    }
    // The screen may be gone when the picker answers; the callback checks this pointer before
    // touching any member.
    QPointer<ParkingPhoneViewController> self(this);
    picker.pickImage(MediaPicker::Source::Camera, view()->window(),
                     [self](const MediaPicker::Picked &picked, bool cancelled) {
                         if (!self || cancelled)
                             return;
                         const QImage stored = picked.stored.isNull() ? picked.image : picked.stored;
                         const QImage photo = scaleImagePhontOrientation(stored, picked.metadataOrientation);
                         if (photo.isNull())
                             return;
                         self->m_photoArray->append(photo);
                         self->refreshBtn();
                     });
}
