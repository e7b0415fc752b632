#pragma once

// Pictures of codes drawn by ZXing's writer, for tests that link ZXing::ZXing.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1
#endif
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

namespace VelmorTest {

// A code as the camera might see it: rendered by the encoder, scaled, on a grey background.
inline QImage codeImage(ZXing::BarcodeFormat format, const QString &text, int width, int height)
{
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(format)
                                      .setMargin(10)
                                      .setEncoding(ZXing::CharacterSet::UTF8)
                                      .encode(text.toStdWString(), width, height);
    QImage code(bits.width(), bits.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            code.setPixel(x, y, bits.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    QImage frame(code.width() + 80, code.height() + 80, QImage::Format_RGB32);
    frame.fill(QColor(180, 180, 180));
    QPainter(&frame).drawImage(40, 40, code);
    return frame;
}

} // namespace VelmorTest
