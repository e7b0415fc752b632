#pragma once

#include <QObject>

#include <functional>

// Block helpers: run a function later, in the background or on the main thread. No state.
namespace Fenwold::Object {

// Runs the block once on the current thread's event loop after the delay (seconds), through the
// Clock. With a context, nothing runs once the context is destroyed.
void scheduleBlockAfterDelay(std::function<void()> block, double delay,
                             const QObject *context = nullptr);
// Runs the block on a new background thread.
void performBlockInBackground(std::function<void()> block);
// Runs the block on the main thread. On the main thread it runs at once; from another thread the
// caller waits for it when `waitUntilDone` is true.
void performBlockOnMainThread(std::function<void()> block, bool waitUntilDone = false);

} // namespace Fenwold::Object
