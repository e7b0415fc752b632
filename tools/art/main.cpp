// velmor-art: draws the application's own pictures (flat colours, simple shapes, a Chinese
// character where it helps) and writes each as "<name>.png" and "<name>@2x.png".
//
//   velmor-art <folder> [name ...]     e.g. velmor-art resources/images
//
// Every picture is drawn in points on a canvas of its size in points, once at scale 1 and once at
// scale 2; the output is the same on every run.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

using Draw = std::function<void(QPainter &, const QSizeF &)>;

// One entry of the list that pictures() builds and main() writes. A plain entry becomes a pair of
// files whose names are made from name. A byPath entry keeps its name as the whole file name,
// extension included, and yields one file. draw may run more than once for an entry, so it must
// depend only on the painter and the size it is given.
struct Picture {
    QString name;
    QSizeF size; // points
    Draw draw;
    // Read by its path rather than by name: one file "<name>" (its extension gives the format),
    // drawn at scale 2.
    bool byPath = false;
    // Stored as its part on a plain background (see partOnPlain); only with byPath.
    bool plainAround = false;
};

// The app's colours.
const QColor kBlue(0x00, 0x5b, 0xac);
const QColor kLightBlue(0x2a, 0x86, 0xd6);
const QColor kPaleBlue(0xdc, 0xea, 0xf7);
const QColor kOrange(0xf0, 0x83, 0x00);
const QColor kRed(0xe7, 0x4c, 0x3c);
const QColor kGreen(0x2e, 0xa4, 0x5a);
const QColor kGrey(0x99, 0x99, 0x99);
const QColor kDarkGrey(0x6d, 0x6d, 0x6d);
const QColor kLine(0xd6, 0xd6, 0xd6);
const QColor kFieldBorder(0xc8, 0xc8, 0xc8);
const QColor kPanel(0xf4, 0xf4, 0xf4);
const QColor kDial(0x1b, 0x1b, 0x1b);
const QColor kDialLine(0x3c, 0x3c, 0x3c);
const QColor kTick(0xe6, 0xe6, 0xe6);

// A size that rounds to zero is raised to 1, because QFont refuses pixel sizes below one. A
// 33-point badge with a share of 0.55 asks for 18.15 and gets 18.
QFont font(qreal pixels, bool bold = false)
{
    // The family is asked for by name, so Qt substitutes another font where it is not installed,
    // and the glyphs and their widths then change with the machine.
    QFont f(u"WenQuanYi Micro Hei"_s);
    f.setPixelSize(std::max(1, qRound(pixels))); // in points: the painter scales to the picture's scale
    f.setBold(bold);
    // Hinting would fit the outlines to the pixel grid differently at scale 1 and scale 2. Without
    // it both files of a picture carry the same letter shapes.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Draws one line of text placed in the rectangle by the alignment flags. No flag asks for wrapping
// or for drawing outside, so text larger than the rectangle is cut at its edges: give a rectangle
// with room to spare when changing a size or a string.
void text(QPainter &p, const QRectF &r, const QString &s, const QColor &c, qreal pixels, bool bold = false,
          int flags = Qt::AlignCenter)
{
    // Like most helpers here, this one puts the painter's pen, font and brush back afterwards, so
    // that callers can go on drawing with what they had set before.
    p.save();
    p.setFont(font(pixels, bold));
    p.setPen(c);
    p.drawText(r, flags, s);
    p.restore();
}

// A border with zero alpha, which is the default, means no outline at all. The fill then reaches
// the full rectangle.
void roundedRect(QPainter &p, const QRectF &r, qreal radius, const QColor &fill, const QColor &border = Qt::transparent,
                 qreal borderWidth = 1)
{
    p.save();
    p.setBrush(fill);
    if (border.alpha() > 0)
        p.setPen(QPen(border, borderWidth));
    else
        p.setPen(Qt::NoPen);
    // A pen is centred on the path, so the path moves in by half the border width to keep the
    // stroke inside r. With a width of 1 the inset is 0.5 and the stroke covers exactly the
    // outermost point, which is a whole pixel at scale 1. With 1.2 it is 0.6.
    const qreal inset = border.alpha() > 0 ? borderWidth / 2 : 0;
    p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), radius, radius);
    p.restore();
}

// There is no pen, so the radius is the true outer edge of the disc.
void disc(QPainter &p, const QPointF &centre, qreal radius, const QColor &fill)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

// The stroke is centred on the radius and so reaches half its width further out. A ring that must
// stay in its picture needs a radius that much smaller.
void ring(QPainter &p, const QPointF &centre, qreal radius, const QColor &c, qreal width)
{
    p.save();
    p.setPen(QPen(c, width));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

// A chevron in the rectangle, pointing left, right, up or down.
void chevron(QPainter &p, const QRectF &r, Qt::Edge towards, const QColor &c, qreal width)
{
    p.save();
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The line is moved in by half its width so that the round caps and the joint stay inside the
    // rectangle. The rectangle must therefore be larger than the pen width in both directions.
    const qreal w = width / 2;
    const QRectF a = r.adjusted(w, w, -w, -w);
    QPolygonF line;
    // The edge named is where the tip lies, at its middle. The two ends are the corners of the
    // opposite edge, and the tip is the middle point of the polyline, so both strokes meet there
    // in one round joint.
    switch (towards) {
    case Qt::LeftEdge:
        line << a.topRight() << QPointF(a.left(), a.center().y()) << a.bottomRight();
        break;
    case Qt::RightEdge:
        line << a.topLeft() << QPointF(a.right(), a.center().y()) << a.bottomLeft();
        break;
    case Qt::TopEdge:
        line << a.bottomLeft() << QPointF(a.center().x(), a.top()) << a.bottomRight();
        break;
    case Qt::BottomEdge:
        line << a.topLeft() << QPointF(a.center().x(), a.bottom()) << a.topRight();
        break;
    }
    p.drawPolyline(line);
    p.restore();
}

// A filled triangle pointing down.
void triangleDown(QPainter &p, const QRectF &r, const QColor &c)
{
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.center().x(), r.bottom());
    path.closeSubpath();
    p.fillPath(path, c);
}

// A round badge with a character on it.
Draw badge(const QColor &fill, const QString &glyph, const QColor &ink = Qt::white, qreal share = 0.55)
{
    // The returned function runs later, from render(), when the arguments of this call are gone.
    // Everything is therefore captured by value, here and in the other functions that return a
    // Draw.
    return [=](QPainter &p, const QSizeF &s) {
        // The smaller side sets the radius, so a canvas that is not square still holds the whole
        // disc. For 15 × 14 points r is 7, the disc's radius 6.5, and a share of 0.8 gives a glyph
        // of 14 × 0.8 = 11.2, rounded to 11. The half point left around the disc gives the
        // smoothed edge room.
        const qreal r = std::min(s.width(), s.height()) / 2;
        disc(p, QPointF(s.width() / 2, s.height() / 2), r - 0.5, fill);
        text(p, QRectF(QPointF(0, 0), s), glyph, ink, 2 * r * share, true);
    };
}

// An outlined round badge with a character in the outline's colour.
Draw outlineBadge(const QColor &c, const QString &glyph, qreal share = 0.5)
{
    return [=](QPainter &p, const QSizeF &s) {
        // The white disc goes down first so that the badge is opaque inside its outline. The ring
        // is 1.5 wide at radius r - 1 and ends at r - 0.25, just inside the canvas.
        const qreal r = std::min(s.width(), s.height()) / 2;
        disc(p, QPointF(s.width() / 2, s.height() / 2), r - 1, Qt::white);
        ring(p, QPointF(s.width() / 2, s.height() / 2), r - 1, c, 1.5);
        text(p, QRectF(QPointF(0, 0), s), glyph, c, 2 * r * share, true);
    };
}

// A flat button: rounded, one colour, a darker edge at the bottom.
Draw button(const QColor &fill, qreal radius = 5)
{
    // Two shapes lie on each other: the darker one fills the canvas, then the real colour covers
    // all but the lowest 1.5 points. The order matters, as the second would otherwise be hidden.
    // darker(125) divides the colour's brightness by 1.25.
    return [=](QPainter &p, const QSizeF &s) {
        const QRectF r(QPointF(0, 0), s);
        roundedRect(p, r, radius, fill.darker(125));
        roundedRect(p, r.adjusted(0, 0, 0, -1.5), radius, fill);
    };
}

// A white field or panel with a grey border.
Draw field(qreal radius = 4, const QColor &fill = Qt::white, const QColor &border = kFieldBorder)
{
    return [=](QPainter &p, const QSizeF &s) { roundedRect(p, QRectF(QPointF(0, 0), s), radius, fill, border); };
}

// The canvas starts fully transparent, so a colour with an alpha keeps that alpha in the written
// file instead of being mixed with a background.
Draw solid(const QColor &c)
{
    return [=](QPainter &p, const QSizeF &s) { p.fillRect(QRectF(QPointF(0, 0), s), c); };
}

Draw verticalGradient(const QColor &top, const QColor &bottom)
{
    // The gradient's end points are in points like the drawing itself, so the painter's scale
    // stretches both alike and the last colour lands on the bottom edge at either scale.
    return [=](QPainter &p, const QSizeF &s) {
        QLinearGradient g(0, 0, 0, s.height());
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.fillRect(QRectF(QPointF(0, 0), s), g);
    };
}

// A side view of a car: body, cabin and two wheels, in the rectangle.
void carSide(QPainter &p, const QRectF &r, const QColor &body, const QColor &wheel, const QColor &hub)
{
    // All measures are shares of the rectangle. The cabin ends at 0.45 of the height while the
    // body starts at 0.42, and this overlap hides the seam as the body is painted second. Callers
    // fix the proportions by the rectangle they pass, and several use a height of 0.45 of the
    // width.
    const qreal w = r.width();
    const qreal h = r.height();
    QPainterPath cabin;
    cabin.moveTo(r.left() + w * 0.22, r.top() + h * 0.45);
    cabin.lineTo(r.left() + w * 0.34, r.top() + h * 0.08);
    cabin.lineTo(r.left() + w * 0.70, r.top() + h * 0.08);
    cabin.lineTo(r.left() + w * 0.84, r.top() + h * 0.45);
    cabin.closeSubpath();
    p.fillPath(cabin, body.lighter(108));
    roundedRect(p, QRectF(r.left(), r.top() + h * 0.42, w, h * 0.36), h * 0.14, body);
    const qreal wr = h * 0.2;
    // The wheels are centred on the body's lower edge (0.42 + 0.36 = 0.78) and end at 0.98 of the
    // height, inside the rectangle. The drawing named "Info4" repeats the shares 0.24 and 0.78 for
    // its dimension line, so change them together. Passing the background colour as hub makes the
    // wheels look hollow.
    for (qreal x : {0.24, 0.78}) {
        disc(p, QPointF(r.left() + w * x, r.top() + h * 0.78), wr, wheel);
        disc(p, QPointF(r.left() + w * x, r.top() + h * 0.78), wr * 0.5, hub);
    }
}

// A picture to stand in for a car photograph: a pale panel with a car on it.
Draw carPhoto()
{
    return [](QPainter &p, const QSizeF &s) {
        QLinearGradient g(0, 0, 0, s.height());
        g.setColorAt(0, QColor(0xee, 0xf3, 0xf9));
        g.setColorAt(1, QColor(0xd5, 0xe2, 0xf0));
        p.fillRect(QRectF(QPointF(0, 0), s), g);
        // The car's size follows the width alone: on 120 × 90 points it is 67.2 × 30.24, centred.
        // A canvas much wider than it is high would therefore cut the car off at top and bottom.
        const qreal cw = s.width() * 0.56;
        const qreal ch = cw * 0.45;
        carSide(p, QRectF((s.width() - cw) / 2, (s.height() - ch) / 2, cw, ch), QColor(0x9c, 0xb5, 0xd1),
                QColor(0x5d, 0x77, 0x96), QColor(0xd5, 0xe2, 0xf0));
    };
}

// ---- the dashboard -------------------------------------------------------------------------------

QPointF polar(const QPointF &centre, qreal radius, qreal degreesFromUp)
{
    // Angles count clockwise from straight up, as on a dial. y grows downwards, hence the minus
    // before the cosine: 0 gives the point above the centre and 90 the one to its right. ticks(),
    // gear() and the small gauge icon depend on this convention.
    const qreal a = degreesFromUp * std::numbers::pi / 180;
    return centre + QPointF(radius * std::sin(a), -radius * std::cos(a));
}

// Tick marks from `from` to `to` degrees (from straight up, clockwise) in `steps` steps; every
// `major`-th tick is long. Labels (if any) sit inside the major ticks.
void ticks(QPainter &p, const QPointF &centre, qreal outer, qreal minorLength, qreal majorLength, qreal from, qreal to,
           int steps, int major, const QStringList &labels, qreal labelRadius, qreal labelPixels,
           const std::function<QColor(int)> &colour)
{
    // Draws steps + 1 marks, as both ends are included. steps and major are divisors and must be
    // above zero. The colour function receives the index of the mark, not its angle or value. On
    // the speedometer, 24 steps over 180° put a mark every 7.5°, which is 10 km/h, and mark 20
    // stands at 60° with label 10, "200".
    p.save();
    for (int i = 0; i <= steps; ++i) {
        const qreal deg = from + (to - from) * i / steps;
        const bool isMajor = i % major == 0;
        // Flat caps end each mark exactly at the outer radius. Round or square ones would push it
        // out by half the pen width.
        p.setPen(QPen(colour(i), isMajor ? 1.6 : 0.8, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(polar(centre, outer - (isMajor ? majorLength : minorLength), deg), polar(centre, outer, deg));
        // The list may be shorter than the number of major marks, and the rest then stay bare: the
        // engine speed dial passes no labels at all. An empty string in the list keeps its place
        // and so leaves a gap between two labels.
        if (isMajor && i / major < labels.size()) {
            const QPointF at = polar(centre, labelRadius, deg);
            // The label is centred on its point and stays upright all around the dial. Its box is
            // 30 × 14 points, and a longer label would be cut.
            text(p, QRectF(at.x() - 15, at.y() - 7, 30, 14), labels.at(i / major), colour(i), labelPixels);
        }
    }
    p.restore();
}

// Takes the same angles as polar() and turns them into drawArc's units of a sixteenth of a degree.
// From -90 to 90 the start is (90 + 90) × 16 = 2880, at nine o'clock, and the span is -2880,
// negative to run clockwise over the top. The stroke is centred on the radius.
void arc(QPainter &p, const QPointF &centre, qreal radius, qreal from, qreal to, const QColor &c, qreal width)
{
    p.save();
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap));
    // QPainter counts from three o'clock, anticlockwise.
    p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), int((90 - from) * 16),
              int(-(to - from) * 16));
    p.restore();
}

// The speedometer: half a dial, 0 to 240 km/h from left to right over the top, its centre 11
// points above the bottom middle (where the needle turns).
void speedometer(QPainter &p, const QSizeF &s)
{
    // On its 320 × 160 canvas the centre is (160, 149). The radii below are fixed in points, so
    // the face of radius 148 just fits, with its top at y = 1. Another canvas size needs other
    // radii.
    const QPointF c(s.width() / 2, s.height() - 11);
    QRadialGradient glow(c, 150);
    glow.setColorAt(0, QColor(0x2c, 0x2c, 0x2c));
    glow.setColorAt(1, QColor(0x16, 0x16, 0x16));
    QPainterPath face;
    face.moveTo(c);
    // arcTo starts at 180, nine o'clock, and its negative sweep runs clockwise over the top. The
    // path began at the centre, so closing it gives a filled half disc.
    face.arcTo(QRectF(c.x() - 148, c.y() - 148, 296, 296), 180, -180);
    face.closeSubpath();
    p.fillPath(face, glow);
    arc(p, c, 146, -90, 90, kDialLine, 2);
    // The angle comes from the scale: 200 of 240 km/h is 200 / 240 × 180 - 90 = 60°. The same
    // limit is mark 20 in the colour function below, so the two must move together. The band spans
    // radii 137 to 143 and is drawn first, so that the marks lie on top of it.
    arc(p, c, 140, 60, 90, kRed, 6); // 200 to 240
    QStringList labels;
    // Gives 13 labels, one for each major mark of 24 steps taken two at a time. The range here,
    // the step count and the red limit describe one scale.
    for (int v = 0; v <= 240; v += 20)
        labels << QString::number(v);
    ticks(p, c, 143, 6, 12, -90, 90, 24, 2, labels, 118, 11, [](int i) { return i >= 20 ? kRed : kTick; });
    text(p, QRectF(c.x() - 40, c.y() - 50, 80, 16), u"km/h"_s, kGrey, 11);
}

// A needle pointing up, turning about the given point of its picture.
Draw needle(qreal pivotShare, qreal baseWidthShare)
{
    // The blade is widest at the pivot and narrows to a point half a point below the top edge.
    // pivotShare is the pivot's height as a share of the picture, and whoever turns the picture
    // must use the same point.
    return [=](QPainter &p, const QSizeF &s) {
        const qreal cx = s.width() / 2;
        const qreal pivot = s.height() * pivotShare;
        const qreal half = s.width() * baseWidthShare / 2;
        QPainterPath path;
        path.moveTo(cx, 0.5);
        path.lineTo(cx + half, pivot);
        // A short tail goes on below the pivot for 8% of the height, but not past the bottom edge.
        // With a share of 0.8 on 27 points the pivot is at 21.6 and the tail ends at 23.76. With a
        // share of 1.0 the tail has no height and the needle ends flat at its pivot.
        path.lineTo(cx + half * 0.6, std::min(s.height(), pivot + s.height() * 0.08));
        path.lineTo(cx - half * 0.6, std::min(s.height(), pivot + s.height() * 0.08));
        path.lineTo(cx - half, pivot);
        path.closeSubpath();
        QLinearGradient g(0, 0, s.width(), 0);
        g.setColorAt(0, QColor(0xff, 0x5a, 0x36));
        g.setColorAt(1, QColor(0xc7, 0x2a, 0x12));
        p.fillPath(path, g);
    };
}

// A small dial: `from` to `to` degrees about the given point (shares of the size), with labels at
// the major ticks and a unit.
Draw smallDial(const QPointF &centreShare, qreal outer, qreal from, qreal to, int steps, int major,
               const QStringList &labels, const QString &unit, int hotFrom)
{
    // hotFrom is the index of the first red mark, and a negative value means that none is red. The
    // radii are in points while the centre is a share of the size, so the centre may lie on the
    // canvas edge, as with a y share of 1.0, where just the upper part of the dial is seen.
    return [=](QPainter &p, const QSizeF &s) {
        const QPointF c(s.width() * centreShare.x(), s.height() * centreShare.y());
        arc(p, c, outer, from, to, kDialLine, 1.5);
        ticks(p, c, outer - 1, 3, 6, from, to, steps, major, labels, outer - 14, 8,
              [=](int i) { return hotFrom >= 0 && i >= hotFrom ? kRed : kTick; });
        // The unit is centred 0.45 of the radius above the turning point, 18 points for a radius
        // of 40, which keeps it inside the labels.
        text(p, QRectF(c.x() - 20, c.y() - outer * 0.45 - 6, 40, 12), unit, kGrey, 8);
    };
}

// A dark panel split into three columns.
Draw dialTable(qreal radius)
{
    return [=](QPainter &p, const QSizeF &s) {
        roundedRect(p, QRectF(QPointF(0, 0), s), radius, QColor(0x12, 0x12, 0x12), kDialLine);
        // The pen is not put back here. render() makes a new painter for each picture, so what a
        // picture's own function leaves set cannot reach the next one.
        p.setPen(QPen(kDialLine, 1));
        // Two lines make three equal columns: on 312 points they stand at 104 and 208. They stop 8
        // points short of the top and bottom edges.
        for (int i = 1; i < 3; ++i)
            p.drawLine(QPointF(s.width() * i / 3, 8), QPointF(s.width() * i / 3, s.height() - 8));
    };
}

// ---- icons ---------------------------------------------------------------------------------------

void magnifier(QPainter &p, const QPointF &centre, qreal radius, const QColor &c)
{
    p.save();
    p.setPen(QPen(c, radius * 0.35, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    // The handle starts 0.75 of the radius along both axes, about 1.06 radii from the centre, so
    // it grows out of the ring instead of crossing the glass.
    p.drawLine(centre + QPointF(radius * 0.75, radius * 0.75), centre + QPointF(radius * 1.6, radius * 1.6));
    p.restore();
}

void pin(QPainter &p, const QRectF &r, const QColor &c)
{
    // The head is sized by the width alone and the height just places the tip, so the rectangle
    // must be clearly taller than 0.8 of its width.
    const qreal w = r.width();
    QPainterPath path;
    const QPointF top(r.center().x(), r.top() + w * 0.4);
    path.moveTo(r.center().x(), r.bottom());
    // The path starts at the tip, enters the circle at its lower left (215°) and sweeps 250°
    // clockwise over the top to its lower right (-35°). Closing it draws the second straight side
    // back to the tip.
    path.arcTo(QRectF(r.left() + w * 0.1, r.top(), w * 0.8, w * 0.8), 215, -250);
    path.closeSubpath();
    p.fillPath(path, c);
    disc(p, top, w * 0.15, Qt::white);
}

void phone(QPainter &p, const QRectF &r, const QColor &c)
{
    // A handset: two rounded ends joined by a curved grip.
    p.save();
    // The whole handset is one thick curved stroke, and its round caps form the two ends. The pen
    // reaches 0.14 of the width beyond the curve, which is why the end points are set in from the
    // edges.
    p.setPen(QPen(c, r.width() * 0.28, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.15);
    path.cubicTo(r.left(), r.top() + r.height() * 0.5, r.left() + r.width() * 0.5, r.bottom(),
                 r.right() - r.width() * 0.15, r.bottom() - r.height() * 0.2);
    p.drawPath(path);
    p.restore();
}

void gear(QPainter &p, const QPointF &c, qreal r, const QColor &ink)
{
    QPainterPath path;
    const int teeth = 8;
    // Eight teeth and eight gaps make 16 pieces of 22.5° each, even ones at the full radius and
    // odd ones at 0.78 of it. Starting half a piece early, at -11.25°, centres the first tooth on
    // straight up. Each piece starts at the angle where the last one ended, which makes the flanks
    // of the teeth radial.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal rr = i % 2 == 0 ? r : r * 0.78;
        const qreal a0 = (i - 0.5) * 180.0 / teeth;
        const qreal a1 = (i + 0.5) * 180.0 / teeth;
        const QPointF p0 = polar(c, rr, a0);
        const QPointF p1 = polar(c, rr, a1);
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    path.addEllipse(c, r * 0.35, r * 0.35);
    // With this rule the inner circle is cut out of the gear, so what lies behind shows through
    // the hole. The rule must be set before the fill.
    path.setFillRule(Qt::OddEvenFill);
    p.fillPath(path, ink);
}

void heart(QPainter &p, const QRectF &r, const QColor &c)
{
    QPainterPath path;
    const qreal w = r.width();
    const qreal h = r.height();
    // The first curve runs from the bottom tip up the left side to the dip, and the second runs
    // back down the right side with the control points mirrored and in reverse order. Some control
    // points lie outside the rectangle: they pull the curve outwards, but it does not go through
    // them.
    path.moveTo(r.left() + w / 2, r.bottom());
    path.cubicTo(r.left() - w * 0.1, r.top() + h * 0.55, r.left() + w * 0.05, r.top() - h * 0.05,
                 r.left() + w / 2, r.top() + h * 0.25);
    path.cubicTo(r.right() - w * 0.05, r.top() - h * 0.05, r.right() + w * 0.1, r.top() + h * 0.55,
                 r.left() + w / 2, r.bottom());
    p.fillPath(path, c);
}

// Unlike chevron(), this does not move the line in: the stroke and its round ends reach half the
// pen width beyond the rectangle, so callers leave that much room around it. plus() does the same.
void tick(QPainter &p, const QRectF &r, const QColor &c, qreal width)
{
    p.save();
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{QPointF(r.left(), r.center().y()), QPointF(r.left() + r.width() * 0.38, r.bottom()),
                             QPointF(r.right(), r.top())});
    p.restore();
}

void plus(QPainter &p, const QRectF &r, const QColor &c, qreal width)
{
    p.save();
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    p.restore();
}

void pencil(QPainter &p, const QRectF &r, const QColor &c)
{
    p.save();
    // The pencil is drawn upright about the origin and turned as a whole. A positive angle turns
    // clockwise on the screen, so the tip, at the bottom before the turn, ends up at the lower
    // left. The final restore also takes back this shift and turn, without which later drawing
    // would land in the wrong place.
    p.translate(r.center());
    p.rotate(45);
    const qreal l = r.width() * 1.1;
    const qreal w = r.width() * 0.26;
    p.fillRect(QRectF(-w / 2, -l / 2, w, l * 0.78), c);
    QPainterPath point;
    // The point starts at 0.8 of the length while the shaft ends at 0.78, which leaves a thin gap
    // between them: about 0.3 points for a 14-point rectangle.
    point.moveTo(-w / 2, -l / 2 + l * 0.8);
    point.lineTo(w / 2, -l / 2 + l * 0.8);
    point.lineTo(0, l / 2);
    point.closeSubpath();
    p.fillPath(point, c);
    p.restore();
}

void person(QPainter &p, const QRectF &r, const QColor &c)
{
    disc(p, QPointF(r.center().x(), r.top() + r.height() * 0.33), r.width() * 0.2, c);
    QPainterPath body;
    // The shoulders are the upper part of an ellipse that runs down to 1.2 of the height. Cutting
    // it with the rectangle gives them a flat lower edge.
    body.addEllipse(QRectF(r.left() + r.width() * 0.18, r.top() + r.height() * 0.6, r.width() * 0.64, r.height() * 0.6));
    QPainterPath clip;
    clip.addRect(r);
    p.fillPath(body.intersected(clip), c);
}

// A dimension line with arrow heads at both ends.
void dimension(QPainter &p, const QPointF &a, const QPointF &b, const QColor &c)
{
    p.save();
    p.setPen(QPen(c, 0.8));
    p.drawLine(a, b);
    const QLineF line(a, b);
    // QLineF measures angles anticlockwise from three o'clock, and fromPolar uses the same
    // measure. At a the line's own angle leads inwards, and at b half a turn is added to lead
    // back. Each head is two 4-point strokes, 25° to either side, so lines in any direction get
    // proper arrows.
    for (const auto &[tip, angle] : {std::pair{a, line.angle()}, std::pair{b, line.angle() + 180}}) {
        QLineF h1 = QLineF::fromPolar(4, angle + 25).translated(tip);
        QLineF h2 = QLineF::fromPolar(4, angle - 25).translated(tip);
        p.drawLine(h1);
        p.drawLine(h2);
    }
    p.restore();
}

// Front or rear view of a car (outline), with the track marked below.
Draw carEnd(bool front)
{
    return [=](QPainter &p, const QSizeF &s) {
        const QColor ink(0x7a, 0x8c, 0xa3);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::NoBrush);
        // Horizontal positions are shares of the width, but vertical ones are plain points laid
        // out for a canvas 82 points high. A lower canvas would lose the dimension line at y = 74.
        const qreal w = s.width();
        QPainterPath body;
        body.moveTo(w * 0.12, 56);
        body.lineTo(w * 0.12, 40);
        body.lineTo(w * 0.26, 34);
        body.lineTo(w * 0.33, 14);
        body.lineTo(w * 0.67, 14);
        body.lineTo(w * 0.74, 34);
        body.lineTo(w * 0.88, 40);
        body.lineTo(w * 0.88, 56);
        body.closeSubpath();
        p.drawPath(body);
        p.drawLine(QPointF(w * 0.3, 34), QPointF(w * 0.7, 34));
        // The tyres are centred at 0.2 and 0.8 of the width, the same shares as the ends of the
        // dimension line below, so the arrows measure from tyre centre to tyre centre: 20 to 80 on
        // 100 points.
        for (qreal x : {0.2, 0.8}) {
            p.fillRect(QRectF(w * x - 5, 52, 10, 12), ink);
        }
        if (front) {
            p.drawRect(QRectF(w * 0.38, 42, w * 0.24, 7));
            disc(p, QPointF(w * 0.2, 44), 3, ink);
            disc(p, QPointF(w * 0.8, 44), 3, ink);
        } else {
            p.fillRect(QRectF(w * 0.15, 41, 10, 5), kRed);
            p.fillRect(QRectF(w * 0.85 - 10, 41, 10, 5), kRed);
            p.drawRect(QRectF(w * 0.4, 44, w * 0.2, 7));
        }
        p.restore();
        dimension(p, QPointF(w * 0.2, 74), QPointF(w * 0.8, 74), kDarkGrey);
    };
}

// ---- the pictures --------------------------------------------------------------------------------

QList<Picture> pictures()
{
    // The list's order is the order of writing. Names should be unique: two entries of one name
    // would go to the same file, and the later one would replace the earlier.
    QList<Picture> all;
    // Leaves byPath and plainAround at false, so whatever goes through here is written as a pair
    // at both scales. Entries that need either flag are appended to the list directly.
    const auto add = [&all](const QString &name, QSizeF size, Draw draw) { all.append({name, size, std::move(draw)}); };

    // Dashboard (dark).
    add(u"rc_head_bg"_s, {320, 115}, verticalGradient(QColor(0x2e, 0x2e, 0x2e), QColor(0x1c, 0x1c, 0x1c)));
    add(u"rc_head_table_bg"_s, {312, 63}, dialTable(6));
    add(u"rc_body_bg"_s, {320, 200}, verticalGradient(QColor(0x1c, 0x1c, 0x1c), QColor(0x24, 0x24, 0x24)));
    add(u"rc_footer_bg"_s, {320, 169}, verticalGradient(QColor(0x24, 0x24, 0x24), QColor(0x1a, 0x1a, 0x1a)));
    add(u"rc_footer_table_bg"_s, {302, 110}, dialTable(8));
    add(u"instrument"_s, {320, 160}, speedometer);
    add(u"instrument_hand_l"_s, {25, 84}, needle(1.0, 0.28));
    // With the pivot at 0.8 of the height this needle turns 21.6 points below its top and has a
    // short tail, unlike the other two, which turn on their lower edge.
    add(u"instrument_hand_m"_s, {11, 27}, needle(0.8, 0.5));
    add(u"instrument_hand_s"_s, {4, 32}, needle(1.0, 0.9));
    add(u"instrument_ball"_s, {22, 22}, [](QPainter &p, const QSizeF &s) {
        QRadialGradient g(QPointF(8, 8), 14);
        g.setColorAt(0, QColor(0x9a, 0x9a, 0x9a));
        g.setColorAt(1, QColor(0x30, 0x30, 0x30));
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
        p.setBrush(g);
        p.drawEllipse(QRectF(QPointF(0.5, 0.5), s - QSizeF(1, 1)));
    });
    // Voltage 11–15 V and coolant -40–110 °C: 120° about the point the hands turn on (the centre
    // of their 4 × 32 frames at 35, 29).
    add(u"instrument_v"_s, {78, 45}, smallDial({37.0 / 78, 1.0}, 40, -60, 60, 8, 2, {u"11"_s, u""_s, u""_s, u""_s, u"15"_s}, u"V"_s, -1));
    // Six steps over 150 degrees Celsius are 25 each, so the red marks from step 5 on begin at -40
    // + 5 × 25 = 85 °C. The major marks are steps 0, 2, 4 and 6, and the two middle labels are
    // empty to name just the ends.
    add(u"instrument_t"_s, {78, 45}, smallDial({37.0 / 78, 1.0}, 40, -60, 60, 6, 2, {u"-40"_s, u""_s, u""_s, u"110"_s}, u"°C"_s, 5));
    // Engine speed 0–10 (×1000 rpm): 250° about the point the needle turns on.
    add(u"instrument_rpm"_s, {72, 56}, smallDial({37.0 / 72, 34.5 / 56}, 22, -125, 125, 10, 2, {}, u"×1000"_s, 8));

    // Trip list.
    add(u"bsk_xcjl_starting"_s, {33, 33}, badge(kGreen, u"起"_s));
    add(u"bsk_xcjl_end"_s, {33, 33}, badge(kRed, u"终"_s));
    add(u"bsk_xcjl_dot"_s, {4, 4}, [](QPainter &p, const QSizeF &s) { disc(p, QPointF(2, 2), 1.6, QColor(0xb6, 0xb6, 0xb6)); });
    add(u"bsk_xcjl_line"_s, {1, 4}, solid(QColor(0xb6, 0xb6, 0xb6)));
    add(u"bsk_xcjl_locus"_s, {64, 24}, [](QPainter &p, const QSizeF &s) {
        roundedRect(p, QRectF(QPointF(0, 0), s), 12, Qt::white, kBlue, 1.2);
        pin(p, QRectF(8, 5, 10, 14), kBlue);
        text(p, QRectF(18, 0, s.width() - 22, s.height()), u"轨迹"_s, kBlue, 12, true);
    });
    // The date strip lies over the screen's own background: a light edge only, so that both dark
    // and white titles read on it.
    add(u"bsk_xcjl_navi"_s, {320, 44}, [](QPainter &p, const QSizeF &s) {
        p.fillRect(QRectF(0, s.height() - 1, s.width(), 1), QColor(0, 0, 0, 40));
    });
    // The dots at (0, 0) and (8, 8) sit half a square apart in both directions, so copies laid
    // side by side go on in one staggered pattern.
    add(u"bsk_xcjl_reset_bg"_s, {16, 16}, [](QPainter &p, const QSizeF &) {
        p.fillRect(QRectF(0, 0, 16, 16), QColor(0xf2, 0xf2, 0xf2));
        p.fillRect(QRectF(0, 0, 1, 1), QColor(0xe6, 0xe6, 0xe6));
        p.fillRect(QRectF(8, 8, 1, 1), QColor(0xe6, 0xe6, 0xe6));
    });
    add(u"bsk_xcjl_reset_box"_s, {300, 31}, field(4));

    // Chat and car friends.
    add(u"bsk_chat_friend_button-qd"_s, {300, 45}, button(kBlue));
    add(u"bsk_chat_personal_button-qc"_s, {300, 45}, button(kOrange));
    add(u"bsk_chat_friend_input-yz"_s, {270, 32}, field(4));
    add(u"bsk_chat_personal_bg-yz"_s, {302, 44}, field(4, Qt::white, kLine));
    // The panel starts 6 points above the canvas, as much as its corner radius. Its upper border
    // and upper round corners are thus cut away, which leaves a straight top and a rounded bottom.
    add(u"bsk_chat_icon-arrowT"_s, {40, 20}, [](QPainter &p, const QSizeF &s) {
        roundedRect(p, QRectF(0, -6, s.width(), s.height() + 6), 6, QColor(255, 255, 255, 235), kLine);
        chevron(p, QRectF(13, 6, 14, 8), Qt::TopEdge, kDarkGrey, 2);
    });
    add(u"bsk_chat_icon-arrowB"_s, {40, 20}, [](QPainter &p, const QSizeF &s) {
        roundedRect(p, QRectF(0, -6, s.width(), s.height() + 6), 6, QColor(255, 255, 255, 235), kLine);
        chevron(p, QRectF(13, 6, 14, 8), Qt::BottomEdge, kDarkGrey, 2);
    });
    add(u"bsk_chat_nearby-arrow"_s, {8, 13}, [](QPainter &p, const QSizeF &s) {
        chevron(p, QRectF(QPointF(1, 1), s - QSizeF(2, 2)), Qt::RightEdge, kGrey, 1.6);
    });
    add(u"bsk_chat_nearby_bg-info"_s, {8, 8}, solid(QColor(255, 255, 255, 245)));
    // The number in the name is the width in pixels of the file at scale 2, so the size in points
    // is half of it: 140 gives 70 points.
    for (int width : {140, 180, 210})
        add(u"bsk_chat_nearby_bg-filter-%1"_s.arg(width), {width / 2.0, 36}, [](QPainter &p, const QSizeF &s) {
            p.fillRect(QRectF(QPointF(0, 0), s), kPaleBlue);
            p.fillRect(QRectF(0, s.height() - 2, s.width(), 2), kBlue);
        });
    add(u"bsk_chat_personal_pic-add"_s, {60, 60}, [](QPainter &p, const QSizeF &s) {
        // The frame is drawn directly because roundedRect() makes solid pens only. At 1 point from
        // the edge, the 1.2-point dashes stay on the canvas.
        p.setPen(QPen(kFieldBorder, 1.2, Qt::DashLine));
        p.setBrush(QColor(0xfa, 0xfa, 0xfa));
        p.drawRoundedRect(QRectF(1, 1, s.width() - 2, s.height() - 2), 4, 4);
        plus(p, QRectF(20, 20, 20, 20), kGrey, 2.5);
    });

    // Shared pieces.
    add(u"bsk_common_default_car_50"_s, {50, 50}, [](QPainter &p, const QSizeF &s) {
        roundedRect(p, QRectF(QPointF(0, 0), s), 6, QColor(0xe9, 0xef, 0xf5));
        carSide(p, QRectF(7, 15, 36, 20), QColor(0xa8, 0xbc, 0xd3), QColor(0x62, 0x7b, 0x98), QColor(0xe9, 0xef, 0xf5));
    });
    add(u"bsk_common_bg_hl"_s, {11, 11}, solid(kPaleBlue));
    add(u"bsk_common_h_lines_coarse"_s, {102, 3}, solid(kBlue));
    add(u"bsk_common_h_lines_fine"_s, {200, 1}, solid(kLine));
    // A function that makes drawing functions: the direction is captured by value, as the drawing
    // runs long after this call has returned.
    const auto handle = [](Qt::Edge towards) {
        return [=](QPainter &p, const QSizeF &s) {
            QLinearGradient g(0, 0, 0, s.height());
            g.setColorAt(0, QColor(0xfa, 0xfa, 0xfa));
            g.setColorAt(1, QColor(0xe8, 0xe8, 0xe8));
            p.fillRect(QRectF(QPointF(0, 0), s), g);
            p.fillRect(QRectF(0, s.height() - 1, s.width(), 1), kLine);
            chevron(p, QRectF(s.width() / 2 - 8, s.height() / 2 - 4, 16, 8), towards, kGrey, 2);
        };
    };
    // The chevron points down in this picture and up in the one whose name ends in "_down".
    add(u"bsk_common_slier"_s, {320, 40}, handle(Qt::BottomEdge));
    add(u"bsk_common_slier_down"_s, {320, 40}, handle(Qt::TopEdge));
    add(u"bsk_common_navigation"_s, {20, 20}, [](QPainter &p, const QSizeF &s) {
        QPainterPath arrow;
        arrow.moveTo(18, 2);
        arrow.lineTo(11, 18);
        arrow.lineTo(9.5, 10.5);
        arrow.lineTo(2, 9);
        arrow.closeSubpath();
        p.fillPath(arrow, kBlue);
    });
    add(u"bsk_common_travel"_s, {20, 20}, [](QPainter &p, const QSizeF &) {
        p.setPen(QPen(kBlue, 1.8, Qt::DashLine, Qt::RoundCap));
        QPainterPath route;
        route.moveTo(4, 17);
        route.cubicTo(4, 8, 16, 14, 15, 5);
        p.drawPath(route);
        // The end marks are drawn after the route so that they cover the ends of the dashed line.
        disc(p, QPointF(4, 17), 2.5, kGreen);
        disc(p, QPointF(15, 4), 2.5, kRed);
    });
    const auto mapPanel = [](QPainter &p, const QSizeF &s) {
        p.fillRect(QRectF(QPointF(0, 0), s), QColor(255, 255, 255, 240));
        p.fillRect(QRectF(0, 0, s.width(), 1), kLine);
    };
    add(u"bsk_location_navi"_s, {320, 74}, mapPanel);
    add(u"bsk_location_navi2"_s, {320, 74}, mapPanel);
    add(u"bsk_mycar_menu_real_time_condition"_s, {40, 40}, [](QPainter &p, const QSizeF &s) {
        disc(p, QPointF(20, 20), 19, kDial);
        arc(p, QPointF(20, 22), 13, -120, 120, kTick, 2);
        // Repaints the last 60° of the arc before it in red, so it has to come second. The hand
        // below takes its angle through polar() and therefore counts on the same scale.
        arc(p, QPointF(20, 22), 13, 60, 120, kRed, 2);
        p.setPen(QPen(QColor(0xff, 0x5a, 0x36), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20, 22), polar(QPointF(20, 22), 11, 35));
        disc(p, QPointF(20, 22), 2.5, kTick);
    });
    const auto searchBar = [](const QColor &back) {
        return [=](QPainter &p, const QSizeF &s) {
            p.fillRect(QRectF(QPointF(0, 0), s), back);
            // The corner radius of 15 is half of the 30-point height that remains on a 44-point
            // canvas, so the ends are full half circles. Another canvas height would need another
            // radius.
            roundedRect(p, QRectF(8, 7, s.width() - 16, s.height() - 14), 15, Qt::white, kFieldBorder);
            magnifier(p, QPointF(26, s.height() / 2 - 1.5), 5, kGrey);
            text(p, QRectF(40, 0, 200, s.height()), u"搜索车辆"_s, kGrey, 14, false, Qt::AlignLeft | Qt::AlignVCenter);
        };
    };
    add(u"bsk_overt_vehicles_searchbar"_s, {320, 44}, searchBar(QColor(0xe9, 0xe9, 0xe9)));
    add(u"bsk_overt_vehicles_searchbar_hl"_s, {320, 44}, searchBar(QColor(0xd0, 0xd0, 0xd0)));
    add(u"bsk_periphery_common_circle"_s, {33, 33}, [](QPainter &p, const QSizeF &) {
        ring(p, QPointF(16.5, 16.5), 14, kBlue, 2);
        disc(p, QPointF(16.5, 16.5), 7, kBlue);
    });
    add(u"bsk_periphery_common_phone"_s, {16, 15}, [](QPainter &p, const QSizeF &s) {
        phone(p, QRectF(QPointF(2, 1), s - QSizeF(4, 2)), kGreen);
    });
    add(u"bsk_pickme_input"_s, {300, 40}, field(4));
    add(u"bsk_pickme_radio"_s, {300, 40}, field(4, kPanel));
    // Rows and title of the dark parameter table (white labels on the view's "#202020").
    add(u"bsk_real_time_condition_detail_bg"_s, {320, 44}, [](QPainter &p, const QSizeF &s) {
        p.fillRect(QRectF(QPointF(0, 0), s), QColor(0x2a, 0x2a, 0x2a));
        p.fillRect(QRectF(0, s.height() - 1, s.width(), 1), QColor(0x44, 0x44, 0x44));
    });
    add(u"bsk_real_time_condition_detail_title_bg"_s, {320, 44}, [](QPainter &p, const QSizeF &s) {
        p.fillRect(QRectF(QPointF(0, 0), s), QColor(0x3a, 0x3a, 0x3a));
        p.fillRect(QRectF(0, s.height() - 1, s.width(), 1), QColor(0x55, 0x55, 0x55));
    });
    add(u"bsk_real_time_condition_detail_info"_s, {22, 22}, badge(kLightBlue, u"i"_s, Qt::white, 0.7));
    const auto checkbox = [](bool checked) {
        return [=](QPainter &p, const QSizeF &s) {
            // When ticked, fill and border share one colour and the box reads as a single block.
            // Unticked, a white box with a grey outline remains.
            roundedRect(p, QRectF(QPointF(1, 1), s - QSizeF(2, 2)), 3, checked ? kBlue : Qt::white,
                        checked ? kBlue : kGrey, 1.2);
            if (checked)
                tick(p, QRectF(4.5, 5.5, s.width() - 9, s.height() - 11), Qt::white, 2);
        };
    };
    add(u"bsk_register_checkbox_checked"_s, {18, 18}, checkbox(true));
    add(u"bsk_register_checkbox_unchecked"_s, {18, 18}, checkbox(false));
    add(u"bsk_registered_detail"_s, {15, 14}, badge(kOrange, u"!"_s, Qt::white, 0.8));
    add(u"bsk_riders_list_hert"_s, {20, 20}, [](QPainter &p, const QSizeF &) {
        disc(p, QPointF(10, 10), 9.5, Qt::white);
        heart(p, QRectF(4, 5, 12, 11), kRed);
    });
    // The register button when the terms are not ticked: the look of the enabled one, in grey.
    add(u"bsk_login_buttonNo"_s, {114, 36}, button(QColor(0xb0, 0xb0, 0xb0), 5));
    add(u"passnum_unshow"_s, {24, 24}, field(4, kPanel, kLine));
    add(u"passnum_show"_s, {24, 24}, field(4, kPaleBlue, kLightBlue));

    // Fuel and month pages: a blue header with white texts and arrows on it.
    add(u"dataimgbg"_s, {320, 174}, [](QPainter &p, const QSizeF &s) {
        QLinearGradient g(0, 0, 0, s.height());
        g.setColorAt(0, QColor(0x00, 0x5b, 0xac));
        g.setColorAt(1, QColor(0x0b, 0x3f, 0x7a));
        p.fillRect(QRectF(QPointF(0, 0), s), g);
    });
    add(u"icon_arrowleft"_s, {12, 20}, [](QPainter &p, const QSizeF &s) {
        chevron(p, QRectF(QPointF(2, 2), s - QSizeF(4, 4)), Qt::LeftEdge, Qt::white, 2.2);
    });
    add(u"icon_arrowright"_s, {12, 20}, [](QPainter &p, const QSizeF &s) {
        chevron(p, QRectF(QPointF(2, 2), s - QSizeF(4, 4)), Qt::RightEdge, Qt::white, 2.2);
    });

    // Car catalogue.
    add(u"default_car"_s, {120, 90}, carPhoto());
    // The drawing scales itself to its canvas, so one function serves both sizes: here the car is
    // 294 × 0.56 = 164.64 points wide.
    add(u"default_car2"_s, {294, 194}, carPhoto());
    add(u"brandShowBackground"_s, {320, 55}, verticalGradient(Qt::white, QColor(0xf3, 0xf3, 0xf3)));
    add(u"InfoSection"_s, {320, 20}, [](QPainter &p, const QSizeF &s) {
        p.fillRect(QRectF(QPointF(0, 0), s), QColor(0xe4, 0xec, 0xf5));
        p.fillRect(QRectF(0, 0, 3, s.height()), kBlue);
    });
    // Body colours: the swatch is the button's own fill; the picture lies over it. A thin edge
    // when not chosen (so that a white swatch shows on the white box); the chosen one is ringed and
    // ticked.
    add(u"color_normal"_s, {51, 51}, [](QPainter &p, const QSizeF &s) {
        p.setPen(QPen(QColor(0, 0, 0, 50), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1));
    });
    add(u"color_selected"_s, {51, 51}, [](QPainter &p, const QSizeF &s) {
        // The frames follow each other without a gap: a 3-point pen on a path 1.5 points in covers
        // the outer 3 points, and the white line on a path 3.5 points in covers the next one.
        p.setPen(QPen(kBlue, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, s.width() - 3, s.height() - 3));
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(QRectF(3.5, 3.5, s.width() - 7, s.height() - 7));
        // The mark's centre is (40, 40) on 51 points. The white disc of radius 8 ends at 48, where
        // the blue frame begins, and shows as a rim 1.2 points wide around the blue disc of radius
        // 6.8.
        const QPointF mark(s.width() - 11, s.height() - 11);
        disc(p, mark, 8, Qt::white);
        disc(p, mark, 6.8, kBlue);
        tick(p, QRectF(mark.x() - 4, mark.y() - 3, 8, 6), Qt::white, 1.8);
    });
    // The brand index letter's backing (the letter is drawn over it in black).
    add(u"indicator_bg"_s, {61, 61}, [](QPainter &p, const QSizeF &s) {
        roundedRect(p, QRectF(QPointF(0, 0), s), 8, QColor(0xf7, 0xf7, 0xf7, 235), QColor(0xc8, 0xc8, 0xc8), 1);
    });
    add(u"CellBack"_s, {7, 7}, [](QPainter &p, const QSizeF &s) {
        p.fillRect(QRectF(QPointF(0, 0), s), Qt::white);
        p.fillRect(QRectF(0, s.height() - 1, s.width(), 1), kLine);
    });
    // The five size drawings: a three-quarter view, front, rear, and two side views.
    const QColor ink(0x7a, 0x8c, 0xa3);
    // ink is a local of pictures(), which has returned by the time this runs, so it is captured by
    // value. The colours at namespace level need no capture. The length line spans 20 to 220, the
    // left and right edges of the car's rectangle.
    add(u"Info1"_s, {240, 112}, [ink](QPainter &p, const QSizeF &) {
        carSide(p, QRectF(20, 10, 200, 80), QColor(0xc6, 0xd4, 0xe4), ink, Qt::white);
        dimension(p, QPointF(232, 14), QPointF(232, 94), kDarkGrey); // height
        dimension(p, QPointF(20, 104), QPointF(220, 104), kDarkGrey); // length
    });
    add(u"Info2"_s, {100, 82}, carEnd(true));
    add(u"Info3"_s, {100, 82}, carEnd(false));
    // The line's ends use the wheel positions of carSide(): 5 + 130 × 0.24 = 36.2 and 5 + 130 ×
    // 0.78 = 106.4, right below the wheel centres.
    add(u"Info4"_s, {140, 72}, [ink](QPainter &p, const QSizeF &) {
        carSide(p, QRectF(5, 4, 130, 52), QColor(0xc6, 0xd4, 0xe4), ink, Qt::white);
        dimension(p, QPointF(5 + 130 * 0.24, 66), QPointF(5 + 130 * 0.78, 66), kDarkGrey); // wheelbase
    });
    add(u"Info5"_s, {140, 66}, [ink](QPainter &p, const QSizeF &) {
        carSide(p, QRectF(10, 4, 120, 48), QColor(0xc6, 0xd4, 0xe4), ink, Qt::white);
        p.setPen(QPen(kDarkGrey, 0.8, Qt::DashLine));
        p.drawLine(QPointF(0, 61), QPointF(140, 61));
        p.drawLine(QPointF(2, 46), QPointF(38, 61)); // approach
        p.drawLine(QPointF(138, 46), QPointF(104, 61)); // departure
        dimension(p, QPointF(70, 47), QPointF(70, 61), kDarkGrey); // ground clearance
    });
    add(u"default_news"_s, {80, 60}, [](QPainter &p, const QSizeF &s) {
        p.fillRect(QRectF(QPointF(0, 0), s), QColor(0xe9, 0xee, 0xf3));
        text(p, QRectF(QPointF(0, 0), s), u"资讯"_s, QColor(0xa5, 0xb4, 0xc6), 18, true);
    });
    add(u"detail"_s, {9, 15}, [](QPainter &p, const QSizeF &s) {
        chevron(p, QRectF(QPointF(1, 1), s - QSizeF(2, 2)), Qt::RightEdge, kGrey, 1.8);
    });
    add(u"correct"_s, {24, 24}, [](QPainter &p, const QSizeF &) { tick(p, QRectF(4, 6, 16, 12), kBlue, 2.6); });
    add(u"icon_detail"_s, {20, 20}, [](QPainter &p, const QSizeF &) {
        ring(p, QPointF(10, 10), 8.5, kGrey, 1.2);
        chevron(p, QRectF(8, 6, 5, 8), Qt::RightEdge, kGrey, 1.5);
    });
    add(u"icon_modify"_s, {20, 20}, [](QPainter &p, const QSizeF &) { pencil(p, QRectF(3, 3, 14, 14), kBlue); });
    add(u"userheadimg"_s, {80, 80}, [](QPainter &p, const QSizeF &) {
        disc(p, QPointF(40, 40), 40, QColor(0xd3, 0xe1, 0xef));
        QPainterPath clip;
        clip.addEllipse(QPointF(40, 40), 40, 40);
        // The shoulders reach the bottom of the canvas and would stick out of the round
        // background. The clip trims them to the circle. It stays set until the painter ends,
        // which is harmless as nothing else is drawn with it.
        p.setClipPath(clip);
        person(p, QRectF(12, 10, 56, 70), QColor(0x8f, 0xa9, 0xc6));
    });
    const auto settings = [](const QColor &c) { return [=](QPainter &p, const QSizeF &) { gear(p, QPointF(15, 15), 12, c); }; };
    add(u"tab_setting"_s, {30, 30}, settings(kGrey));
    add(u"tab_setting-selected"_s, {30, 30}, settings(kBlue));

    // Used-car market.
    add(u"new_bsk_4s_used_button_bg"_s, {320, 44}, [](QPainter &p, const QSizeF &s) {
        p.fillRect(QRectF(QPointF(0, 0), s), QColor(0xf7, 0xf7, 0xf7));
        p.fillRect(QRectF(0, 0, s.width(), 1), kLine);
    });
    add(u"new_bsk_4s_used_button_business_bg"_s, {146, 33}, button(kBlue, 4));
    add(u"new_bsk_4s_used_button_call_bg"_s, {146, 33}, button(kGreen, 4));
    add(u"new_bsk_4s_used_picture_bj"_s, {145, 180}, [](QPainter &p, const QSizeF &s) {
        // A faint dark shape lies under the card as its shadow. Both end at the same right edge,
        // but the card ends 2 points higher, so the shadow shows below it only. It must be drawn
        // first.
        roundedRect(p, QRectF(2, 3, s.width() - 4, s.height() - 4), 4, QColor(0, 0, 0, 25));
        roundedRect(p, QRectF(1, 1, s.width() - 3, s.height() - 4), 4, Qt::white, kLine);
    });

    // Expense book: one picture per category (grey outline) and its chosen state (filled).
    const struct {
        // Becomes the middle of the file name, "account_class_<name>", so changing it renames the
        // pictures.
        const char *name;
        const char *glyph;
        QColor colour;
    } categories[] = {
        {"refuel", "油", QColor(0xf0, 0x83, 0x00)},     {"car_wash", "洗", QColor(0x2a, 0x9d, 0xd8)},
        {"parking", "停", QColor(0x3b, 0x7d, 0xd8)},    {"maintenance", "养", QColor(0x2e, 0xa4, 0x5a)},
        {"violation", "违", QColor(0xe7, 0x4c, 0x3c)},  {"repair", "修", QColor(0x8e, 0x5c, 0xc9)},
        {"insurance", "保", QColor(0x16, 0xa0, 0x85)},  {"parts", "配", QColor(0x7f, 0x8c, 0x8d)},
        {"tolls", "路", QColor(0xd3, 0x8b, 0x12)},      {"ornament", "饰", QColor(0xe0, 0x5c, 0x9c)},
        {"loan", "贷", QColor(0xc0, 0x39, 0x2b)},       {"other", "其", QColor(0x5d, 0x6d, 0x7e)},
    };
    for (const auto &c : categories) {
        // The glyphs are plain char literals of more than one byte each, so they must be read as
        // UTF-8 to come out as one character.
        const QString glyph = QString::fromUtf8(c.glyph);
        // The plain name gets the badge filled with the category's colour, and "_hl" the white one
        // outlined in it. Twelve categories at two states and two scales make 48 files.
        add(u"account_class_"_s + QString::fromLatin1(c.name), {44, 44}, badge(c.colour, glyph));
        add(u"account_class_"_s + QString::fromLatin1(c.name) + u"_hl"_s, {44, 44}, outlineBadge(c.colour, glyph));
    }
    add(u"account_arrow_gray"_s, {10, 10}, [](QPainter &p, const QSizeF &) { triangleDown(p, QRectF(1, 3, 8, 5), kGrey); });
    add(u"account_arrow_white"_s, {10, 10}, [](QPainter &p, const QSizeF &) { triangleDown(p, QRectF(1, 3, 8, 5), Qt::white); });
    add(u"account_icon_location"_s, {20, 20}, [](QPainter &p, const QSizeF &) { pin(p, QRectF(4, 1, 12, 18), kBlue); });
    add(u"account_icon_plus"_s, {20, 20}, [](QPainter &p, const QSizeF &) { plus(p, QRectF(3, 3, 14, 14), Qt::white, 2.4); });

    // Message centre: the ignition-start reminder row.
    add(u"fire-start"_s, {20, 20}, badge(QColor(0xf3, 0x7b, 0x1d), u"火"_s));

    // Payment choices.
    add(u"icon_alipay"_s, {30, 30}, badge(QColor(0x00, 0x9f, 0xe8), u"支"_s));
    add(u"icon_up"_s, {30, 30}, badge(QColor(0xd7, 0x1f, 0x2b), u"银"_s));

    // Series list sliding over the brands: its background and the grip on its left edge.
    add(u"_subBack"_s, {240, 40}, [](QPainter &p, const QSizeF &s) {
        p.fillRect(QRectF(QPointF(0, 0), s), Qt::white);
        // A shadow along the left edge fades from an alpha of 50 to nothing over 6 points. It is
        // laid over the white, so the picture itself stays opaque.
        QLinearGradient g(0, 0, 6, 0);
        g.setColorAt(0, QColor(0, 0, 0, 50));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(0, 0, 6, s.height()), g);
    });
    add(u"_subBackGrip"_s, {9, 30}, [](QPainter &p, const QSizeF &s) {
        roundedRect(p, QRectF(QPointF(0, 0), s), 3, QColor(0xe4, 0xe4, 0xe4), kLine);
        p.setPen(QPen(kGrey, 1));
        for (qreal y : {11.0, 15.0, 19.0})
            p.drawLine(QPointF(2.5, y), QPointF(6.5, y));
    });

    // Registration field icons, in the grey of the login form's.
    const QColor formGrey(0x8e, 0x8e, 0x8e);
    add(u"bsk_login_phone"_s, {19, 23}, [formGrey](QPainter &p, const QSizeF &) {
        roundedRect(p, QRectF(4, 1.5, 11, 20), 2.5, formGrey);
        p.fillRect(QRectF(5.8, 4.5, 7.4, 12), Qt::white);
        disc(p, QPointF(9.5, 19), 1.1, Qt::white);
    });
    add(u"bsk_login_city"_s, {19, 23}, [formGrey](QPainter &p, const QSizeF &) {
        p.fillRect(QRectF(2, 7, 7, 14), formGrey);
        p.fillRect(QRectF(10, 3, 7, 18), formGrey);
        // The right tower has four rows of two windows and the left one three rows of one, with
        // the same 3.8-point pitch. The left window, 1.6 wide from 4.7, is centred on the tower
        // that spans 2 to 9.
        for (int row = 0; row < 4; ++row) {
            p.fillRect(QRectF(12, 5.5 + row * 3.8, 1.6, 1.6), Qt::white);
            p.fillRect(QRectF(14.4, 5.5 + row * 3.8, 1.6, 1.6), Qt::white);
        }
        for (int row = 0; row < 3; ++row)
            p.fillRect(QRectF(4.7, 9.5 + row * 3.8, 1.6, 1.6), Qt::white);
    });

    // Whole-screen pictures: the welcome and launch pictures (the app's colour with a car and its
    // name), the first-launch guide and the help page.
    const auto splash = [](QPainter &p, const QSizeF &s) {
        // One flat colour up to the edges is what partOnPlain() needs. With a vertical gradient
        // the rows below the first would differ from the top-left pixel right from the left edge,
        // and the picture would be kept whole.
        p.fillRect(QRectF(QPointF(0, 0), s), kBlue);
        const qreal cw = s.width() * 0.42;
        carSide(p, QRectF((s.width() - cw) / 2, s.height() * 0.36, cw, cw * 0.45), QColor(0xe8, 0xef, 0xf7),
                QColor(0x2f, 0x5f, 0x9c), QColor(0xe8, 0xef, 0xf7));
        // The name starts half a car width below the car's top, while the car takes 0.45 of that
        // width, so a small gap remains whatever the canvas size.
        text(p, QRectF(0, s.height() * 0.36 + cw * 0.5, s.width(), 40), u"Velmor"_s, Qt::white, 28, true);
    };
    add(u"Default"_s, {320, 480}, splash);
    add(u"Default-568h"_s, {320, 568}, splash);
    // The last two values are byPath and plainAround. The name is used as it stands, so it has to
    // carry its extension, and 320 × 480 points are drawn as 640 × 960 pixels.
    all.append({u"LaunchImage.png"_s, {320, 480}, splash, true, true});
    all.append({u"LaunchImage-700-568h.png"_s, {320, 568}, splash, true, true});
    all.append({u"LaunchImage-800-667h.png"_s, {375, 667}, splash, true, true});
    all.append({u"LaunchImage-800-Portrait-736h.png"_s, {414, 736}, splash, true, true});
    const auto guide = [](const QString &slogan, const QString &hint) {
        return [=](QPainter &p, const QSizeF &s) {
            QLinearGradient g(0, 0, 0, s.height());
            g.setColorAt(0, QColor(0x00, 0x5b, 0xac));
            g.setColorAt(1, QColor(0x2a, 0x86, 0xd6));
            p.fillRect(QRectF(QPointF(0, 0), s), g);
            const qreal cw = s.width() * 0.6;
            carSide(p, QRectF((s.width() - cw) / 2, s.height() * 0.3, cw, cw * 0.45), QColor(0xe8, 0xef, 0xf7),
                    QColor(0x2f, 0x5f, 0x9c), QColor(0xe8, 0xef, 0xf7));
            text(p, QRectF(0, s.height() * 0.55, s.width(), 36), slogan, Qt::white, 22, true);
            // An empty hint means no button, as on the first guide picture. The button is only an
            // outline: its fill is transparent, so the gradient shows through.
            if (!hint.isEmpty()) {
                const QRectF button(s.width() / 2 - 70, s.height() - 130, 140, 40);
                roundedRect(p, button, 20, Qt::transparent, Qt::white, 1.5);
                text(p, button, hint, Qt::white, 16);
            }
        };
    };
    // plainAround is left at false, so the picture is written whole. The gradient covers the
    // entire canvas, so nothing is lost by JPEG having no transparency.
    all.append({u"Guide1.jpg"_s, {320, 480}, guide(u"用车新时代，汽车可穿戴"_s, QString()), true});
    all.append({u"Guide1-568h.jpg"_s, {320, 568}, guide(u"用车新时代，汽车可穿戴"_s, QString()), true});
    all.append({u"Guide2.jpg"_s, {320, 480}, guide(u"汽车生活，尽在掌握"_s, u"开始使用"_s), true});
    all.append({u"Guide2-568h.jpg"_s, {320, 568}, guide(u"汽车生活，尽在掌握"_s, u"开始使用"_s), true});
    // The help page: the button drawn where the screen lays its transparent button (120 × 40,
    // centred, its top 60 points above the bottom).
    const auto help = [](QPainter &p, const QSizeF &s) {
        p.fillRect(QRectF(QPointF(0, 0), s), QColor(0xf4, 0xf6, 0xf9));
        const qreal cw = s.width() * 0.5;
        carSide(p, QRectF((s.width() - cw) / 2, 50, cw, cw * 0.45), QColor(0xa8, 0xbc, 0xd3), QColor(0x62, 0x7b, 0x98),
                QColor(0xf4, 0xf6, 0xf9));
        text(p, QRectF(0, 50 + cw * 0.5, s.width(), 30), u"使用中遇到问题？"_s, QColor(0x33, 0x33, 0x33), 18, true);
        text(p, QRectF(30, 80 + cw * 0.5, s.width() - 60, 50), u"点击下方按钮查看常见问题与解答"_s, kDarkGrey, 14);
        const QRectF button(s.width() / 2 - 60, s.height() - 60, 120, 40);
        roundedRect(p, button, 5, kBlue);
        text(p, button, u"常见问题"_s, Qt::white, 16, true);
    };
    add(u"Help1"_s, {320, 416}, help);
    add(u"Help1-568h"_s, {320, 504}, help);

    // Parking timer: the start and stop buttons carry their action, the photo button a camera.
    const auto timerButton = [](const QString &title, const QColor &fill) {
        return [title, fill](QPainter &p, const QSizeF &s) {
            const QRectF r(QPointF(0, 0), s);
            roundedRect(p, r.adjusted(0.5, 0.5, -0.5, -0.5), 5, fill);
            text(p, r, title, Qt::white, 17, true);
        };
    };
    add(u"q720_tools_parking_timer_button_start"_s, {270, 44}, timerButton(u"开始计时"_s, kLightBlue));
    add(u"q720_tools_parking_timer_button_stop"_s, {270, 44}, timerButton(u"结束计时"_s, kRed));
    add(u"q720_tools_parking_timer_camera"_s, {64, 64}, [](QPainter &p, const QSizeF &s) {
        roundedRect(p, QRectF(QPointF(0, 0), s).adjusted(0.5, 0.5, -0.5, -0.5), 4, kPanel, kFieldBorder);
        const QRectF body(14, 22, 36, 26);
        roundedRect(p, body, 4, kGrey);
        // The camera's top piece reaches from 17 to 24 and so overlaps the body, which starts at
        // 22. The larger disc of the lens has the panel's colour and looks like a ring cut into
        // the body.
        roundedRect(p, QRectF(25, 17, 14, 7), 2, kGrey);
        disc(p, body.center(), 8, kPanel);
        disc(p, body.center(), 5, kGrey);
    });
    // The pick-me picture is both a message-centre icon and the background of the "来接我"
    // buttons, which draw their title over it: no mark of its own in the middle.
    add(u"bsk_message_pick_me"_s, {20, 20}, [](QPainter &p, const QSizeF &s) {
        const QPointF c(s.width() / 2, s.height() / 2);
        disc(p, c, 10, QColor(22, 160, 133));
        ring(p, c, 7.5, QColor(255, 255, 255, 150), 1);
    });
    add(u"q720_tools_parking_timer_icon_location"_s, {20, 20},
        [](QPainter &p, const QSizeF &) { pin(p, QRectF(4, 1, 12, 18), kBlue); });

    return all;
}

// Draws one picture into a new image. The painter is scaled once here, so the drawing functions
// work in points and need not know the scale. The result has plain, not premultiplied, alpha.
QImage render(const Picture &picture, int scale)
{
    // Rounded up, so that a size with a fraction keeps its last, partly covered pixel: 10.5 points
    // at scale 1 would give 11 pixels.
    const QSize pixels(qCeil(picture.size.width() * scale), qCeil(picture.size.height() * scale));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // The memory of a new QImage is not cleared. Without this, the parts a picture does not paint
    // would hold arbitrary pixels.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.scale(scale, scale);
    picture.draw(p, picture.size);
    // The painter is ended explicitly so that all drawing is finished and the image released
    // before it is converted.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The launch pictures are decoded before the first frame, where a whole screen of pixels costs a
// tenth of the start. They are stored as the part that differs from the plain colour of their
// top-left pixel, with that pixel in it and widened to multiples of 8 pixels (so that the part
// scaled by 1/2, 1/4 or 1/8 gives the pixels the whole picture would): its place on the picture is
// the PNG offset and the picture's size the text "Canvas" ("<width>x<height>"). A picture drawn up
// to its top or left edge is kept whole. No alpha channel: the pictures are opaque.
QImage partOnPlain(const QImage &picture)
{
    constexpr int kAlign = 8;
    // In this format the alpha byte is always full, so whole pixel values can be compared below
    // without alpha playing a part.
    const QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb plain = opaque.pixel(0, 0);
    // Starts as a null rectangle, and uniting that with another gives the other, so the first
    // differing pixel needs no special case.
    QRect used;
    for (int y = 0; y < opaque.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(opaque.constScanLine(y));
        for (int x = 0; x < opaque.width(); ++x)
            if (line[x] != plain)
                used |= QRect(x, y, 1, 1);
    }
    // If the whole picture is one colour, a single pixel at (1, 1) stands for the part. The
    // rounding below then gives the square of 8 × 8 pixels at the top left, so the result is never
    // an empty image.
    if (used.isEmpty())
        used = QRect(1, 1, 1, 1);
    // Both conditions leave no plain column or row before the part, so its first pixel could not
    // show the plain colour. The picture returned here carries no offset and no "Canvas" text.
    if (used.left() == 0 || used.top() == 0)
        return opaque;
    // One is taken off before rounding down, so that at least one plain column stays at the left:
    // a part that begins at 185 starts at 184, and one that begins at 184 starts at 176. The same
    // is done for the top, which makes the first pixel of the part plain.
    const int left = (used.left() - 1) / kAlign * kAlign;
    const int top = (used.top() - 1) / kAlign * kAlign;
    // QRect::right() is the last column inside, while this is the first one outside. A last column
    // of 455 gives 463 / 8 × 8 = 456, and 456 gives 464. The picture's own width is the upper
    // limit, so the part's width may then not be a multiple of 8.
    const int right = std::min(opaque.width(), (used.right() + kAlign) / kAlign * kAlign);
    const int bottom = std::min(opaque.height(), (used.bottom() + kAlign) / kAlign * kAlign);
    QImage part = opaque.copy(left, top, right - left, bottom - top);
    part.setOffset(QPoint(left, top));
    part.setText(u"Canvas"_s, u"%1x%2"_s.arg(opaque.width()).arg(opaque.height()));
    return part;
}

} // namespace

// Returns 2 for wrong usage and 1 for a missing folder or a failed write. It stops at the first
// file that cannot be written, and those written before stay in place.
int main(int argc, char *argv[])
{
    // Lets the program run without a display, unless the caller has chosen a platform. It must
    // come before the application object, which loads the platform plugin when it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drawing text needs the font database that QGuiApplication sets up, so the object must exist
    // before the first picture is rendered.
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first().startsWith(u'-')) {
        err << "usage: velmor-art <folder> [name ...]\n";
        return 2;
    }
    const QDir folder(args.first());
    // The folder is not created here, so a mistyped path ends the run instead of starting a new
    // folder.
    if (!folder.exists()) {
        err << "no such folder: " << args.first() << '\n';
        return 1;
    }
    // An empty list selects all pictures. The names are compared whole with Picture::name:
    // "Default" selects a pair without ".png" or "@2x", while a byPath picture needs its
    // extension, as in "Guide1.jpg". A name that matches nothing adds nothing to the count.
    const QStringList only = args.mid(1);
    int written = 0;
    for (const Picture &picture : pictures()) {
        if (!only.isEmpty() && !only.contains(picture.name))
            continue;
        if (picture.byPath) {
            const QString file = folder.filePath(picture.name);
            const bool jpeg = picture.name.endsWith(u".jpg");
            const QImage image = picture.plainAround ? partOnPlain(render(picture, 2)) : render(picture, 2);
            // JPEG is saved at quality 85. The value -1 leaves PNG at the library's default
            // setting.
            if (!image.save(file, jpeg ? "jpg" : "png", jpeg ? 85 : -1)) {
                err << "cannot write " << file << '\n';
                return 1;
            }
            ++written;
            continue;
        }
        for (int scale : {1, 2}) {
            // The file at scale 1 has the bare name and the one at scale 2 the "@2x" suffix, by
            // which Qt and the Apple platforms find the picture for dense screens.
            const QString file = folder.filePath(scale == 1 ? picture.name + u".png"_s : picture.name + u"@2x.png"_s);
            if (!render(picture, scale).save(file, "png")) {
                err << "cannot write " << file << '\n';
                return 1;
            }
            ++written;
        }
    }
    // Counts files, not pictures: a picture written at both scales adds two, one with byPath adds
    // one.
    QTextStream(stdout) << written << " files\n";
    return 0;
}
