/*
 * Shows a bubble with a title, a subtitle and up to two side widgets borrowed from an annotation
 * view. showFor() takes the widgets over and connects their clicks, then refreshTexts() copies the
 * texts and has relayout() size the bubble. release() ends the loan; it runs before each new one
 * and on destruction, so the widgets go back to a view that still exists.
 */
#include "MapCalloutView.h"

#include "MapAnnotation.h"
#include "MapAnnotationView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPad = 8;
// Height and half width of the pointer. relayout() adds it below the body and paintEvent() takes
// it off again, so the two must agree.
constexpr int kArrow = 8;
constexpr int kMinWidth = 80;
constexpr int kMaxTextWidth = 220;
} // namespace

MapCalloutView::MapCalloutView(QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_subtitle(new QLabel(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    QFont bold = font();
    bold.setPixelSize(14);
    bold.setBold(true);
    m_title->setFont(bold);
    QFont small = font();
    small.setPixelSize(12);
    m_subtitle->setFont(small);
    m_subtitle->setStyleSheet(QStringLiteral("color: #555555"));
    // Lets presses on the labels through to the callout, so a tap on the text counts as a tap on
    // the body.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

MapCalloutView::~MapCalloutView()
{
    release();
}

void MapCalloutView::showFor(MapAnnotationView *view)
{
    // Also when the view is the same one, or its buttons would be connected twice. A null view
    // just closes the callout.
    release();
    m_view = view;
    if (!view)
        return;
    m_left = view->leftCalloutAccessoryView();
    m_right = view->rightCalloutAccessoryView();
    for (QWidget *w : {m_left.data(), m_right.data()}) {
        if (!w)
            continue;
        w->setParent(this);
        // Needed because the view keeps its accessories hidden.
        w->show();
        // Only an accessory that is itself a button reports clicks, not one nested in a container.
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            m_connections.append(connect(button, &QAbstractButton::clicked, this, [this, button] { emit accessoryTapped(button); }));
    }
    refreshTexts();
    show();
    raise();
}

void MapCalloutView::release()
{
    // Without this a returned button would go on reporting taps here.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    for (QWidget *w : {m_left.data(), m_right.data()}) {
        if (!w)
            continue;
        w->hide();
        // When the view is gone, nobody else is left to own the widget. m_view is therefore
        // cleared only after this loop.
        if (m_view)
            w->setParent(m_view); // back to its view, still hidden
        else
            w->deleteLater();
    }
    m_left.clear();
    m_right.clear();
    m_view.clear();
    hide();
}

void MapCalloutView::refreshTexts()
{
    MapAnnotation *a = m_view ? m_view->annotation() : nullptr;
    m_title->setText(a ? a->title() : QString());
    m_subtitle->setText(a ? a->subtitle() : QString());
    m_subtitle->setVisible(!m_subtitle->text().isEmpty());
    relayout();
}

QString MapCalloutView::titleText() const
{
    return m_title->text();
}

QString MapCalloutView::subtitleText() const
{
    return m_subtitle->text();
}

void MapCalloutView::relayout()
{
    const QSize ts = m_title->sizeHint().boundedTo(QSize(kMaxTextWidth, 100));
    // showFor() lays out before show(), when isVisible() is still false for the labels, so the
    // text decides. Without a subtitle the size is invalid, with width -1, and cannot win the
    // maximum below.
    const QSize ss = m_subtitle->isVisible() || !m_subtitle->text().isEmpty() ? m_subtitle->sizeHint().boundedTo(QSize(kMaxTextWidth, 100)) : QSize();
    int textW = std::max(ts.width(), ss.width());
    int textH = ts.height() + (ss.isValid() ? ss.height() : 0);
    int x = kPad;
    int bodyH = std::max(textH, 0) + 2 * kPad;
    if (m_left)
        bodyH = std::max(bodyH, m_left->sizeHint().height() + 2 * kPad);
    if (m_right)
        bodyH = std::max(bodyH, m_right->sizeHint().height() + 2 * kPad);
    // x runs from left to right and includes the padding. A 30x30 left widget beside an 18 high
    // title makes the body 46 high, stands at (8, 8) and moves the text to x = 46.
    if (m_left) {
        const QSize s = m_left->sizeHint();
        m_left->setGeometry(x, (bodyH - s.height()) / 2, s.width(), s.height());
        x += s.width() + kPad;
    }
    const int textTop = (bodyH - textH) / 2;
    m_title->setGeometry(x, textTop, textW, ts.height());
    if (ss.isValid())
        m_subtitle->setGeometry(x, textTop + ts.height(), textW, ss.height());
    x += textW + kPad;
    if (m_right) {
        const QSize s = m_right->sizeHint();
        m_right->setGeometry(x, (bodyH - s.height()) / 2, s.width(), s.height());
        x += s.width() + kPad;
    }
    // A 60 wide title alone gives x = 76, which is widened to 80.
    resize(std::max(x, kMinWidth), bodyH + kArrow);
}

void MapCalloutView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the one-pixel outline on whole pixels.
    const QRectF body(0.5, 0.5, width() - 1, height() - kArrow - 1);
    QPainterPath path;
    path.addRoundedRect(body, 6, 6);
    QPainterPath arrow;
    const double cx = width() / 2.0;
    // Starts one pixel inside the body so the shapes overlap and united() leaves no line between
    // them.
    arrow.moveTo(cx - kArrow, body.bottom() - 1);
    arrow.lineTo(cx, height() - 0.5);
    arrow.lineTo(cx + kArrow, body.bottom() - 1);
    arrow.closeSubpath();
    path = path.united(arrow);
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(Qt::white);
    p.drawPath(path);
}

void MapCalloutView::mousePressEvent(QMouseEvent *event)
{
    // Accepted so that the press does not travel on to the parent widget.
    event->accept();
}

void MapCalloutView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Dragging off the callout before letting go cancels the tap.
    if (rect().contains(event->position().toPoint()))
        emit bodyTapped();
}
