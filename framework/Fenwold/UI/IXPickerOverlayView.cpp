/*
 * Computes and paints a decorative layer that follows the column layout of a wheel picker found
 * inside a host widget. Layout and painting are split: layoutSubviews measures the picker and
 * records a texture path and an ordered list of pieces, and paintEvent replays them. A new host, a
 * resize of the overlay or host, or a locale change runs the layout again, since an event filter
 * on the host reports what happens there. The host is held weakly, so it may be destroyed before
 * the overlay.
 */
#include "IXPickerOverlayView.h"

#include "FenwoldImage.h"
#include "FenwoldScreen.h"
#include "PickerView.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace {

QImage bundleImage(const char *name)
{
    return Fenwold::Image::imageNamed(QString::fromLatin1(name), QStringLiteral("Fenwold"));
}

// Draws the picture into the frame with its top and bottom quarters kept at their height and
// only the middle half stretched (widths scale).
void drawMiddleHalfStretched(QPainter &p, const QImage &image, const QRectF &frame)
{
    const QSizeF size = Fenwold::Image::pointSize(image);
    // Caps are in points and limited to half the frame. A picture 40 points high in a 200-point
    // frame gets caps of 10 and a middle of 180; in a 10-point frame the caps shrink to 5 and the
    // middle to nothing, so the caps don't overlap.
    const qreal cap = qMin(size.height() * 0.25, frame.height() / 2);
    // The source rectangle is in the picture's own pixels, unlike the frame, so its quarter is
    // taken from image.height().
    const qreal srcCap = image.height() * 0.25;
    p.drawImage(QRectF(frame.x(), frame.y(), frame.width(), cap), image, QRectF(0, 0, image.width(), srcCap));
    p.drawImage(QRectF(frame.x(), frame.y() + cap, frame.width(), frame.height() - 2 * cap), image,
                QRectF(0, srcCap, image.width(), image.height() - 2 * srcCap));
    p.drawImage(QRectF(frame.x(), frame.bottom() - cap, frame.width(), cap), image,
                QRectF(0, image.height() - srcCap, image.width(), srcCap));
}

// Draws the picture with its left and right halves kept at their width and only the middle
// column of pixels stretched (heights scale).
void drawHorizontalMiddleStretched(QPainter &p, const QImage &image, const QRectF &frame)
{
    const QSizeF size = Fenwold::Image::pointSize(image);
    const qreal cap = qMin(std::floor(size.width() / 2), frame.width() / 2);
    const qreal srcCap = std::floor(image.width() / 2.0);
    p.drawImage(QRectF(frame.x(), frame.y(), cap, frame.height()), image, QRectF(0, 0, srcCap, image.height()));
    // A picture 41 pixels wide has halves of 20 and one middle column. At 40 pixels the halves
    // leave nothing between them, so qMax takes column 20, the first of the right half, to have
    // something to stretch.
    p.drawImage(QRectF(frame.x() + cap, frame.y(), frame.width() - 2 * cap, frame.height()), image,
                QRectF(srcCap, 0, qMax<qreal>(1, image.width() - 2 * srcCap), image.height()));
    p.drawImage(QRectF(frame.right() - cap, frame.y(), cap, frame.height()), image,
                QRectF(image.width() - srcCap, 0, srcCap, image.height()));
}

} // namespace

IXPickerOverlayView::IXPickerOverlayView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    // The default QRect() is null and leaves the widget's geometry alone.
    if (!frame.isNull())
        setGeometry(frame);
    // Mouse events pass through to the picker beneath, which would otherwise be covered and could
    // not be turned.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

IXPickerOverlayView::~IXPickerOverlayView()
{
    if (m_host)
        m_host->removeEventFilter(this);
}

PickerView *IXPickerOverlayView::findPickerInView(QWidget *view)
{
    if (!view)
        return nullptr;
    if (auto *picker = qobject_cast<PickerView *>(view))
        return picker;
    // children() also holds objects that are not widgets, such as layouts; the cast skips them.
    // Each child's whole subtree is searched before its next sibling.
    for (QObject *child : view->children()) {
        if (auto *w = qobject_cast<QWidget *>(child)) {
            if (PickerView *found = findPickerInView(w))
                return found;
        }
    }
    return nullptr;
}

void IXPickerOverlayView::setHostPickerView(QWidget *view)
{
    // The old host must lose the filter before m_host is overwritten, as no other pointer to it is
    // kept. Passing null detaches the overlay and leaves an empty skin.
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = view;
    // A picker's columns may change with the locale: the skin follows.
    if (view)
        view->installEventFilter(this);
    layoutSubviews();
}

QImage IXPickerOverlayView::imageForLeftPane()
{
    return bundleImage("ixPickerOverlayLeftPane");
}

QImage IXPickerOverlayView::imageForRightPane()
{
    return bundleImage("ixPickerOverlayRightPane");
}

QImage IXPickerOverlayView::imageForSectionWheel()
{
    return bundleImage("ixPickerOverlaySectionWheel");
}

QImage IXPickerOverlayView::imageForSectionsSeparator()
{
    return bundleImage("ixPickerOverlaySectionsSeparator");
}

QImage IXPickerOverlayView::imageForTexture()
{
    return bundleImage("ixPickerOverlayTexture");
}

QImage IXPickerOverlayView::imageForGlass()
{
    return bundleImage("ixPickerOverlayGlass");
}

void IXPickerOverlayView::layoutSubviews()
{
    ++m_layoutCount;
    // The old skin is dropped and a repaint requested before the early return below, so losing the
    // picker or its columns also clears what was on screen.
    m_pieces.clear();
    m_texturePath = QPainterPath();
    update();
    PickerView *picker = findPickerInView(m_host);
    const int n = picker ? picker->numberOfComponents() : 0;
    if (n == 0)
        return;
    picker->setShowsSelectionIndicator(false);

    const qreal W = picker->width();
    const qreal H = picker->height();
    qreal rowWidths = 0;
    // Each drum is 2 points narrower than its column's row, and neighbouring drums stand 8 points
    // apart. What is left over goes to the side panes: W 320 with rows of 100 and 139 gives drums
    // of 98 and 137, so free is 320 - 8 - 235 = 77.
    for (int i = 0; i < n; ++i)
        rowWidths += picker->rowSizeForComponent(i).width() - 2;
    const qreal free = W - 8 * (n - 1) - rowWidths;
    // Rounding up puts the left edge of the drums on a whole point; the right pane takes the rest.
    // A free width of 77 splits into 39 and 38.
    const qreal L = std::ceil(free * 0.5);
    const qreal R = free - L;

    QPainterPath path;
    // With the odd-even rule the inner rectangle becomes a hole, so the texture fills just the
    // border around the drums: 10 points at top and bottom, L and R at the sides.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(0, 0, W, H);
    path.addRect(L, 10, W - L - R, H - 20);
    m_texturePath = path; // symmetric top to bottom, so the vertical flip leaves it as it is

    m_pieces.append({Piece::LeftPane, QRectF(0, 0, L, H), {}});
    m_pieces.append({Piece::RightPane, QRectF(W - R, 0, R, H), {}});

    // The edge lines are half a point thick, which is one device pixel at scale 2; that scale has
    // its own pair of colours.
    const bool retina = qFuzzyCompare(Fenwold::Screen::screenScale(), 2.0);
    const QColor upper = retina ? QColor(56, 57, 60) : QColor(50, 50, 56);
    const QColor lower = retina ? QColor(60, 60, 71) : QColor(61, 61, 71);
    m_pieces.append({Piece::EdgeLine, QRectF(L, 10, 3, 0.5), upper});
    m_pieces.append({Piece::EdgeLine, QRectF(W - R - 3, 10, 3, 0.5), upper});
    m_pieces.append({Piece::EdgeLine, QRectF(L, H - 10.5, 3, 0.5), lower});
    m_pieces.append({Piece::EdgeLine, QRectF(W - R - 3, H - 10.5, 3, 0.5), lower});

    // Walks the columns from the left pane's edge. In the example above the drums span 39 to 137
    // and 145 to 282, with the separator from 137 to 145; the last drum ends at W - R, where the
    // right pane begins.
    qreal x = L;
    for (int i = 0; i < n; ++i) {
        const qreal w = picker->rowSizeForComponent(i).width();
        m_pieces.append({Piece::Drum, QRectF(x, 0, w - 2, H), {}});
        if (i < n - 1)
            m_pieces.append({Piece::Separator, QRectF(x + w - 2, 0, 8, H), {}});
        x += w - 2 + 8;
    }

    const QImage glass = imageForGlass();
    if (!glass.isNull()) {
        const qreal g = Fenwold::Image::pointSize(glass).height();
        // The glass keeps its own height, centred on a whole point, and reaches 6 points past the
        // drums on both sides: 33 to 288 in the example. It is appended last so that it is painted
        // over the drums and separators.
        m_pieces.append({Piece::Glass, QRectF(L - 6, std::round((H - g) * 0.5), W - free + 12, g), {}});
    }
}

void IXPickerOverlayView::paintEvent(QPaintEvent *)
{
    if (m_pieces.isEmpty())
        return;
    QPainter p(this);
    const QImage texture = imageForTexture();
    if (!texture.isNull())
        p.fillPath(m_texturePath, QBrush(texture));
    // List order is stacking order, so later pieces cover earlier ones, and all of them cover the
    // texture.
    for (const Piece &piece : m_pieces) {
        switch (piece.kind) {
        case Piece::LeftPane:
            p.drawImage(piece.frame, imageForLeftPane());
            break;
        case Piece::RightPane:
            p.drawImage(piece.frame, imageForRightPane());
            break;
        case Piece::EdgeLine:
            p.fillRect(piece.frame, piece.color);
            break;
        case Piece::Drum:
            drawMiddleHalfStretched(p, imageForSectionWheel(), piece.frame);
            break;
        case Piece::Separator:
            drawMiddleHalfStretched(p, imageForSectionsSeparator(), piece.frame);
            break;
        case Piece::Glass:
            drawHorizontalMiddleStretched(p, imageForGlass(), piece.frame);
            break;
        }
    }
}

void IXPickerOverlayView::resizeEvent(QResizeEvent *)
{
    layoutSubviews();
}

void IXPickerOverlayView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        layoutSubviews();
    QWidget::changeEvent(event);
}

bool IXPickerOverlayView::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees every event of the host but reacts to two types. Handing over to the base
    // class lets the host still receive the event.
    if ((event->type() == QEvent::LocaleChange || event->type() == QEvent::Resize) && watched == m_host)
        layoutSubviews();
    return QWidget::eventFilter(watched, event);
}
