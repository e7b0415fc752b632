/*
 * Runs a function later, on a new thread or on the main thread; an empty function is ignored.
 */
#include "FenwoldObject.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QThread>

#include <cmath>
#include <limits>

namespace Fenwold::Object {

void scheduleBlockAfterDelay(std::function<void()> block, double delay, const QObject *context)
{
    if (!block)
        return;
    // Rounded up so that the timer is not set shorter than asked: 0.0004 s becomes 1 ms. NaN and
    // infinity count as no delay.
    double msec = std::isfinite(delay) ? std::ceil(delay * 1000.0) : 0.0;
    if (msec < 0)
        msec = 0;
    if (msec > std::numeric_limits<int>::max())
        msec = std::numeric_limits<int>::max();
    ClockTimer::singleShot(int(msec), context, std::move(block));
}

void performBlockInBackground(std::function<void()> block)
{
    if (!block)
        return;
    QThread *thread = QThread::create(std::move(block));
    // Nothing else owns the thread object. Its deletion is queued to the thread that called this
    // function.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void performBlockOnMainThread(std::function<void()> block, bool waitUntilDone)
{
    if (!block)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    // A blocking queued call to the caller's own thread would deadlock, so the block runs directly
    // there, and also when no application object exists.
    if (!app || QThread::currentThread() == app->thread()) {
        block();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(block),
                              waitUntilDone ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

} // namespace Fenwold::Object
