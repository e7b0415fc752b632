/*
 * Builds labels that share one look and fits them to their text. The short factories only fill in
 * missing arguments and end in labelDefaultWithFrameWithFontWithColorIsBold, which takes its
 * colour from colorArgument and its font from defaultFont, so a change there reaches them all.
 * frameFitToTextWidth relies on textSize for the measuring. No state is kept between calls.
 */
#include "FenwoldLabel.h"

#include "FenwoldColor.h"
#include "FenwoldString.h"

#include <cfloat>
#include <cmath>

namespace Fenwold::Label {

QFont defaultFont(int fontOffset, bool bold)
{
    // An offset of 2 gives 16 pixels; an offset of -20 gives -6, which pixelFont raises to 1.
    return pixelFont(baseFontSize + fontOffset, bold);
}

QFont pixelFont(int pixelSize, bool bold)
{
    QFont font;
    // QFont does not accept a pixel size of zero or less, hence the lower bound.
    font.setPixelSize(qMax(1, pixelSize));
    font.setBold(bold);
    return font;
}

QColor colorArgument(const QVariant &color)
{
    // The stored type must match exactly. The factories without a colour pass an invalid QVariant,
    // which falls through to black.
    if (color.typeId() == QMetaType::QString)
        return Fenwold::Color::colorWithHexString(color.toString());
    if (color.typeId() == QMetaType::QColor)
        return color.value<QColor>();
    return Qt::black;
}

::Label *labelDefaultWithFrame(const QRect &frame)
{
    return labelDefaultWithFrameWithFontWithColorIsBold(frame, 0, QVariant(), false);
}

::Label *labelDefaultWithFrameWithFont(const QRect &frame, int fontOffset)
{
    return labelDefaultWithFrameWithFontWithColorIsBold(frame, fontOffset, QVariant(), false);
}

::Label *labelDefaultWithFrameWithColor(const QRect &frame, const QVariant &color)
{
    return labelDefaultWithFrameWithFontWithColorIsBold(frame, 0, color, false);
}

::Label *labelDefaultWithFrameWithFontWithColor(const QRect &frame, int fontOffset, const QVariant &color)
{
    return labelDefaultWithFrameWithFontWithColorIsBold(frame, fontOffset, color, false);
}

::Label *boldLabelDefaultWithFrame(const QRect &frame)
{
    return labelDefaultWithFrameWithFontWithColorIsBold(frame, 0, QVariant(), true);
}

::Label *boldLabelDefaultWithFrameWithFont(const QRect &frame, int fontOffset)
{
    return labelDefaultWithFrameWithFontWithColorIsBold(frame, fontOffset, QVariant(), true);
}

::Label *boldLabelDefaultWithFrameWithColor(const QRect &frame, const QVariant &color)
{
    return labelDefaultWithFrameWithFontWithColorIsBold(frame, 0, color, true);
}

::Label *boldLabelDefaultWithFrameWithFontWithColor(const QRect &frame, int fontOffset, const QVariant &color)
{
    return labelDefaultWithFrameWithFontWithColorIsBold(frame, fontOffset, color, true);
}

::Label *labelDefaultWithFrameWithFontWithColorIsBold(const QRect &frame, int fontOffset, const QVariant &color,
                                                      bool bold)
{
    // The label has no parent yet, so the caller must give it one or delete it.
    auto *label = new ::Label;
    label->setGeometry(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(colorArgument(color));
    label->setFont(defaultFont(fontOffset, bold));
    label->setShadowColor(Qt::white);
    label->setShadowOffset(QPointF(0, 0.5));
    return label;
}

QSizeF textSize(const ::Label *label, const QSizeF &box)
{
    if (!label || label->text().isEmpty())
        return QSizeF(0, 0);
    return Fenwold::String::boundingRectWithSize(label->text(), box, label->font());
}

QRect frameFitToTextWidth(::Label *label)
{
    if (!label)
        return {};
    // The practically unlimited width keeps words from wrapping. A label without text measures 0
    // and so ends up with width 0.
    const QSizeF size = textSize(label, QSizeF(FLT_MAX, label->height()));
    QRect frame = label->geometry();
    // Rounded up, as 41.2 cut down to 41 would be too narrow for the text.
    frame.setWidth(int(std::ceil(size.width())));
    label->setGeometry(frame);
    return frame;
}

} // namespace Fenwold::Label
