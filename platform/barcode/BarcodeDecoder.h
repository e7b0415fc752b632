#pragma once

#include <QFlags>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class CameraBackend;

// Reads barcodes and QR codes from pictures (ZXing-cpp).
namespace BarcodeDecoder {
enum Format {
    QRCode = 0x1,
    EAN13 = 0x2,
    EAN8 = 0x4,
    Code128 = 0x8,
    AllFormats = QRCode | EAN13 | EAN8 | Code128,
};
Q_DECLARE_FLAGS(Formats, Format)

struct Code
{
    QString text;
    Format format = QRCode;
};

// Every code of the wanted formats found in the picture, in the order found.
QList<Code> decode(const QImage &image, Formats formats = AllFormats);
} // namespace BarcodeDecoder
Q_DECLARE_OPERATORS_FOR_FLAGS(BarcodeDecoder::Formats)

// Reads one code through the default camera: frames are decoded until a code is found; then
// codeRead is sent once and the camera stops. With a preview parent, the first start() puts the
// camera's preview in it (filling its area, cropped), to be placed by the caller.
class CameraCodeReader : public QObject
{
    Q_OBJECT
public:
    explicit CameraCodeReader(QWidget *previewParent = nullptr, QObject *parent = nullptr);
    ~CameraCodeReader() override;

    // False also when the multimedia plugin cannot be loaded.
    static bool isCameraAvailable();
    // False when the machine has no camera.
    bool start(BarcodeDecoder::Formats formats = BarcodeDecoder::AllFormats);
    void stop();
    bool isRunning() const;
    // The preview made by start(); nullptr before, without a preview parent or without a camera.
    QWidget *preview() const;

    bool hasTorch() const;
    void setTorch(bool on);

    // One frame's decode step (also used by tests with pictures).
    bool offerImage(const QImage &image);

signals:
    void codeRead(const QString &text, BarcodeDecoder::Format format);

private:
    QPointer<QWidget> m_previewParent;
    std::unique_ptr<CameraBackend> m_camera;
    BarcodeDecoder::Formats m_formats = BarcodeDecoder::AllFormats;
    bool m_done = false;
};
