// Drives a running morvane.exe from another process, as a user would: window messages to its
// controls, keys and mouse clicks through the system's input, and the boxes it raises read and
// answered through their own controls.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "commands/Commands.h"
#include "common/WideText.h"

namespace morvane::wintest {

// The program under test, and where the recorded browser writes the addresses it was handed.
// Set by the test program's main from its environment.
extern std::wstring ProgramPath;
extern std::wstring OpenedLogPath;

// What a box showed.
struct SeenBox {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
  bool icon = false;
  std::vector<std::string> buttons;
  RECT rect = {};
  bool ownerDisabled = false;  // the main window took no input while the box was up
};

// A press that runs in the background until the program has handled it; it may show a modal
// window meanwhile.
class PendingClick {
 public:
  explicit PendingClick(HWND button);
  ~PendingClick();
  bool Done() const { return done_; }
  // Waits up to the timeout; true when the press was handled.
  bool Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class Morvane {
 public:
  Morvane();
  ~Morvane();
  Morvane(const Morvane&) = delete;
  Morvane& operator=(const Morvane&) = delete;

  bool Started() const { return main_ != nullptr; }
  HWND Main() const { return main_; }
  DWORD Thread() const { return thread_; }
  HANDLE Process() const { return process_.hProcess; }
  HWND Control(int id) const { return GetDlgItem(main_, id); }
  HWND Button(std::string_view name) const;
  HWND AreaControl(Area area) const;

  // An area's whole text as code page bytes (line breaks as CR LF), through WM_GETTEXT.
  std::string Read(Area area) const;
  // Sets an area's whole text through WM_SETTEXT, in the areas' form of ansi.
  void Write(Area area, std::string_view ansi) const;
  void Fill(std::string_view upper, std::string_view lower) const {
    Write(Area::Encode, upper);
    Write(Area::Decode, lower);
  }

  // Clicks the button (BM_CLICK) and answers every box it raises with its OK button.
  std::vector<SeenBox> Click(std::string_view name);
  std::vector<SeenBox> Click(HWND button);

  // A visible top-level window of the program's window thread of class cls, or null.
  HWND FindWindowOfClass(const wchar_t* cls) const;
  // Waits for a box for up to timeout; answers it with OK and returns what it showed.
  std::optional<SeenBox> AnswerBox(std::chrono::milliseconds timeout);
  // Waits until the program has ended, up to the timeout.
  bool WaitForExit(std::chrono::milliseconds timeout);

 private:
  PROCESS_INFORMATION process_ = {};
  HWND main_ = nullptr;
  DWORD thread_ = 0;
};

// A window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window);
std::string TextOf(HWND window);  // UTF-8, through WM_GETTEXT
std::wstring ClassOf(HWND window);

// System input, as from the keyboard and the mouse.
enum Modifier : unsigned { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };
void PressKey(WORD vk, unsigned modifiers = None);
void ClickAt(POINT screen);
void ClickOn(HWND control);

// Polls until condition holds, up to timeout.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(2);
  }
  return true;
}

// The addresses handed to the browser so far, one a line.
std::vector<std::string> OpenedAddresses();

}  // namespace morvane::wintest
