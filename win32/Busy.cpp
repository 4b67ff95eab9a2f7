#include "win32/Busy.h"

#include <exception>
#include <thread>

namespace morvane {
namespace {

void PumpAllButInputUntil(HANDLE done) {
  bool quit = false;
  WPARAM quitCode = 0;
  constexpr UINT kinds = QS_PAINT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_TIMER | QS_HOTKEY;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0,
                        PM_REMOVE | PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = msg.wParam;
        continue;
      }
      DispatchMessageW(&msg);
    }
    if (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, kinds) != WAIT_OBJECT_0 + 1) break;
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

void RunUnderWaitCursor(const std::function<void()>& job, bool& waiting, DWORD quickMs) {
  WaitCursor wait(waiting);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!done) {
    job();
    return;
  }
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
    SetEvent(done);
  });
  if (WaitForSingleObject(done, quickMs) != WAIT_OBJECT_0) PumpAllButInputUntil(done);
  worker.join();
  CloseHandle(done);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace morvane
