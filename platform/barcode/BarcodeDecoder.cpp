/*
 * Decodes ZXing barcodes from pictures, and runs camera frames through the same decoder until one
 * yields a code. start() makes the camera the first time one is available and reuses it
 * afterwards; its frame handler feeds offerImage(), which decodes, sets m_done, stops the camera
 * and emits codeRead. Only start() clears m_done, so after a hit offerImage() returns false until
 * the next start().
 */
#include "BarcodeDecoder.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "MediaBackend.h"
#include "MediaModule.h"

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
    // toZx() asks for four formats only, so what lands here is QRCode. A format added there needs
    // its own case, or it is reported as QRCode.
    default:
        return BarcodeDecoder::QRCode;
    }
}
} // namespace

QList<BarcodeDecoder::Code> BarcodeDecoder::decode(const QImage &image, Formats formats)
{
    QList<Code> codes;
    // An empty mask has to end here: ZXing takes an empty format set to mean any format.
    if (image.isNull() || !formats)
        return codes;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into gray, which must outlive the read. The row stride is passed
    // because QImage pads rows to four bytes: a picture 101 pixels wide has rows of 104 bytes.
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

CameraCodeReader::CameraCodeReader(QWidget *previewParent, QObject *parent)
    : QObject(parent), m_previewParent(previewParent)
{
}

CameraCodeReader::~CameraCodeReader()
{
    stop();
}

bool CameraCodeReader::isCameraAvailable()
{
    MediaBackend *media = MediaModule::backend();
    return media && media->hasCamera();
}

bool CameraCodeReader::start(BarcodeDecoder::Formats formats)
{
    if (!isCameraAvailable())
        return false;
    // The frame handler reads m_formats at each frame, so a reused camera follows the formats of
    // the latest start().
    m_formats = formats;
    m_done = false;
    if (!m_camera) {
        m_camera = MediaModule::backend()->createCamera(m_previewParent, MediaBackend::PreviewFit::Fill);
        // Every third frame is enough and keeps the preview smooth.
        m_camera->setFrameHandler([this](const QImage &frame) { offerImage(frame); }, 3);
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

QWidget *CameraCodeReader::preview() const
{
    return m_camera ? m_camera->preview() : nullptr;
}

bool CameraCodeReader::hasTorch() const
{
    return m_camera && m_camera->hasTorch();
}

void CameraCodeReader::setTorch(bool on)
{
    if (hasTorch())
        m_camera->setTorch(on);
}

bool CameraCodeReader::offerImage(const QImage &image)
{
    if (m_done)
        return false;
    const QList<BarcodeDecoder::Code> codes = BarcodeDecoder::decode(image, m_formats);
    if (codes.isEmpty())
        return false;
    m_done = true; // at most one code per start
    // Stopped before the signal, so a slot that calls start() again for the next code is not
    // stopped afterwards.
    stop();
    emit codeRead(codes.first().text, codes.first().format);
    return true;
}
