#pragma once

#include "AlertView.h"
#include "Toast.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QTest>
#include <QWidget>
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

// The alert shown over `host` now, or nullptr.
inline AlertView *visibleAlert(QWidget *host)
{
    if (!host)
        return nullptr;
    for (AlertView *alert : host->findChildren<AlertView *>())
        if (alert->isPanelVisible())
            return alert;
    return nullptr;
}

// The texts of the toasts shown over `host` now.
inline QStringList toastTexts(QWidget *host)
{
    QStringList out;
    if (host)
        for (Toast *toast : Toast::visibleToasts(host))
            out << toast->text();
    return out;
}

// A tap where `target` is on the window: its centre must be inside the window and show the target
// (not a widget over it, such as the progress display, nor the edge of the window); else nothing
// is tapped and the answer is false.
inline bool tapWhereItIs(QWidget *window, QWidget *target)
{
    const QPoint centre = target->mapTo(window, target->rect().center());
    QWidget *hit = window->rect().contains(centre) ? window->childAt(centre) : nullptr;
    if (!hit || (hit != target && !target->isAncestorOf(hit)))
        return false;
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, centre));
    return true;
}

} // namespace VelmorTest
