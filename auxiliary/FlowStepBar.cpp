/*
 * Places the step pictures in equal columns and a line across each column border. The constructor
 * fills both lists in order, and setStepIndex relies on line j - 1 leading to step j.
 */
#include "FlowStepBar.h"

#include "FenwoldImage.h"
#include "ImageView.h"

#include <cmath>

namespace {
void centre(QWidget *view, qreal x, qreal y)
{
    view->move(qRound(x - view->width() / 2.0), qRound(y - view->height() / 2.0));
}
} // namespace

FlowStepBar::FlowStepBar(const QRect &frame, const QStringList &stepImages, qreal offset, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    if (stepImages.size() < 2 || stepImages.size() % 2 != 0)
        return;
    const int s = int(stepImages.size() / 2);
    // Eight names in a 320 wide frame give 4 columns of 80: pictures centred at 40, 120, 200, 280,
    // lines at 80, 160, 240.
    const qreal w = qreal(frame.width()) / s;
    const qreal y = frame.height() / 2.0 - offset;
    for (int k = 0; k < s; ++k) {
        auto *step = new ImageView(Fenwold::Image::pixmapNamed(stepImages.at(2 * k)), this);
        step->setHighlightedImage(Fenwold::Image::pixmapNamed(stepImages.at(2 * k + 1)));
        step->resize(ImageView::imageSize(step->image()).toSize());
        centre(step, w * k + w / 2, y);
        m_steps << step;
        if (k >= 1) {
            auto *line = new ImageView(this);
            line->setImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(QStringLiteral("stepLine")), 1, 1));
            line->setHighlightedImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(QStringLiteral("stepLine_p")), 1, 1));
            // The line fills the gap between two pictures: 30 wide ones in columns of 80 leave 50.
            line->resize(int(std::trunc(w - step->width())), 2); // 1.5 pt on a whole-point grid
            centre(line, w * k, y);
            line->lower();
            m_lines << line;
        }
    }
}

void FlowStepBar::setStepIndex(int index)
{
    if (index < 0 || index > m_steps.size() || m_lines.size() != m_steps.size() - 1)
        return;
    for (int j = 0; j < m_steps.size(); ++j) {
        m_steps.at(j)->setHighlighted(j < index);
        if (j >= 1)
            m_lines.at(j - 1)->setHighlighted(j < index);
    }
}
