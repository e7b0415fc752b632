#include "FontFitting.h"

#include "Label.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineEdit>

#include <cmath>

QFont fontFittingWidth(const QFont &font, const QString &text, qreal width, int minimumPixelSize)
{
    QFont f = font;
    if (text.isEmpty() || width <= 0)
        return f;
    const qreal textWidth = QFontMetricsF(f).horizontalAdvance(text);
    if (textWidth <= width)
        return f;
    const qreal size = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    int fitted = qMax(minimumPixelSize, int(std::floor(size * width / textWidth)));
    f.setPixelSize(fitted);
    // Rounding in the metrics can leave it a hair too wide.
    while (fitted > minimumPixelSize && QFontMetricsF(f).horizontalAdvance(text) > width)
        f.setPixelSize(--fitted);
    return f;
}

TextFieldFontFitter::TextFieldFontFitter(QLineEdit *field)
    : QObject(field), m_field(field), m_fullFont(field->font())
{
    connect(field, &QLineEdit::textChanged, this, &TextFieldFontFitter::fit);
    field->installEventFilter(this);
    fit();
}

void TextFieldFontFitter::fit()
{
    if (!m_field)
        return;
    // QLineEdit keeps 2 pixels clear on each side of its text.
    const QMargins margins = m_field->textMargins();
    const qreal room = m_field->contentsRect().width() - margins.left() - margins.right() - 4;
    const QFont fitted = fontFittingWidth(m_fullFont, m_field->displayText(), room, Label::minimumFontPixelSize);
    if (fitted != m_field->font())
        m_field->setFont(fitted);
}

bool TextFieldFontFitter::eventFilter(QObject *watched, QEvent *event)
{
    // The side views take their room once the field has handled its new size.
    if (watched == m_field && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &TextFieldFontFitter::fit, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}
