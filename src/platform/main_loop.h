// The one way from a worker thread onto the main loop (the default main
// context, which the main thread runs).
#pragma once

#include <chrono>
#include <functional>

namespace qiv {

// Queues fn to run once on the main loop, after what is queued already.
// From any thread; never runs fn before returning.
void RunOnMainLoop(std::function<void()> fn);

// Runs fn on the main loop and waits for it to return, at most limit; true
// when it ran in time. On the thread that runs the main loop, fn runs at
// once. After a timeout fn may still run later, so it must hold (by value or
// shared pointer) whatever it touches.
bool RunOnMainLoopAndWait(std::function<void()> fn, std::chrono::milliseconds limit);

}  // namespace qiv
