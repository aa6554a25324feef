#pragma once

#include <chrono>
#include <functional>

namespace qiv {

// The part of the installation that runs beside the sign-in: one worker
// thread per process, and the one place where the process waits for it.

// Starts the worker, which runs work once it is let go (LetInstallWorkerGo),
// or after start_delay at the latest; a call while a worker runs is ignored.
void StartInstallWorker(std::function<void()> work,
                        std::chrono::milliseconds start_delay = std::chrono::milliseconds(0));

// Lets the worker run its work now. The sign-in page calls this once it has
// loaded: until then the page has the machine's cores and disk to itself.
void LetInstallWorkerGo();

// Lets the worker go and waits until it has ended, at most limit; true when
// it has (or none was started). The launcher's exit and a hand-over to a new
// build come here first, so neither cuts a step short.
bool AwaitInstallWorker(std::chrono::milliseconds limit);

// What an exit or a hand-over gives the installation at most: long enough
// for a slow disk to take the self-copy, short enough that a stuck file
// system cannot keep the launcher from ending.
inline constexpr std::chrono::milliseconds kInstallWaitLimit{20000};

}  // namespace qiv
