// Work run from a window's thread under the wait cursor: the thread's windows are painted and
// answer messages while it runs, the user's input of that time is dropped, and the cursor is
// back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/win32/Driver.h"
#include "win32/Busy.h"

namespace morvane::wintest {
namespace {

// A real window on the test's own thread receives messages while RunUnderWaitCursor runs a job.
// Proc notes what arrives in the fixture's Seen, reached through a global pointer, and the job and
// the test body read it from there. SetUp sets that pointer and the waiting flag's address before
// it creates the window, because Proc follows both without a check.
constexpr UINT Sent = WM_APP;
constexpr UINT Posted = WM_APP + 1;
constexpr UINT Quit = WM_APP + 2;

struct Seen {
  // Atomic because Proc writes on the window's thread while the job waits on these values.
  std::atomic<int> paints{0};
  std::atomic<int> keys{0};
  std::atomic<bool> sent{false}, posted{false};
  std::atomic<bool> waitCursorInHandler{false}, waitingInHandler{false};
  // The flag handed to RunUnderWaitCursor, so Proc can record its value in the middle of a job.
  bool* waiting = nullptr;
};
Seen* seen = nullptr;

HCURSOR WaitCursorHandle() {
  return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT));
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      // BeginPaint validates the update region; without it WM_PAINT would come again endlessly.
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      ++seen->paints;
      return 0;
    }
    case WM_KEYDOWN:
      ++seen->keys;
      return 0;
    case Sent:
      // Comparing handles works because system cursors are shared: each load returns the same
      // handle.
      seen->waitCursorInHandler = GetCursor() == WaitCursorHandle();
      seen->waitingInHandler = *seen->waiting;
      seen->sent = true;
      return 0;
    case Posted:
      seen->posted = true;
      return 0;
    case Quit:
      PostQuitMessage(7);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// Handles every message of this thread for a while.
void PumpFor(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  }
}

class BusyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = &state;
    state.waiting = &waiting;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MorvaneBusyTest";
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    RegisterClassW(&wc);
    window = CreateWindowExW(0, wc.lpszClassName, L"busy", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                             300, 200, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    SetForegroundWindow(window);
    SetFocus(window);
    // Lets the first paints and the activation pass, so that the cursor and the paint count set
    // below start from a settled window.
    PumpFor(std::chrono::milliseconds(300));
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }));
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    state.paints = 0;
  }
  void TearDown() override {
    // The window goes first, then its thread's leftover messages, so none reach the next test;
    // seen is cleared last because Proc may need it until then.
    if (window) DestroyWindow(window);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    seen = nullptr;
  }

  Seen state;
  bool waiting = false;
  HWND window = nullptr;
};

TEST_F(BusyTest, ALongJobKeepsTheWindowAnsweringAndDropsTheInputOfThatTime) {
  const HCURSOR before = GetCursor();
  // Starts true, so the check after the job passes only if the job got as far as setting it.
  bool keyDuring = true;
  RunUnderWaitCursor(
      [&] {
        // Each of these returns only because the window's thread handles it meanwhile.
        SendMessageW(window, Sent, 0, 0);
        PostMessageW(window, Posted, 0, 0);
        InvalidateRect(window, nullptr, TRUE);
        // Posting and invalidating return at once, so the job has to wait for their effects.
        EXPECT_TRUE(WaitUntil([&] { return state.posted && state.paints > 0; }));
        // A key typed now is the user's input.
        INPUT key[2] = {};
        key[0].type = key[1].type = INPUT_KEYBOARD;
        key[0].ki.wVk = key[1].ki.wVk = 'A';
        key[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, key, sizeof(INPUT));
        Sleep(100);
        // More messages after it are handled, the key not.
        state.posted = false;
        PostMessageW(window, Posted, 0, 0);
        EXPECT_TRUE(WaitUntil([&] { return state.posted.load(); }));
        SendMessageW(window, Sent, 0, 0);
        keyDuring = state.keys > 0;
      },
      waiting);
  EXPECT_TRUE(state.sent);
  EXPECT_TRUE(state.waitCursorInHandler);
  EXPECT_TRUE(state.waitingInHandler);
  EXPECT_FALSE(keyDuring);
  EXPECT_FALSE(waiting);
  EXPECT_EQ(GetCursor(), before);
  // The key is not handled afterwards either: it was dropped.
  PumpFor(std::chrono::milliseconds(300));
  EXPECT_EQ(state.keys, 0);
  // A key typed now is handled.
  PressKey('B');
  EXPECT_TRUE(WaitUntil([&] {
    // The window belongs to this thread, so the condition must pump messages itself for the key to
    // arrive.
    PumpFor(std::chrono::milliseconds(10));
    return state.keys > 0;
  }));
}

TEST_F(BusyTest, AQuitRequestMetWhileWaitingIsMadeAgainAfterwards) {
  RunUnderWaitCursor(
      [&] {
        PostMessageW(window, Quit, 0, 0);
        // Keeps the job running long enough for Quit to be handled during the wait.
        Sleep(200);
      },
      waiting);
  MSG msg;
  // PeekMessageW does not wait, so the quit request must be pending already; its 7 is the exit
  // code Proc posted.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(BusyTest, WhatTheJobThrowsIsThrownAndTheCursorIsBack) {
  const HCURSOR before = GetCursor();
  // With 0 the job throws at once, with 200 only after the wait has lasted a while.
  for (const DWORD delay : {0, 200}) {
    SCOPED_TRACE(delay);
    EXPECT_THROW(RunUnderWaitCursor(
                     [&] {
                       Sleep(delay);
                       throw std::runtime_error("failed");
                     },
                     waiting),
                 std::runtime_error);
    EXPECT_FALSE(waiting);
    EXPECT_EQ(GetCursor(), before);
  }
}

}  // namespace
}  // namespace morvane::wintest
