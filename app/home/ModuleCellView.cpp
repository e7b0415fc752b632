/*
 * Builds a two-part tile from fixed geometry and turns mouse releases on it into callbacks. The
 * constructor lays two plain half-width widgets underneath, then puts the gauge and six labels
 * over them as siblings. The setters store each text and push it to its label, so the getters
 * answer from the stored copy. Mouse events of the two halves come through the event filter, which
 * runs the block stored for the half that was hit.
 */
#include "ModuleCellView.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldScreen.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "Label.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

// All positions are worked out once from the frame given here; a later resize does not lay the
// children out again.
ModuleCellView::ModuleCellView(const QRectF &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame.toRect());
    const qreal w = frame.width();
    const qreal h = frame.height();
    Fenwold::View::setBackgroundColor(this, Fenwold::Color::colorWithHexString(u"#f4f4f4"_s));

    m_left = new QWidget(this);
    m_left->setGeometry(QRectF(0, 0, w / 2, h).toRect());
    m_right = new QWidget(this);
    m_right->setGeometry(QRectF(w / 2, 0, w / 2, h).toRect());
    m_left->installEventFilter(this);
    m_right->installEventFilter(this);

    // The gauge is a square of 70% of the height, centred in the left half: a 320 by 100 tile
    // gives s = 70 at x = 45, y = 15.
    const qreal s = 0.7 * h;
    const QRectF gauge((w / 2 - s) / 2, (h - s) / 2, s, s);
    auto *background = new ImageView(Fenwold::Image::pixmapNamed(u"home_processbg"_s), this);
    background->setGeometry(gauge.adjusted(-3, -3, 3, 3).toRect());
    background->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_gauge = new CircularProgressView(this);
    m_gauge->setGeometry(gauge.toRect());

    const bool large = Fenwold::Screen::isLargeScreen();
    const int valueSize = Fenwold::Screen::isSmallScreen() ? 28 : 40;
    // Side of the largest square that fits inside the gauge's circle, so the texts stay within the
    // ring. For s = 70 it is about 49.5, inset by d of about 10.3; the value takes the upper 80%
    // and the caption the rest.
    const qreal inner = std::sqrt(s * s / 2);
    const qreal d = (s - inner) / 2;
    // Reparenting gives the tile ownership of the label. Labels lie over the halves, so they must
    // let the mouse through or taps on text would miss the filter.
    auto place = [this](int index, Label *label) {
        label->setParent(this);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_labels[index] = label;
    };
    place(0, Fenwold::Label::labelDefaultWithFrame(
                 QRectF(gauge.x() + d, gauge.y() + d, inner, 0.8 * inner).toRect()));
    place(1, Fenwold::Label::labelDefaultWithFrameWithColor(
                 QRectF(gauge.x() + d, gauge.y() + d + 0.8 * inner, inner, inner / 5).toRect(), u"#b4b4b4"_s));
    QFont valueFont = m_labels[0]->font();
    valueFont.setPixelSize(valueSize);
    m_labels[0]->setFont(valueFont);
    QFont captionFont = m_labels[1]->font();
    // At least 1, because Qt rejects a pixel size of zero or less on a very low tile.
    captionFont.setPixelSize(qMax(1, qRound(0.9 * inner / 5)));
    m_labels[1]->setFont(captionFont);
    for (int i : {0, 1})
        m_labels[i]->setTextAlignment(Qt::AlignCenter);

    const qreal c = large ? 80 : 64;
    // Centres two 18-high rows with a gap of 10: for h = 100 the rows start at 27 and 55.
    const qreal y0 = (h - 36 - 10) / 2;
    const qreal valueX = w / 2 + c;
    place(2, Fenwold::Label::labelDefaultWithFrameWithColor(QRectF(w / 2, y0, c, 18).toRect(), u"#a8a8a8"_s));
    place(3, Fenwold::Label::labelDefaultWithFrameWithColor(QRectF(valueX, y0, w - 10 - valueX, 18).toRect(),
                                                            u"#ff6ea1"_s));
    place(4, Fenwold::Label::labelDefaultWithFrameWithColor(QRectF(w / 2, y0 + 28, c, 18).toRect(), u"#a8a8a8"_s));
    place(5, Fenwold::Label::labelDefaultWithFrameWithColor(QRectF(valueX, y0 + 28, w - 10 - valueX, 18).toRect(),
                                                            u"#ff6ea1"_s));
    for (int i = 2; i < 6; ++i) {
        QFont font = m_labels[i]->font();
        font.setPixelSize(large ? 17 : 14);
        m_labels[i]->setFont(font);
        m_labels[i]->setBackgroundColor(Qt::transparent);
    }
    for (Label *label : m_labels)
        label->setAdjustsFontSizeToFitWidth(true);
}

void ModuleCellView::setTitle(const QString &text)
{
    m_title = text;
    m_labels[0]->setText(text);
}

void ModuleCellView::setSubTitle(const QString &text)
{
    m_subTitle = text;
    m_labels[1]->setText(text);
}

void ModuleCellView::setSubDetailTitle1(const QString &text)
{
    m_subDetailTitle1 = text;
    m_labels[2]->setText(text);
}

void ModuleCellView::setSubDetail1(const QString &text)
{
    m_subDetail1 = text;
    m_labels[3]->setText(text);
}

void ModuleCellView::setSubDetailTitle2(const QString &text)
{
    m_subDetailTitle2 = text;
    m_labels[4]->setText(text);
}

void ModuleCellView::setSubDetail2(const QString &text)
{
    m_subDetail2 = text;
    m_labels[5]->setText(text);
}

void ModuleCellView::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    m_labels[0]->setTextColor(color);
}

// NaN is shown as 0, since it would slip through range comparisons. Other values are only scaled
// here, so 130 goes to the gauge as 1.3.
void ModuleCellView::setPercent(double percent, bool animated)
{
    m_gauge->setProgress(std::isnan(percent) ? 0 : percent / 100, animated);
}

void ModuleCellView::setNeedsDisplay()
{
    update();
    m_gauge->setProgress(m_gauge->progress(), false);
}

bool ModuleCellView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == m_left || watched == m_right))
        return true; // so that the release comes to the same half
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        auto *half = qobject_cast<QWidget *>(watched);
        // The position is relative to the half that took the press, so dragging off it before
        // letting go runs nothing.
        if (half && half->rect().contains(mouse->position().toPoint())) {
            // Works on a copy, so a block may replace itself through the setter while it runs.
            // With no block set, the release is still consumed.
            const std::function<void()> block = watched == m_left ? m_leftClick : watched == m_right ? m_rightClick : nullptr;
            if (block)
                block();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
