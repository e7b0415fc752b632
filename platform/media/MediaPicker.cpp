#include "MediaPicker.h"

#include "ServiceSlot.h"

#include <QCamera>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QImageReader>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <memory>

VELMOR_SERVICE_INSTANCE(MediaPicker, DesktopMediaPicker)

bool DesktopMediaPicker::isSourceAvailable(Source source) const
{
    if (source == Source::PhotoLibrary)
        return true;
    return !QMediaDevices::videoInputs().isEmpty();
}

void DesktopMediaPicker::pickImage(Source source, QWidget *parent, Completion done)
{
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
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (done)
            done({image, image.isNull() ? QString() : path}, image.isNull());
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
    auto *preview = new QVideoWidget(dialog);
    layout->addWidget(preview, 1);
    auto *buttons = new QHBoxLayout;
    auto *shoot = new QPushButton(QStringLiteral("拍照"), dialog);
    auto *cancel = new QPushButton(QStringLiteral("取消"), dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(shoot);
    layout->addLayout(buttons);

    auto *session = new QMediaCaptureSession(dialog);
    auto *camera = new QCamera(QMediaDevices::defaultVideoInput(), dialog);
    auto *capture = new QImageCapture(dialog);
    session->setCamera(camera);
    session->setImageCapture(capture);
    session->setVideoOutput(preview);
    camera->start();

    auto answered = std::make_shared<bool>(false);
    connect(shoot, &QPushButton::clicked, capture, [capture]() { capture->capture(); });
    connect(capture, &QImageCapture::imageCaptured, dialog, [dialog, done, answered](int, const QImage &image) {
        *answered = true;
        dialog->close();
        if (done)
            done({image, QString()}, image.isNull());
    });
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(dialog, &QDialog::finished, dialog, [done, answered, camera](int) {
        camera->stop();
        if (!*answered && done) {
            *answered = true;
            done({}, true);
        }
    });
    dialog->resize(parent ? parent->size() : QSize(320, 568));
    dialog->open();
}
