// Work that may take a while, run from a window's thread without freezing its windows.
#pragma once

#include <windows.h>

#include <functional>

namespace morvane {

// Runs job on a worker thread under the wait cursor and returns once it has ended; what job
// throws is thrown here. A job that has not ended after quickMs is waited for handling every
// message of this thread (painting, sent and posted messages, timers) but the user's input
// (keys, mouse buttons and moves), which is dropped: nothing else can start meanwhile or
// afterwards from a key or click of that time. A quit request met while waiting is made again
// at the end. waiting is true while the wait cursor is up, for the window's WM_SETCURSOR.
void RunUnderWaitCursor(const std::function<void()>& job, bool& waiting, DWORD quickMs = 30);

// Drops the user's input (keys, mouse buttons and moves) waiting in this thread's queue: what
// came while the windows were busy writing a result.
void DropPendingInput();

}  // namespace morvane
