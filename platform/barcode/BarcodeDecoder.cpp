#include "BarcodeDecoder.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace {
ZXing::BarcodeFormats toZx(BarcodeDecoder::Formats formats)
{
    ZXing::BarcodeFormats out;
    if (formats & BarcodeDecoder::QRCode)
        out |= ZXing::BarcodeFormat::QRCode;
    if (formats & BarcodeDecoder::EAN13)
        out |= ZXing::BarcodeFormat::EAN13;
    if (formats & BarcodeDecoder::EAN8)
        out |= ZXing::BarcodeFormat::EAN8;
    if (formats & BarcodeDecoder::Code128)
        out |= ZXing::BarcodeFormat::Code128;
    return out;
}

BarcodeDecoder::Format fromZx(ZXing::BarcodeFormat f)
{
    switch (f) {
    case ZXing::BarcodeFormat::EAN13:
        return BarcodeDecoder::EAN13;
    case ZXing::BarcodeFormat::EAN8:
        return BarcodeDecoder::EAN8;
    case ZXing::BarcodeFormat::Code128:
        return BarcodeDecoder::Code128;
    default:
        return BarcodeDecoder::QRCode;
    }
}
} // namespace

QList<BarcodeDecoder::Code> BarcodeDecoder::decode(const QImage &image, Formats formats)
{
    QList<Code> codes;
    if (image.isNull() || !formats)
        return codes;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(toZx(formats));
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    for (const ZXing::Result &r : ZXing::ReadBarcodes(view, hints)) {
        if (r.isValid())
            codes << Code{QString::fromStdString(r.text()), fromZx(r.format())};
    }
    return codes;
}

CameraCodeReader::CameraCodeReader(QVideoWidget *preview, QObject *parent)
    : QObject(parent), m_preview(preview)
{
}

CameraCodeReader::~CameraCodeReader()
{
    stop();
}

bool CameraCodeReader::isCameraAvailable()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

bool CameraCodeReader::start(BarcodeDecoder::Formats formats)
{
    if (!isCameraAvailable())
        return false;
    m_formats = formats;
    m_done = false;
    if (!m_session) {
        m_session = new QMediaCaptureSession(this);
        m_camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
        m_session->setCamera(m_camera);
        QVideoSink *sink = nullptr;
        if (m_preview) {
            m_session->setVideoOutput(m_preview);
            sink = m_preview->videoSink();
        } else {
            m_ownSink = new QVideoSink(this);
            m_session->setVideoSink(m_ownSink);
            sink = m_ownSink;
        }
        connect(sink, &QVideoSink::videoFrameChanged, this, &CameraCodeReader::onFrame);
    }
    m_camera->start();
    return true;
}

void CameraCodeReader::stop()
{
    if (m_camera)
        m_camera->stop();
}

bool CameraCodeReader::isRunning() const
{
    return m_camera && m_camera->isActive();
}

bool CameraCodeReader::hasTorch() const
{
    return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn);
}

void CameraCodeReader::setTorch(bool on)
{
    if (!hasTorch())
        return;
    m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    if (m_camera->isFlashModeSupported(on ? QCamera::FlashOn : QCamera::FlashOff))
        m_camera->setFlashMode(on ? QCamera::FlashOn : QCamera::FlashOff);
}

void CameraCodeReader::onFrame(const QVideoFrame &frame)
{
    // Every third frame is enough and keeps the preview smooth.
    if (m_done || (m_frameCount++ % 3) != 0)
        return;
    offerImage(frame.toImage());
}

bool CameraCodeReader::offerImage(const QImage &image)
{
    if (m_done)
        return false;
    const QList<BarcodeDecoder::Code> codes = BarcodeDecoder::decode(image, m_formats);
    if (codes.isEmpty())
        return false;
    m_done = true; // at most one code per start
    stop();
    emit codeRead(codes.first().text, codes.first().format);
    return true;
}
