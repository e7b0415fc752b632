#pragma once

#include "Label.h"

#include <QRect>
#include <QSizeF>
#include <QVariant>

// Label factories: the font size is an offset from 14 points (0 = 14, 2 = 16); the colour is a
// hexadecimal text (read by colorWithHexString) or a QColor, black for anything else. Each label
// has a clear background and a white text shadow at (0, 0.5).
namespace Fenwold::Label {

constexpr int baseFontSize = 14;

::Label *labelDefaultWithFrame(const QRect &frame);
::Label *labelDefaultWithFrameWithFont(const QRect &frame, int fontOffset);
::Label *labelDefaultWithFrameWithColor(const QRect &frame, const QVariant &color);
::Label *labelDefaultWithFrameWithFontWithColor(const QRect &frame, int fontOffset, const QVariant &color);
::Label *boldLabelDefaultWithFrame(const QRect &frame);
::Label *boldLabelDefaultWithFrameWithFont(const QRect &frame, int fontOffset);
::Label *boldLabelDefaultWithFrameWithColor(const QRect &frame, const QVariant &color);
::Label *boldLabelDefaultWithFrameWithFontWithColor(const QRect &frame, int fontOffset, const QVariant &color);
::Label *labelDefaultWithFrameWithFontWithColorIsBold(const QRect &frame, int fontOffset, const QVariant &color,
                                                      bool bold);

// The system font of 14 + offset points, bold when asked (shared with the text-field factories).
QFont defaultFont(int fontOffset, bool bold);
// The application font at `pixelSize` pixels (at least 1).
QFont pixelFont(int pixelSize, bool bold = false);
// A colour argument of the factories: hexadecimal text, a QColor, else black.
QColor colorArgument(const QVariant &color);

// The size of the label's text in its font, wrapped by words within the box; (0, 0) without text.
QSizeF textSize(const ::Label *label, const QSizeF &box);
// Makes the label as wide as its text on one line; x, y and height stay. Returns the new frame.
QRect frameFitToTextWidth(::Label *label);

} // namespace Fenwold::Label
