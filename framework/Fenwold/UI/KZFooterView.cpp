/*
 * Shows a centred status text across the full width with a spinner near the left edge, both placed
 * again by layoutParts whenever the size changes.
 */
#include "KZFooterView.h"

#include "ActivityIndicatorView.h"
#include "Label.h"

KZFooterView::KZFooterView(const QRectF &frame, QWidget *parent)
    : QWidget(parent)
    , m_statusLabel(new Label(this))
    , m_activityView(new ActivityIndicatorView(ActivityIndicatorView::Style::Gray, this))
{
    QFont f = m_statusLabel->font();
    f.setPixelSize(13);
    f.setBold(true);
    m_statusLabel->setFont(f);
    m_statusLabel->setTextColor(QColor(110, 110, 130));
    m_statusLabel->setShadowColor(QColor::fromRgbF(0.9, 0.9, 0.9));
    m_statusLabel->setShadowOffset(QPointF(0, 1));
    m_statusLabel->setBackgroundColor(Qt::transparent);
    m_statusLabel->setTextAlignment(Qt::AlignHCenter);
    setGeometry(frame.toRect());
    // The resize event for the geometry set above comes only when the widget is shown, so the
    // parts are placed here too.
    layoutParts();
}

void KZFooterView::layoutParts()
{
    // Both parts are centred vertically: at height 44 the label starts at y = 7 and the spinner at
    // y = 12. Below a height of 30 the label's y turns negative and it sticks out evenly at top
    // and bottom.
    m_statusLabel->setGeometry(0, (height() - 30) / 2, width(), 30);
    m_activityView->setGeometry(25, (height() - 20) / 2, 20, 20);
}

void KZFooterView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void KZFooterView::showTitleWithActivity(const QString &title, bool activity)
{
    m_statusLabel->setText(title);
    if (activity)
        m_activityView->startAnimating();
    else
        m_activityView->stopAnimating();
}
