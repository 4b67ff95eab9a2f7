/*
 * Runs a job on a worker thread while the calling thread goes on handling its messages, without
 * the user's input. RunUnderWaitCursor waits briefly first, and pumps messages only for a job that
 * takes longer. An event signals the end, and the join after it makes the worker's exception
 * readable here.
 */
#include "win32/Busy.h"

#include <exception>
#include <thread>

namespace morvane {
namespace {

// The user's input: keys, mouse buttons, wheel and moves, on a window's client area or frame.
bool IsUserInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_INPUT ||
         message == WM_NCMOUSEHOVER || message == WM_NCMOUSELEAVE;
}

void PumpDroppingInputUntil(HANDLE done) {
  bool quit = false;
  WPARAM quitCode = 0;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Waiting goes on, because the job still uses the caller's variables. The quit is posted
        // again after the loop.
        quit = true;
        quitCode = msg.wParam;
        continue;
      }
      if (IsUserInput(msg.message)) continue;
      DispatchMessageW(&msg);
    }
    // The event is handle 0, so a result of 1 means new messages; any other result ends the loop.
    if (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0 + 1)
      break;
  }
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

// The wait cursor from construction until destruction, however the work ends.
class WaitCursor {
 public:
  explicit WaitCursor(bool& waiting)
      : waiting_(waiting),
        before_(SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)))) {
    waiting_ = true;
  }
  ~WaitCursor() {
    waiting_ = false;
    SetCursor(before_);
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool& waiting_;
  HCURSOR before_;
};

}  // namespace

void DropPendingInput() {
  MSG msg;
  // Looks at input messages only, but a quit request can still turn up and must not be lost.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!IsUserInput(msg.message)) DispatchMessageW(&msg);
  }
}

void RunUnderWaitCursor(const std::function<void()>& job, bool& waiting, DWORD quickMs) {
  WaitCursor wait(waiting);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!done) {
    // Without an event the job runs right here, and its exceptions pass straight to the caller.
    job();
    return;
  }
  std::exception_ptr failure;
  std::thread worker([&] {
    // An exception leaving a thread's function would end the program, so it is carried over.
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
    SetEvent(done);
  });
  if (WaitForSingleObject(done, quickMs) != WAIT_OBJECT_0) PumpDroppingInputUntil(done);
  worker.join();
  CloseHandle(done);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace morvane
