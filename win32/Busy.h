// Work that may take a while, run from a window's thread without freezing its windows.
#pragma once

#include <windows.h>

#include <functional>

namespace morvane {

// Runs job on a worker thread under the wait cursor and returns once it has ended; what job
// throws is thrown here. A job that has not ended after quickMs is waited for handling every
// message of this thread but user input (painting, sent and posted messages, timers): the
// windows stay painted, and the input waits in the queue until afterwards, so nothing else can
// start meanwhile. A quit request met while waiting is made again at the end. waiting is true
// while the wait cursor is up, for the window's WM_SETCURSOR.
void RunUnderWaitCursor(const std::function<void()>& job, bool& waiting, DWORD quickMs = 30);

}  // namespace morvane
