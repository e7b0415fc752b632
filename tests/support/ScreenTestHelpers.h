#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <utility>

// Small helpers of the screen and widget tests.
namespace VelmorTest {

// The log so far, leaving it empty.
inline QStringList take(QStringList &log)
{
    return std::exchange(log, {});
}

// Runs the deletions that deleteLater() scheduled (screens released by stacks and windows).
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace VelmorTest
