/*
 * Lays out a short text, swaps known "[key]" faces for pictures and turns URLs and phone numbers
 * into tappable links. A new text, font or colour runs makeFrame, which derives the shown text,
 * the face marks and the link ranges and resizes the view, and then redraw, which rebuilds the
 * picture and button children from them. Marks and ranges are offsets into m_text, so the three
 * must be refreshed together. The glyphs are drawn in paintEvent from a fresh layout of the same
 * width, which keeps them aligned with the children. A tap runs from a tap area through its
 * LinkButton to the delegate.
 */
#include "WeiboTextView.h"

#include "FenwoldImage.h"
#include "ImageView.h"
#include "PropertyList.h"
#include "ScrollDragHandOff.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QtMath>
#include <utility>

namespace {

// The two lists run in parallel: keys[i] belongs to fileNames[i].
struct FaceTable
{
    QStringList keys;
    QStringList fileNames;
};

const FaceTable &faceTable()
{
    // Parsed on the first call and then kept. A value that is no list leaves both lists empty; a
    // field missing from an entry adds an empty string, which keeps the lists equally long.
    static const FaceTable table = [] {
        FaceTable t;
        const PropertyList::ReadResult read = PropertyList::readFile(QStringLiteral(":/emoji_des.plist"));
        for (const QVariant &entry : read.value.toList()) {
            const QVariantMap face = entry.toMap();
            t.keys.append(face.value(QStringLiteral("key")).toString());
            t.fileNames.append(face.value(QStringLiteral("fileName")).toString());
        }
        return t;
    }();
    return table;
}

// A scheme is required, so a bare host name stays plain text.
const QString kUrlPattern = QStringLiteral(
    "(http[s]{0,1}|ftp)://[a-zA-Z0-9\\.\\-]+\\.([a-zA-Z]{2,4})(:\\d+)?(/[a-zA-Z0-9\\.\\-~!@#$%^&amp;*+?:_/=<>]*)?");
const QString kMobilePattern = QStringLiteral("[1][3-8]\\d{9}");
// Eleven plain digits fit here too: 13800000000 matches as a mobile number and again as 1380 plus
// 0000000, and each match adds its own range.
const QString kPhonePattern = QStringLiteral("\\(?\\d{3,4}[-\\)]?\\d{7,8}");

constexpr qreal kLineSpacing = 8;
constexpr qreal kFaceSize = 20;

// One tap area of a LinkButton: a touch anywhere on it acts for the whole link.
class LinkTapButton : public Button
{
public:
    LinkTapButton(LinkButton *owner, QWidget *parent)
        : Button(parent)
        , m_owner(owner)
    {
    }

protected:
    // The base handler is not called: the pressed look comes from the owner, which sets it on the
    // areas of the other lines too.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_touching = true;
        m_pressGlobal = event->globalPosition();
        if (m_owner)
            m_owner->activateHighilitButtons();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // A press that turns into a drag scrolls the list around the text: the link is let go.
        if (m_touching && ScrollDragHandOff::handOff(this, m_pressGlobal, event->globalPosition())) {
            // With the flag cleared, the later release is ignored, so a scroll does not end in a
            // tap.
            m_touching = false;
            if (m_owner)
                m_owner->activateNormalButtons();
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !std::exchange(m_touching, false) || !m_owner)
            return;
        // Just this area's own rectangle counts: a press let go over another line of the same link
        // ends without a tap.
        if (rect().contains(event->position().toPoint()))
            m_owner->actionTaped();
        else
            m_owner->activateNormalButtons();
    }
    void paintEvent(QPaintEvent *event) override
    {
        // Filled before the base class paints, so that the title lands on top of the colour.
        if (isDown()) {
            QPainter painter(this);
            painter.fillRect(rect(), WeiboTextView::linkColor);
        }
        Button::paintEvent(event);
    }

private:
    // Guarded, because the tap area is a child of the view and not of its LinkButton: the two are
    // deleted separately.
    QPointer<LinkButton> m_owner;
    bool m_touching = false;
    QPointF m_pressGlobal;
};

} // namespace

LinkButton::LinkButton(QObject *parent)
    : QObject(parent)
{
}

QList<Button *> LinkButton::buttonArray() const
{
    QList<Button *> buttons;
    for (const QPointer<Button> &b : m_buttons) {
        if (b)
            buttons.append(b);
    }
    return buttons;
}

Button *LinkButton::addLinkdButton(QWidget *view, const QRectF &frame, const QString &title, const QFont &font)
{
    auto *button = new LinkTapButton(this, view);
    // A frame at (10, 20) of 50 x 18 becomes (6, 16) of 58 x 26; fractions are rounded outwards.
    button->setGeometry(frame.adjusted(-4, -4, 4, 4).toAlignedRect());
    button->setTitle(title, Button::Highlighted);
    button->setTitleColor(Qt::white, Button::Highlighted);
    button->setTitleFont(font);
    button->show();
    m_buttons.append(button);
    return button;
}

void LinkButton::actionTaped()
{
    // The delegate may set a new text from inside clickLink. redraw then discards the buttons with
    // deleteLater, so this object still exists for the call that follows.
    if (LinkButtonDelegate *d = m_delegate.get())
        d->clickLink(m_link);
    activateNormalButtons();
}

void LinkButton::activateNormalButtons()
{
    for (Button *b : buttonArray())
        b->setDown(false);
}

void LinkButton::activateHighilitButtons()
{
    for (Button *b : buttonArray())
        b->setDown(true);
}

QStringList WeiboTextView::emojiKeyArray()
{
    return faceTable().keys;
}

QStringList WeiboTextView::emojiFileNames()
{
    return faceTable().fileNames;
}

WeiboTextView::WeiboTextView(const QRectF &frame, QWidget *parent)
    : QWidget(parent)
    , m_width(frame.width())
{
    setGeometry(frame.toAlignedRect());
    setAttribute(Qt::WA_TranslucentBackground);
    m_font.setPixelSize(16);
    const FaceTable &table = faceTable();
    // If a key is repeated, the later entry wins.
    for (int i = 0; i < table.keys.size(); ++i)
        m_expressionDictionary.insert(table.keys.at(i), table.fileNames.at(i));
}

WeiboTextView::~WeiboTextView() = default;

void WeiboTextView::setText(const QString &text)
{
    // m_hasText lets the first call through even for an empty text, which would otherwise equal
    // the initial m_givenText and leave the view at its creation size.
    if (m_hasText && text == m_givenText)
        return;
    m_givenText = text;
    m_hasText = true;
    makeFrame();
    redraw();
}

void WeiboTextView::setDelegate(LinkButtonDelegate *delegate)
{
    m_delegate = delegate;
    for (LinkButton *button : std::as_const(m_linkButtonDictionary))
        button->setDelegate(delegate);
}

void WeiboTextView::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    makeFrame();
    redraw();
}

void WeiboTextView::setTextColor(const QColor &color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    makeFrame();
    redraw();
}

QString WeiboTextView::filterExpressionString(const QString &text, QList<ExpressionMark> *marks) const
{
    // Each match takes the shortest run of plain text up to a bracketed group or the end. If "ok"
    // is a known key, "Hi [ok]!" gives "Hi ", a mark at location 3 with the placeholder, then "!",
    // which moves from index 7 to 6. A group with an unknown key is kept, brackets included.
    static const QRegularExpression faces(QStringLiteral("(.*?)(\\[[^\\]]+\\]|\\Z)"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    QString result;
    QRegularExpressionMatchIterator it = faces.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += match.captured(1);
        const QString group = match.captured(2);
        if (group.isEmpty())
            continue;
        const QString key = group.mid(1, group.size() - 2);
        if (m_expressionDictionary.contains(key)) {
            // Recorded before the placeholder is appended, so the location is that of its first
            // character. The 3 is the placeholder's length and must change with it.
            if (marks)
                marks->append(ExpressionMark{int(result.size()), 3, key});
            result += placeholder;
        } else {
            result += group;
        }
    }
    return result;
}

std::unique_ptr<QTextLayout> WeiboTextView::buildLayout(qreal width) const
{
    QString shown = m_text;
    // One character replaces one character, so offsets into m_text hold in the layout too.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(shown, m_font);
    QTextOption option(Qt::AlignLeft);
    // Lines may break inside a link or a placeholder; buildLinkButtons and buildIcons deal with
    // such splits.
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout->setTextOption(option);

    QList<QTextLayout::FormatRange> formats;
    QTextLayout::FormatRange all;
    all.start = 0;
    all.length = int(m_text.size());
    all.format.setForeground(m_textColor);
    formats.append(all);
    for (const LinkRange &r : m_linkRangeArray) {
        QTextLayout::FormatRange link;
        link.start = r.location;
        link.length = r.length;
        link.format.setForeground(linkColor);
        formats.append(link);
    }
    // Appended last so that transparent overrides the text colour: the placeholder keeps its width
    // but leaves the spot free for the picture.
    for (const ExpressionMark &m : m_iconRangeArray) {
        QTextLayout::FormatRange clear;
        clear.start = m.location;
        clear.length = m.length;
        clear.format.setForeground(QColor(Qt::transparent));
        formats.append(clear);
    }
    layout->setFormats(formats);

    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + kLineSpacing;
    }
    layout->endLayout();
    return layout;
}

void WeiboTextView::addStyleToString(const QString &pattern)
{
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator it = expression.globalMatch(m_text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength() > 0)
            m_linkRangeArray.append(LinkRange{int(match.capturedStart()), int(match.capturedLength())});
    }
}

void WeiboTextView::makeFrame()
{
    // All derived state must be complete before the resize at the end: on a visible view that can
    // run resizeEvent and redraw at once, and they read it.
    ++m_layoutCount;
    m_iconRangeArray.clear();
    m_text = filterExpressionString(m_givenText, &m_iconRangeArray);
    m_linkRangeArray.clear();
    addStyleToString(kUrlPattern);
    addStyleToString(kMobilePattern);
    addStyleToString(kPhonePattern);

    qreal natural = 0;
    if (!m_text.isEmpty()) {
        // So wide that in practice only the text's own line breaks count. A natural width of 120
        // under a limit of 200 makes the view 120 wide; 500 makes it 200 and wraps.
        const auto single = buildLayout(1e6);
        for (int i = 0; i < single->lineCount(); ++i)
            natural = qMax(natural, single->lineAt(i).naturalTextWidth());
    }
    const qreal w = qMin(natural, m_width);
    qreal h = 0;
    if (!m_text.isEmpty()) {
        // The extra 0.01 keeps rounding from wrapping a line that fits exactly.
        const auto wrapped = buildLayout(w + 0.01);
        const int n = wrapped->lineCount();
        if (n > 0) {
            const QTextLine last = wrapped->lineAt(n - 1);
            // Measured to the bottom of the last line, which leaves out the spacing buildLayout
            // adds after it.
            h = last.y() + last.height();
        }
    }
    // An empty text ends up 0 wide and 2 high.
    resize(qCeil(w), qCeil(h + 2));
}

QList<WeiboTextView::Line> WeiboTextView::linesOf(const QTextLayout &layout) const
{
    QList<Line> lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // The baseline is in view coordinates: a line at y 28 with an ascent of 15 has it at 43.
        lines.append(Line{line.textStart(), line.textLength(), line.x(), line.y() + line.ascent(),
                          line.ascent(), line.descent()});
    }
    return lines;
}

void WeiboTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Rebuilds the children without calling makeFrame, which would resize again from within a
    // resize.
    redraw();
}

void WeiboTextView::redraw()
{
    // Copied, because taking children away changes the list during the loop. The setters call
    // redraw themselves, as makeFrame's resize raises no event when the size stays the same.
    const QList<QObject *> old = children();
    for (QObject *child : old) {
        if (qobject_cast<ImageView *>(child) || qobject_cast<Button *>(child)) {
            // Hidden at once, since deleteLater leaves the widget alive until control is back in
            // the event loop.
            static_cast<QWidget *>(child)->hide();
            child->setParent(nullptr);
            child->deleteLater();
        }
    }
    // A LinkButton is a plain QObject and no Button, so the loop above passes it by.
    for (LinkButton *button : std::as_const(m_linkButtonDictionary))
        button->deleteLater();
    m_linkButtonDictionary.clear();
    if (m_text.isEmpty()) {
        update();
        return;
    }
    const auto layout = buildLayout(width() + 0.01);
    const QList<Line> lines = linesOf(*layout);
    buildIcons(*layout, lines);
    buildLinkButtons(*layout, lines);
    update();
}

namespace {

int lineIndexOf(const QList<int> &starts, const QList<int> &lengths, int location)
{
    for (int i = 0; i < starts.size(); ++i) {
        if (location >= starts.at(i) && location < starts.at(i) + lengths.at(i))
            return i;
    }
    return -1;
}

} // namespace

void WeiboTextView::buildIcons(const QTextLayout &layout, const QList<Line> &lines)
{
    QList<int> starts, lengths;
    for (const Line &l : lines) {
        starts.append(l.start);
        lengths.append(l.length);
    }
    for (const ExpressionMark &mark : m_iconRangeArray) {
        const int li = lineIndexOf(starts, lengths, mark.location);
        if (li < 0)
            continue;
        const QTextLine line = layout.lineAt(li);
        const Line &l = lines.at(li);
        const qreal x0 = line.cursorToX(mark.location) - line.x();
        const int lineEnd = l.start + l.length;
        qreal x = l.x + x0;
        qreal baseline = l.baseline;
        qreal descent = l.descent;
        if (mark.location + mark.length <= lineEnd) {
            const qreal x1 = line.cursorToX(mark.location + mark.length) - line.x();
            // Centres the picture on the placeholder: from x0 = 40 to x1 = 64 on a line at x 0, it
            // starts at 40 + 12 - 10 = 42.
            x = l.x + x0 + (x1 - x0) / 2 - kFaceSize / 2;
        } else {
            // The placeholder is split by a line break. If less than a picture's width is left on
            // this line, the picture moves to the start of the next one; otherwise it stays at x0.
            const qreal w = line.cursorToX(lineEnd) - line.x() - x0;
            if (w < kFaceSize && li + 1 < lines.size()) {
                const Line &next = lines.at(li + 1);
                x = next.x;
                baseline = next.baseline;
                descent = next.descent;
            }
        }
        auto *image = new ImageView(this);
        // A baseline of 43 and a descent of 4 put the picture's top at 25 and its bottom at 45.
        image->setGeometry(QRectF(x, baseline - 14 - descent, kFaceSize, kFaceSize).toAlignedRect());
        image->setImage(Fenwold::Image::pixmapNamed(m_expressionDictionary.value(mark.tag)));
        image->show();
    }
}

void WeiboTextView::buildLinkButtons(const QTextLayout &layout, const QList<Line> &lines)
{
    QList<int> starts, lengths;
    for (const Line &l : lines) {
        starts.append(l.start);
        lengths.append(l.length);
    }
    for (int i = 0; i < m_linkRangeArray.size(); ++i) {
        const LinkRange r = m_linkRangeArray.at(i);
        int li = lineIndexOf(starts, lengths, r.location);
        if (li < 0)
            continue;
        auto *button = new LinkButton(this);
        button->setDelegate(m_delegate.get());
        button->setLink(m_text.mid(r.location, r.length));
        button->setFont(m_font);
        // The key is the index in m_linkRangeArray, so a skipped range leaves a gap. String keys
        // sort as text, "10" before "2".
        m_linkButtonDictionary.insert(QString::number(i), button);

        // A link at 5 with length 20 over lines of 10 characters gets three areas: 5 to 10, 10 to
        // 20 and 20 to 25. The last line is the one whose end reaches the link's end.
        const int end = r.location + r.length;
        int from = r.location;
        for (; li < lines.size(); ++li) {
            const QTextLine line = layout.lineAt(li);
            const Line &l = lines.at(li);
            const int lineEnd = l.start + l.length;
            const int to = qMin(end, lineEnd);
            const qreal x0 = line.cursorToX(from) - line.x();
            const qreal x1 = line.cursorToX(to) - line.x();
            button->addLinkdButton(this, QRectF(l.x + x0, l.baseline - l.ascent, x1 - x0, l.ascent + l.descent),
                                   m_text.mid(from, to - from), m_font);
            if (end <= lineEnd)
                break;
            from = lineEnd;
        }
    }
}

void WeiboTextView::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    // Must use the same width as redraw; a different one could break lines elsewhere and part the
    // glyphs from their pictures and tap areas.
    const auto layout = buildLayout(width() + 0.01);
    layout->draw(&painter, QPointF(0, 0));
}
