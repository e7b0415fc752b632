/*
 * Shows the state of a connection as an icon with a short text. startConnect() starts a repeating
 * timer that steps the dots and sets the icon spinning; both outcomes go through stop() first,
 * then either hide the view or show the failure.
 */
#include "ConnectionIndicator.h"

#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "ImageView.h"
#include "Label.h"

ConnectionIndicator::ConnectionIndicator(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame.x(), frame.y(), 80, 30);
    m_indicator = new ImageView(this);
    m_indicator->setGeometry(5, 5, 20, 20);
    m_toast = new Label(this);
    m_toast->setGeometry(25, 0, 55, 30);
    m_toast->setBackgroundColor(Qt::transparent);
    m_toast->setTextColor(Fenwold::Color::darkGray());
    m_toast->setFont(Fenwold::Label::defaultFont(-4, false));
    m_timer = new ClockTimer(this);
    m_timer->setInterval(kTickMsec);
    connect(m_timer, &ClockTimer::timeout, this, &ConnectionIndicator::onFire);
}

void ConnectionIndicator::setVisible(bool visible)
{
    // Remembered in either case, because isShown() answers from it while there is no parent.
    // Passing the call on to QWidget without a parent would open a window.
    m_detachedShown = visible;
    if (parentWidget())
        QWidget::setVisible(visible);
}

void ConnectionIndicator::startConnect()
{
    setVisible(true);
    m_indicator->setImage(Fenwold::Image::pixmapNamed(QStringLiteral("connection_refresh")));
    m_toast->setText(QStringLiteral("连接中..."));
    m_repeatTimes = 0;
    m_timer->start();
    // Shows the first text at once instead of after 800 ms.
    onFire();
    m_indicator->startSpinning(kSpinPeriodMsec);
}

void ConnectionIndicator::onFire()
{
    static const QString texts[] = {QStringLiteral("连接中"), QStringLiteral("连接中."), QStringLiteral("连接中.."),
                                    QStringLiteral("连接中...")};
    // The remainder makes the texts repeat: counts 0 to 3 go from no dots to three, and 4 starts
    // again with none.
    m_toast->setText(texts[m_repeatTimes % 4]);
    ++m_repeatTimes;
}

void ConnectionIndicator::stop()
{
    m_timer->stop();
    m_indicator->stopSpinning();
    // The spin can end at any angle, so the icon is set upright for the next picture.
    m_indicator->setRotation(0);
}

void ConnectionIndicator::connectSuccess()
{
    stop();
    setVisible(false);
}

void ConnectionIndicator::connectFailed()
{
    stop();
    m_indicator->setImage(Fenwold::Image::pixmapNamed(QStringLiteral("connection_failed")));
    m_toast->setText(QStringLiteral("未连接"));
}
