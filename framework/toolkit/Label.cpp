/*
 * Draws and measures text through one path: shownText applies the length limit, layoutText breaks
 * and elides the lines, and laidOut caches the result. Painting and measuring keep separate
 * caches, since painting may use a shrunken font and another width. Setters that alter the text or
 * line rule go through textChanged, which drops both caches and tells the parent layout; those
 * that alter colours, alignment or the shadow just repaint. paintEvent, drawnFont and
 * showsWholeText read the same paint layout, so they agree on what is on display.
 */
#include "Label.h"
#include "FontFitting.h"

#include <QFontInfo>
#include <cmath>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextLayout>
#include <cfloat>

namespace {
struct LaidOut
{
    QStringList lines;
    QSizeF size;
};

// Lines of `text` within `width` (no limit when width <= 0), at most `maxLines` (0 = all); the last
// kept line is elided when text is left over, unless `clip` (then it is kept whole, to be cut).
LaidOut layoutText(const QString &text, const QFont &font, qreal width, int maxLines, bool clip)
{
    LaidOut out;
    if (text.isEmpty())
        return out;
    const QFontMetricsF fm(font);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    bool truncated = false;
    for (const QString &para : paragraphs) {
        // Another paragraph remains although the limit is reached; the flag makes the last kept
        // line end in "…".
        if (maxLines > 0 && out.lines.size() >= maxLines) {
            truncated = true;
            break;
        }
        // Without wrapping the paragraph is taken whole, whatever its width; the elision after the
        // loop shortens it when there is a width and clipping is off.
        if (width <= 0 || maxLines == 1) {
            out.lines.append(para);
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // The line past the limit is created just to learn that text is left over, and is not
            // kept.
            if (maxLines > 0 && out.lines.size() >= maxLines) {
                truncated = true;
                break;
            }
            out.lines.append(para.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    if (!out.lines.isEmpty() && width > 0 && !clip) {
        QString &last = out.lines.last();
        // A wrapped line already fits the width, so elidedText alone would leave it unchanged.
        // Adding the "…" first marks the cut, and elidedText then shortens the line if the mark
        // made it too wide.
        if (truncated)
            last += QStringLiteral("…");
        last = fm.elidedText(last, Qt::ElideRight, width);
    }
    qreal w = 0;
    for (QString &l : out.lines) {
        // A line broken at a word keeps the space after it, which would widen the measured size
        // and shift centred or right-aligned text.
        if (l.endsWith(QLatin1Char(' ')) && out.lines.size() > 1)
            l = l.trimmed();
        w = qMax(w, fm.horizontalAdvance(l));
    }
    out.size = QSizeF(w, out.lines.size() * fm.lineSpacing());
    return out;
}
} // namespace

// One cached result. width, font, lines and clip are the key that laidOut compares; drawn,
// textLines and size are what it computed. The text is not part of the key, so each change of it
// has to reset the caches. The initial width of -1 is overwritten before a layout is stored.
struct Label::Layout
{
    qreal width = -1;
    QFont font;
    int lines = 0;
    bool clip = false;
    QFont drawn;
    QStringList textLines;
    QSizeF size;
};

QString Label::cutText(const QString &text, int maxLength)
{
    if (maxLength < 1 || text.size() <= maxLength)
        return text;
    // One place goes to the "…": eight characters with a maxLength of 5 keep four and the mark.
    qsizetype keep = maxLength - 1;
    // The cut would fall between the two halves of a surrogate pair, so the whole pair is dropped
    // and the result is one shorter.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QStringLiteral("…");
}

QString Label::shownText() const
{
    return m_lines == 1 ? cutText(m_text, maxOneLineLength) : m_text;
}

void Label::textChanged()
{
    m_paintLayout.reset();
    m_measureLayout.reset();
    // The size hint depends on the text and line rule, so a layout holding the label has to ask
    // for it again.
    updateGeometry();
    update();
}

// Returns the cached layout while its key still matches, otherwise builds and stores a new one.
// The reference points into the cache: it lasts until the next rebuild or reset of that cache, so
// callers use it at once and don't keep it.
const Label::Layout &Label::laidOut(qreal width, bool drawn) const
{
    std::shared_ptr<Layout> &cache = drawn ? m_paintLayout : m_measureLayout;
    if (cache && cache->width == width && cache->font == font() && cache->lines == m_lines && cache->clip == m_clipsAtEnd)
        return *cache;
    auto layout = std::make_shared<Layout>();
    layout->width = width;
    layout->font = font();
    layout->lines = m_lines;
    layout->clip = m_clipsAtEnd;
    const QString text = shownText();
    QFont f = font();
    // Shrinking applies to drawing alone. Measuring stays with the label's own font, so the size
    // hint asks for the room the full-size text needs.
    if (drawn && m_adjustsFontSize && m_lines == 1)
        f = fontFittingWidth(f, text, width, minimumFontPixelSize);
    layout->drawn = f;
    LaidOut out = layoutText(text, f, width, m_lines, m_clipsAtEnd);
    layout->textLines = std::move(out.lines);
    layout->size = out.size;
    cache = std::move(layout);
    return *cache;
}

Label::Label(QWidget *parent)
    : QWidget(parent)
{
    // Clicks on the text go to the widget beneath, such as a row or button holding the label.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

Label::Label(const QString &text, QWidget *parent)
    : Label(parent)
{
    m_text = text;
}

void Label::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    textChanged();
}

void Label::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void Label::setTextAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped, because paintEvent adds its own vertical centring.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void Label::setNumberOfLines(int lines)
{
    m_lines = qMax(0, lines);
    textChanged();
}

void Label::setShadowColor(const QColor &color)
{
    m_shadowColor = color;
    update();
}

void Label::setShadowOffset(const QPointF &offset)
{
    m_shadowOffset = offset;
    update();
}

void Label::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void Label::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

QSizeF Label::textSize(const QSizeF &box) const
{
    if (m_text.isEmpty())
        return QSizeF(0, 0);
    const Layout &l = laidOut(box.width(), false);
    // The height is capped by the box when it has one: three lines of 20 in a box 50 high report
    // 50, and a box height of 0 or less leaves 60.
    return QSizeF(l.size.width(), qMin(l.size.height(), box.height() > 0 ? box.height() : l.size.height()));
}

QSize Label::sizeThatFits(const QSize &size) const
{
    // A side of 0 or less means no limit, so the invalid QSize() passed by sizeHint and sizeToFit
    // measures the text without wrapping.
    const QSizeF s = textSize(QSizeF(size.width() > 0 ? size.width() : 0, size.height() > 0 ? size.height() : FLT_MAX));
    // Rounded up, since a label 40 wide would elide a text that needs 40.2.
    return QSize(qCeil(s.width()), qCeil(s.height()));
}

void Label::sizeToFit()
{
    resize(sizeThatFits(QSize()));
}

QSize Label::sizeHint() const
{
    return sizeThatFits(QSize());
}

void Label::setClipsAtEnd(bool clips)
{
    m_clipsAtEnd = clips;
    textChanged();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    m_adjustsFontSize = adjusts;
    // The measuring layout ignores this setting and can stay.
    m_paintLayout.reset();
    update();
}

QFont Label::drawnFont() const
{
    return laidOut(contentsRect().width(), true).drawn;
}

bool Label::showsWholeText() const
{
    if (m_text.isEmpty())
        return true;
    const QRectF area(contentsRect());
    const Layout &l = laidOut(area.width(), true);
    // Wrapping swallows line breaks and trims spaces, so both texts are compared without white
    // space. An elided or shortened text still differs, by its missing letters or its "…".
    auto letters = [](QString t) {
        t.remove(QRegularExpression(QStringLiteral("\\s")));
        return t;
    };
    if (letters(l.textLines.join(QString())) != letters(m_text))
        return false;
    const QFontMetricsF fm(l.drawn);
    for (const QString &line : l.textLines) {
        // A clipped line keeps all its letters and passes the comparison above, so its width is
        // checked too, with half a pixel allowed for rounding.
        if (fm.horizontalAdvance(line) > area.width() + 0.5)
            return false; // cut at the end
    }
    // A single line is judged by the font's pixel size instead of the larger line spacing, so a
    // label slightly lower than the spacing still counts as showing its text.
    if (l.textLines.size() == 1)
        return QFontInfo(l.drawn).pixelSize() <= area.height() + 1; // the glyphs' em box fits
    return l.textLines.size() * fm.lineSpacing() <= area.height() + 1;
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_background.alpha() > 0) {
        // The corner radius a view's layer was given (Fenwold::View::setCornerRadius).
        const qreal radius = property("cornerRadius").toDouble();
        if (radius > 0) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), radius, radius);
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(path, m_background);
            p.restore();
        } else {
            p.fillRect(rect(), m_background);
        }
    }
    if (m_text.isEmpty())
        return;
    const QRectF area(contentsRect());
    const Layout &l = laidOut(area.width(), true);
    p.setFont(l.drawn);
    const QFontMetricsF fm(l.drawn);
    // Only the lines that fit in the height, block centred vertically.
    const int fitting = qMax(1, int(area.height() / fm.lineSpacing()));
    const int count = qMin(int(l.textLines.size()), fitting);
    // Three lines with a spacing of 20 in a height of 50 leave room for two, which start 5 below
    // the top. At least one line is drawn even in a lower label; y then starts above the area and
    // the line stays centred.
    qreal y = area.top() + (area.height() - count * fm.lineSpacing()) / 2;
    const QColor color = m_highlighted && m_highlightedColor.isValid() ? m_highlightedColor : m_textColor;
    for (int i = 0; i < count; ++i) {
        // A line wider than the label (kept whole when clipping) starts at the left and is cut.
        const bool over = fm.horizontalAdvance(l.textLines.at(i)) > area.width();
        const int flags = int(over ? Qt::AlignLeft : m_alignment) | Qt::AlignVCenter | Qt::TextSingleLine;
        const QRectF lineRect(area.left(), y, area.width(), fm.lineSpacing());
        // Drawn before the text, so that the text lies over its shadow.
        if (m_shadowColor.isValid() && m_shadowColor.alpha() > 0 && !m_shadowOffset.isNull()) {
            p.setPen(m_shadowColor);
            p.drawText(lineRect.translated(m_shadowOffset), flags, l.textLines.at(i));
        }
        p.setPen(color);
        p.drawText(lineRect, flags, l.textLines.at(i));
        y += fm.lineSpacing();
    }
}

void Label::changeEvent(QEvent *event)
{
    // laidOut would notice the new font by its key; the call is needed for the new size hint and
    // the repaint.
    if (event->type() == QEvent::FontChange)
        textChanged();
    QWidget::changeEvent(event);
}
