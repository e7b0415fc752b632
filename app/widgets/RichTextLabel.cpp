/*
 * Turns a small markup into styled, wrapped text with links that can be tapped. parse() reduces
 * the markup to plain text, a gapless list of styled runs over it and a list of links; relayout()
 * then builds the text layout from these, and painting and hit tests work on that layout.
 * Positions in runs and links count characters of the plain text, so the three are rebuilt
 * together. A press and release on one link goes through linkTapped() to the delegate and then to
 * followLink().
 */
#include "RichTextLabel.h"

#include "PhoneLink.h"
#include "SystemHandoff.h"

#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

// One pass, so decoded text is not decoded again: "&amp;lt;" becomes "&lt;". Whatever is no known
// entity stays as written.
QString decodeEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    static const QHash<QString, QString> named{
        {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},  {QStringLiteral("nbsp"), QString(QChar(0x00a0))}};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype semi = text.at(i) == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i + 1) : -1;
        if (semi < 0 || semi - i > 10) {
            out.append(text.at(i));
            continue;
        }
        const QString name = text.mid(i + 1, semi - i - 1);
        QString value;
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                         : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff)) {
                const char32_t c = code;
                value = QString::fromUcs4(&c, 1);
            }
        } else {
            value = named.value(name.toLower());
        }
        if (value.isEmpty()) {
            out.append(text.at(i));
            continue;
        }
        out.append(value);
        i = semi;
    }
    return out;
}

QHash<QString, QString> attributes(const QString &tag)
{
    static const QRegularExpression attr(QString::fromLatin1(
        "([A-Za-z_:][-\\w:.]*)\\s*=\\s*(?:'([^']*)'|\"([^\"]*)\"|([^\\s'\">]+))"));
    QHash<QString, QString> out;
    auto it = attr.globalMatch(tag);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString value = m.captured(2);
        // capturedStart() is -1 for a group that took no part, so an empty quoted value is still
        // found.
        if (m.capturedStart(3) >= 0)
            value = m.captured(3);
        else if (m.capturedStart(4) >= 0)
            value = m.captured(4);
        out.insert(m.captured(1).toLower(), decodeEntities(value));
    }
    return out;
}

bool isPhoneChar(QChar c)
{
    return (c.isDigit() && c.unicode() < 128) || c == QLatin1Char('+') || c == QLatin1Char('-')
        || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(' ');
}

// Characters that make a run of digits part of something other than a telephone number: an
// extension ("转", "*", "#"), a word, a decimal or a date.
bool bindsNumber(QChar c)
{
    // Letters count only within ASCII, so Chinese text right before a number, as in "电话12345678",
    // leaves it detectable.
    return (c.unicode() < 128 && c.isLetterOrNumber()) || QStringLiteral("*#转./．").contains(c);
}

// QTextLayout breaks lines at this character, not at "\n"; being one character as well, it leaves
// positions unchanged when plainText() swaps it back.
constexpr QChar lineBreak = QChar::LineSeparator;
} // namespace

RichTextLabel::RichTextLabel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Moves must arrive without a pressed button for the cursor to change over links.
    setMouseTracking(true);
}

RichTextLabel::~RichTextLabel() = default;

QString RichTextLabel::escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QColor RichTextLabel::colorFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const quint32 n = t.mid(1).toUInt(&ok, 16);
        if (!ok)
            return {};
        // A short digit is doubled by the factor 17: "#f80" gives 15 * 17 = 255, 8 * 17 = 136 and
        // 0. The length, "#" included, picks the form, and alpha comes last.
        auto nibble = [n](int shift) { return int((n >> shift) & 0xf) * 17; };
        auto byte = [n](int shift) { return int((n >> shift) & 0xff); };
        switch (t.size()) {
        case 4: return QColor(nibble(8), nibble(4), nibble(0));
        case 5: return QColor(nibble(12), nibble(8), nibble(4), nibble(0));
        case 7: return QColor(byte(16), byte(8), byte(0));
        case 9: return QColor(byte(24), byte(16), byte(8), byte(0));
        default: return {};
        }
    }
    static const QHash<QString, QColor> names{
        {QStringLiteral("black"), QColor(0, 0, 0)},
        {QStringLiteral("darkgray"), QColor::fromRgbF(1 / 3.0, 1 / 3.0, 1 / 3.0)},
        {QStringLiteral("lightgray"), QColor::fromRgbF(2 / 3.0, 2 / 3.0, 2 / 3.0)},
        {QStringLiteral("white"), QColor(255, 255, 255)},
        {QStringLiteral("gray"), QColor::fromRgbF(0.5, 0.5, 0.5)},
        {QStringLiteral("red"), QColor(255, 0, 0)},
        {QStringLiteral("green"), QColor(0, 255, 0)},
        {QStringLiteral("blue"), QColor(0, 0, 255)},
        {QStringLiteral("cyan"), QColor(0, 255, 255)},
        {QStringLiteral("yellow"), QColor(255, 255, 0)},
        {QStringLiteral("magenta"), QColor(255, 0, 255)},
        {QStringLiteral("orange"), QColor::fromRgbF(1, 0.5, 0)},
        {QStringLiteral("purple"), QColor::fromRgbF(0.5, 0, 0.5)},
        {QStringLiteral("brown"), QColor::fromRgbF(0.6, 0.4, 0.2)},
        {QStringLiteral("clear"), QColor(0, 0, 0, 0)}};
    return names.value(t.toLower());
}

void RichTextLabel::setText(const QString &markup)
{
    m_markup = markup;
    parse();
    relayout();
}

QString RichTextLabel::plainText() const
{
    QString out = m_plain;
    out.replace(lineBreak, QLatin1Char('\n'));
    return out;
}

// Walks the markup once with a stack of styles: an opening tag pushes a changed copy of the top, a
// closing tag pops, and text takes the top style. The bottom entry is the label's own look and is
// never popped.
void RichTextLabel::parse()
{
    struct Style
    {
        QString tag;
        std::optional<QColor> color;
        qreal size = 0;
        bool bold = false;
        int link = -1;
    };
    m_plain.clear();
    m_runs.clear();
    m_links.clear();
    // The pressed index pointed into the old links; a release after new text must not activate
    // another link.
    m_pressedLink = -1;
    QList<Style> stack{Style()};
    auto append = [this, &stack](const QString &text) {
        if (text.isEmpty())
            return;
        const Style &s = stack.last();
        // The run starts at the length m_plain has before the text is added, so this must come
        // before the append below. Runs thus follow one another without gaps.
        m_runs.append({int(m_plain.size()), int(text.size()), s.color, s.size, s.bold, s.link});
        if (s.link >= 0)
            m_links[s.link].text += text;
        m_plain += text;
    };
    const QString &m = m_markup;
    qsizetype i = 0;
    while (i < m.size()) {
        if (m.at(i) != QLatin1Char('<')) {
            qsizetype next = m.indexOf(QLatin1Char('<'), i);
            if (next < 0)
                next = m.size();
            // Decoded before the replacement, so "&#10;" breaks a line too; dropping "\r" makes
            // "\r\n" a single break.
            QString text = decodeEntities(m.mid(i, next - i));
            text.replace(QLatin1Char('\n'), lineBreak);
            text.remove(QLatin1Char('\r'));
            append(text);
            i = next;
            continue;
        }
        const qsizetype close = m.indexOf(QLatin1Char('>'), i + 1);
        if (close < 0) {
            append(decodeEntities(m.mid(i)));
            break;
        }
        const QString tag = m.mid(i + 1, close - i - 1).trimmed();
        i = close + 1;
        if (tag.startsWith(QLatin1Char('/'))) {
            const QString name = tag.mid(1).trimmed().toLower();
            // Closes the innermost open tag of that name together with those opened inside it: a
            // bold tag closed before the font tag within it ends both. A closing tag that matches
            // nothing is ignored.
            for (qsizetype k = stack.size() - 1; k > 0; --k) {
                if (stack.at(k).tag == name) {
                    stack.resize(k);
                    break;
                }
            }
            continue;
        }
        static const QRegularExpression nameEnd(QStringLiteral("[\\s/]"));
        const qsizetype end = tag.indexOf(nameEnd);
        const QString name = (end < 0 ? tag : tag.left(end)).toLower();
        const bool selfClosing = tag.endsWith(QLatin1Char('/'));
        if (name == QLatin1String("br")) {
            append(QString(lineBreak));
            continue;
        }
        if (selfClosing || (name != QLatin1String("b") && name != QLatin1String("font") && name != QLatin1String("a")))
            continue;
        Style s = stack.last();
        s.tag = name;
        if (name == QLatin1String("b")) {
            s.bold = true;
        } else if (name == QLatin1String("font")) {
            const auto attrs = attributes(tag.mid(end));
            const QColor color = colorFromText(attrs.value(QStringLiteral("color")));
            if (color.isValid())
                s.color = color;
            bool ok = false;
            const qreal size = attrs.value(QStringLiteral("size")).toDouble(&ok);
            if (ok && size > 0 && size < 1000)
                s.size = size;
        } else {
            const auto attrs = attributes(tag.mid(end));
            s.link = int(m_links.size());
            s.color.reset(); // links take the link colour unless a font inside them says otherwise
            m_links.append({attrs.value(QStringLiteral("href")).trimmed(), QString(), int(m_plain.size()), 0});
        }
        stack.append(s);
    }
    for (RichTextLink &link : m_links)
        link.length = int(link.text.size());
    if (m_detectPhones)
        detectPhoneNumbers();
}

// Makes `position` the start of a run, both halves keeping the style: a run of 0 to 10 split at 4
// gives 0 to 4 and 4 to 10. At a run's border nothing changes.
void RichTextLabel::splitRunAt(int position)
{
    for (qsizetype k = 0; k < m_runs.size(); ++k) {
        Run &r = m_runs[k];
        if (position > r.start && position < r.start + r.length) {
            Run tail = r;
            tail.start = position;
            tail.length = r.start + r.length - position;
            r.length = position - r.start;
            // `r` refers into the list and is invalid after the insertion, hence the immediate
            // return.
            m_runs.insert(k + 1, tail);
            return;
        }
    }
}

// Takes the longest stretches [i, j) of telephone characters outside links and trims them to [a,
// b). In "No: 010-12345678 (" the stretch is 3 to 18 and the trimmed number 4 to 16, with 11
// digits.
void RichTextLabel::detectPhoneNumbers()
{
    const int n = int(m_plain.size());
    int i = 0;
    while (i < n) {
        const Run *run = runAt(i);
        if (!isPhoneChar(m_plain.at(i)) || (run && run->link >= 0)) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && isPhoneChar(m_plain.at(j)) && runAt(j) && runAt(j)->link < 0)
            ++j;
        // Trim what cannot begin or end a number.
        int a = i, b = j;
        while (a < b && QStringLiteral(" -)").contains(m_plain.at(a)))
            ++a;
        while (b > a && QStringLiteral(" -(+").contains(m_plain.at(b - 1)))
            --b;
        const QString candidate = m_plain.mid(a, b - a);
        const int digits = int(std::count_if(candidate.cbegin(), candidate.cend(), [](QChar c) { return c.isDigit(); }));
        // The neighbours tested are those of the untrimmed stretch, so a letter beyond a space
        // also binds: "12345678 ab" gives no link.
        const bool bound = (i > 0 && bindsNumber(m_plain.at(i - 1))) || (j < n && bindsNumber(m_plain.at(j)));
        if (digits >= 5 && !bound && PhoneLink::isDialable(candidate)) {
            // Runs must end exactly at a and b before the loop marks those wholly inside; a number
            // that is partly bold spans several runs and still becomes one link.
            splitRunAt(a);
            splitRunAt(b);
            const int index = int(m_links.size());
            m_links.append({PhoneLink::link(candidate, PhoneLink::Prompt), candidate, a, b - a});
            for (Run &r : m_runs) {
                if (r.start >= a && r.start + r.length <= b)
                    r.link = index;
            }
        }
        // j is past i here because each character has a run, so the first one passes the inner
        // loop's test; the scan's progress rests on the runs having no gaps.
        i = j;
    }
}

// Run ends are exclusive; an index outside the text gives null. The pointer holds only until
// m_runs changes.
const RichTextLabel::Run *RichTextLabel::runAt(int index) const
{
    for (const Run &r : m_runs) {
        if (index >= r.start && index < r.start + r.length)
            return &r;
    }
    return nullptr;
}

// Starts from the widget's font, so a run overrides just what it sets; markup can add bold but not
// remove it.
QFont RichTextLabel::fontAt(int index) const
{
    QFont f = font();
    if (const Run *r = runAt(index)) {
        if (r->size > 0)
            f.setPixelSize(qMax(1, int(std::lround(r->size))));
        if (r->bold)
            f.setBold(true);
    }
    return f;
}

// A run's own colour beats the link colour. A detected telephone number keeps the colour of its
// surrounding font tag, whereas parse() clears it for a written link.
QColor RichTextLabel::colorAt(int index) const
{
    const Run *r = runAt(index);
    if (r && r->color)
        return *r->color;
    return r && r->link >= 0 ? m_linkColor : m_textColor;
}

bool RichTextLabel::isUnderlinedAt(int index) const
{
    const Run *r = runAt(index);
    return m_underline && r && r->link >= 0;
}

void RichTextLabel::setDetectsPhoneNumbers(bool detects)
{
    if (m_detectPhones == detects)
        return;
    m_detectPhones = detects;
    // Detection changes the links and splits runs, so unlike the look setters this needs a new
    // parse.
    parse();
    relayout();
}

void RichTextLabel::setTextColor(const QColor &color)
{
    m_textColor = color;
    // The layout's formats hold the colours, so a repaint alone would show the old one.
    relayout();
}

void RichTextLabel::setLinkColor(const QColor &color)
{
    m_linkColor = color;
    relayout();
}

void RichTextLabel::setLinkUnderlined(bool underlined)
{
    m_underline = underlined;
    relayout();
}

void RichTextLabel::setCharacterWrap(bool anyCharacter)
{
    m_characterWrap = anyCharacter;
    relayout();
}

void RichTextLabel::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    relayout();
}

// Builds a fresh layout of the whole text, lines stacked from y = 0; `height`, when given,
// receives the sum of their heights.
std::unique_ptr<QTextLayout> RichTextLabel::makeLayout(qreal width, qreal *height) const
{
    auto layout = std::make_unique<QTextLayout>(m_plain, font());
    QList<QTextLayout::FormatRange> formats;
    for (const Run &r : m_runs) {
        QTextCharFormat f;
        f.setFont(fontAt(r.start));
        f.setForeground(colorAt(r.start));
        f.setFontUnderline(isUnderlinedAt(r.start));
        formats.append({r.start, r.length, f});
    }
    layout->setFormats(formats);
    QTextOption option(m_alignment);
    option.setWrapMode(m_characterWrap ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(qMax<qreal>(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    if (height)
        *height = y;
    return layout;
}

QSizeF RichTextLabel::sizeThatFits(qreal width) const
{
    if (m_plain.isEmpty())
        return QSizeF(0, 0);
    qreal height = 0;
    const auto layout = makeLayout(width, &height);
    qreal used = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        used = qMax(used, layout->lineAt(i).naturalTextWidth());
    // Rounded up so that the text still fits: a widest line of 80.2 at width 100 gives 81.
    return QSizeF(std::ceil(qMin(used, width)), std::ceil(height));
}

QSize RichTextLabel::sizeHint() const
{
    return sizeThatFits(width() > 0 ? width() : QWIDGETSIZE_MAX).toSize();
}

// Needed after a change to text, look, font or width, since the layout is bound to all of them;
// updateGeometry() makes a parent layout ask sizeHint() again.
void RichTextLabel::relayout()
{
    m_layout = makeLayout(width(), nullptr);
    updateGeometry();
    update();
}

// Layout coordinates equal widget coordinates because painting draws at (0, 0). The blank space
// beside a line is outside its natural rectangle and hits nothing.
int RichTextLabel::linkIndexAt(const QPointF &position) const
{
    if (!m_layout)
        return -1;
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        const QRectF box = line.naturalTextRect();
        if (!box.contains(position))
            continue;
        int cursor = line.xToCursor(position.x(), QTextLine::CursorOnCharacter);
        // The right edge can yield the position after the last character, which belongs to the
        // next line or to no run.
        if (cursor >= line.textStart() + line.textLength())
            cursor = line.textStart() + line.textLength() - 1;
        const Run *r = runAt(cursor);
        return r ? r->link : -1;
    }
    return -1;
}

// Links are matched by address: of several with the same one, the delegate is given the first. An
// address the label lacks is passed with itself as text. The signal goes out even when the
// delegate then declines.
bool RichTextLabel::linkTapped(const QString &href)
{
    RichTextLink link{href, href, 0, 0};
    for (const RichTextLink &l : std::as_const(m_links)) {
        if (l.href == href) {
            link = l;
            break;
        }
    }
    emit linkActivated(href);
    if (RichTextLabelDelegate *d = m_delegate.get()) {
        if (!d->richTextLabelShouldFollowLink(this, link))
            return false;
    }
    return followLink(href);
}

bool RichTextLabel::followLink(const QString &href)
{
    SystemHandoff &handoff = SystemHandoff::instance();
    const QString scheme = SystemHandoff::schemeOf(href);
    if (scheme == QLatin1String("tel") || scheme == QLatin1String("telprompt")) {
        QString number = href.mid(href.indexOf(QLatin1Char(':')) + 1);
        while (number.startsWith(QLatin1Char('/')))
            number.remove(0, 1);
        const QString link = PhoneLink::link(QUrl::fromPercentEncoding(number.toUtf8()),
                                             scheme == QLatin1String("tel") ? PhoneLink::Direct : PhoneLink::Prompt);
        return !link.isEmpty() && handoff.openUrl(link, SystemHandoff::Confirmation::Always);
    }
    if (!handoff.canOpenUrl(href))
        return false;
    return handoff.openUrl(href, SystemHandoff::Confirmation::Always);
}

void RichTextLabel::paintEvent(QPaintEvent *)
{
    if (!m_layout)
        return;
    QPainter p(this);
    m_layout->draw(&p, QPointF(0, 0));
}

void RichTextLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        relayout();
}

void RichTextLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void RichTextLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressedLink = event->button() == Qt::LeftButton ? linkIndexAt(event->position()) : -1;
    // Left to the parent, so that a press beside the links can still reach, say, the list row
    // beneath.
    if (m_pressedLink < 0)
        event->ignore();
}

void RichTextLabel::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(linkIndexAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void RichTextLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared first, so each press counts once; a release elsewhere, or after the text was
    // replaced, activates nothing.
    const int pressed = std::exchange(m_pressedLink, -1);
    if (pressed < 0 || pressed != linkIndexAt(event->position()) || pressed >= m_links.size())
        return;
    linkTapped(m_links.at(pressed).href);
}
