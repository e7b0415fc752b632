#pragma once

#include <QFlags>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;
class QVideoWidget;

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

// Reads one code through the default camera: frames go to a preview widget (or an own sink) and
// are decoded until a code is found; then codeRead is sent once and the camera stops.
class CameraCodeReader : public QObject
{
    Q_OBJECT
public:
    explicit CameraCodeReader(QVideoWidget *preview = nullptr, QObject *parent = nullptr);
    ~CameraCodeReader() override;

    static bool isCameraAvailable();
    // False when the machine has no camera.
    bool start(BarcodeDecoder::Formats formats = BarcodeDecoder::AllFormats);
    void stop();
    bool isRunning() const;

    bool hasTorch() const;
    void setTorch(bool on);

    // One frame's decode step (also used by tests with pictures).
    bool offerImage(const QImage &image);

signals:
    void codeRead(const QString &text, BarcodeDecoder::Format format);

private:
    void onFrame(const QVideoFrame &frame);

    QPointer<QVideoWidget> m_preview;
    QMediaCaptureSession *m_session = nullptr;
    QCamera *m_camera = nullptr;
    QVideoSink *m_ownSink = nullptr;
    BarcodeDecoder::Formats m_formats = BarcodeDecoder::AllFormats;
    bool m_done = false;
    int m_frameCount = 0;
};
