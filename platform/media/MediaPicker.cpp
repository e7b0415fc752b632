/*
 * Fetches one picture from the album or the camera and reports it through a completion callback.
 * An album picture is kept both as stored and as an upright copy drawn from its EXIF orientation,
 * while a camera picture arrives upright and serves as both. The dialogs are opened without
 * blocking and delete themselves on closing, so the answer comes after the pick call has returned;
 * a flag shared by each dialog's handlers keeps a cancel from following an answer.
 */
#include "MediaPicker.h"

#include "MediaBackend.h"
#include "MediaModule.h"
#include "ServiceSlot.h"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <memory>

VELMOR_SERVICE_INSTANCE(MediaPicker, DesktopMediaPicker)

namespace {

int exifOrientation(QImageIOHandler::Transformations t)
{
    switch (int(t)) {
    case QImageIOHandler::TransformationMirror: return 2;
    case QImageIOHandler::TransformationRotate180: return 3;
    case QImageIOHandler::TransformationFlip: return 4;
    case QImageIOHandler::TransformationFlipAndRotate90: return 5;
    case QImageIOHandler::TransformationRotate90: return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 7;
    case QImageIOHandler::TransformationRotate270: return 8;
    default: return 1;
    }
}

// Keeps a camera for as long as the window it shows in.
class CameraHolder : public QObject
{
public:
    using QObject::QObject;
    std::unique_ptr<CameraBackend> camera;
};

QImage applyOrientation(const QImage &stored, int orientation)
{
    const QTransform quarter = QTransform().rotate(90);
    switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    // The turn comes before the mirroring and the order matters: this way pixel (x, y) lands on
    // (y, x), as orientation 5 requires, while mirroring first would give orientation 7.
    case 5: return stored.transformed(quarter).mirrored(true, false);
    case 6: return stored.transformed(quarter);
    case 7: return stored.transformed(quarter).mirrored(false, true);
    case 8: return stored.transformed(QTransform().rotate(270));
    default: return stored;
    }
}
} // namespace

QSize MediaPicker::uprightSize(const QSize &stored, int orientation)
{
    // Orientations 5 to 8 include a quarter turn, which swaps the sides: 4000x3000 with 6 becomes
    // 3000x4000.
    return orientation >= 5 && orientation <= 8 ? stored.transposed() : stored;
}

QSizeF MediaPicker::sizeWithoutMetadata(const QSize &stored, int ownOrientation, qreal side)
{
    const qreal w = stored.width();
    const qreal h = stored.height();
    if (w <= 0 || h <= 0)
        return {};
    // The stored width gets the length `side`, on whichever axis it ends up: 4000x3000 with side
    // 800 gives 800x600 for orientation 1 and 600x800 for 6. Values outside 1 to 4, 0 included,
    // take the second form.
    if (ownOrientation >= 1 && ownOrientation <= 4)
        return QSizeF(side, h * side / w);
    return QSizeF(h / w * side, side);
}

// `size` describes the upright result and not the stored picture, and is rounded to whole pixels;
// the picture is stretched to it without keeping its proportions.
QImage MediaPicker::drawUpright(const QImage &stored, int orientation, const QSizeF &size)
{
    const QSize pixels = size.toSize();
    if (stored.isNull() || pixels.isEmpty())
        return {};
    const QImage upright = applyOrientation(stored, orientation);
    if (upright.size() == pixels)
        return upright;
    return upright.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

MediaPicker::Picked MediaPicker::albumPicture(const QString &path)
{
    QImageReader reader(path);
    // Reads the pixels as stored; with the reader's own transform on, drawUpright() would turn
    // them a second time.
    reader.setAutoTransform(false);
    Picked picked;
    picked.imageOrientation = exifOrientation(reader.transformation());
    picked.stored = reader.read();
    if (picked.stored.isNull())
        return {};
    picked.image = drawUpright(picked.stored, picked.imageOrientation,
                               uprightSize(picked.stored.size(), picked.imageOrientation));
    picked.filePath = path;
    return picked;
}

bool DesktopMediaPicker::isSourceAvailable(Source source) const
{
    if (source == Source::PhotoLibrary)
        return true;
    MediaBackend *media = MediaModule::backend();
    return media && media->hasCamera();
}

void DesktopMediaPicker::pickImage(Source source, QWidget *parent, Completion done)
{
    // A camera request without a camera falls through to the last branch, where the callback is
    // queued so that it does not run inside this call.
    if (source == Source::Camera && isSourceAvailable(Source::Camera))
        pickFromCamera(parent, std::move(done));
    else if (source == Source::PhotoLibrary)
        pickFromAlbum(parent, std::move(done));
    else
        QMetaObject::invokeMethod(this, [done]() { if (done) done({}, true); }, Qt::QueuedConnection);
}

void DesktopMediaPicker::pickFromAlbum(QWidget *parent, Completion done)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("选择照片"),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp *.gif)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    auto answered = std::make_shared<bool>(false);
    connect(dialog, &QFileDialog::fileSelected, dialog, [done, answered](const QString &path) {
        *answered = true;
        const Picked picked = albumPicture(path);
        if (done)
            done(picked, picked.image.isNull());
    });
    connect(dialog, &QDialog::finished, dialog, [done, answered](int) {
        if (!*answered && done) {
            *answered = true;
            done({}, true);
        }
    });
    dialog->open();
}

void DesktopMediaPicker::pickFromCamera(QWidget *parent, Completion done)
{
    auto *dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("拍照"));
    auto *layout = new QVBoxLayout(dialog);
    // Made before the preview, so that the camera goes before the preview it feeds.
    auto *holder = new CameraHolder(dialog);
    // pickImage() has checked for a backend and a camera before coming here.
    holder->camera = MediaModule::backend()->createCamera(dialog);
    CameraBackend *camera = holder->camera.get();
    layout->addWidget(camera->preview(), 1);
    auto *buttons = new QHBoxLayout;
    auto *shoot = new QPushButton(QStringLiteral("拍照"), dialog);
    auto *cancel = new QPushButton(QStringLiteral("取消"), dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(shoot);
    layout->addLayout(buttons);

    camera->start();

    auto answered = std::make_shared<bool>(false);
    connect(shoot, &QPushButton::clicked, dialog, [camera]() { camera->capture(); });
    // The flag must be set before close(): closing runs the finished handler at once, which would
    // otherwise report a cancel ahead of the picture.
    camera->setCaptureHandler([dialog, done, answered](const QImage &image) {
        *answered = true;
        dialog->close();
        // The capture arrives upright.
        Picked picked;
        picked.image = picked.stored = image;
        picked.metadataOrientation = image.isNull() ? 0 : 1;
        if (done)
            done(picked, image.isNull());
    });
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(dialog, &QDialog::finished, dialog, [done, answered, camera](int) {
        // Runs for a shot, a cancel and a closed window alike; the camera still exists, since the
        // dialog and its children are deleted later.
        camera->stop();
        if (!*answered && done) {
            *answered = true;
            done({}, true);
        }
    });
    dialog->resize(parent ? parent->size() : QSize(320, 568));
    dialog->open();
}
