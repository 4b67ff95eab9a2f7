/*
 * Starts the program, finds its main window by class on its first thread, and works it through
 * messages and system input. A button press blocks its sender while a modal box is up, so it runs
 * on a thread of its own while the caller polls for boxes, reads each one and answers it. Text is
 * fetched as UTF-16 and converted for the caller. Sends that carry text or presses have time
 * limits, so a hung program cannot stall a test for good.
 */
#include "tests/win32/Driver.h"

#include <cstdio>
#include <fstream>

#include "codepage/CodePage.h"
#include "win32/ControlIds.h"

namespace morvane::wintest {

std::wstring ProgramPath;
std::wstring OpenedLogPath;

namespace {

std::wstring WideTextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 30000, &length))
    return {};
  // One more than the length, because WM_GETTEXT counts the terminator in the size it is given:
  // "Man" has length 3 and needs 4, and the reply is 3 again.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 30000, &got);
  // A send that fails leaves got at 0, which makes the text empty.
  text.resize(static_cast<std::size_t>(got));
  return text;
}

// Carries the thread and class wanted into the enumeration callback, and the window found back
// out.
struct Search {
  DWORD thread;
  const wchar_t* cls;
  HWND found;
};

BOOL CALLBACK FindInThread(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  if (IsWindowVisible(window) && ClassOf(window) == search->cls) {
    search->found = window;
    // FALSE ends the enumeration, so the first visible match is kept.
    return FALSE;
  }
  return TRUE;
}

SeenBox ReadBox(HWND box, HWND owner) {
  SeenBox seen;
  seen.caption = TextOf(box);
  GetWindowRect(box, &seen.rect);
  seen.ownerDisabled = owner && !IsWindowEnabled(owner);
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    const std::wstring cls = ClassOf(child);
    // Window class names ignore case, so the comparison does too.
    if (_wcsicmp(cls.c_str(), L"Static") == 0) {
      const LONG style = GetWindowLongW(child, GWL_STYLE);
      if ((style & SS_TYPEMASK) == SS_ICON) {
        // An icon control counts only when it actually holds an icon.
        seen.icon = seen.icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
      } else {
        const std::string text = TextOf(child);
        // With several non-empty labels, the last one in sibling order wins.
        if (!text.empty()) seen.text = text;
      }
    } else if (_wcsicmp(cls.c_str(), L"Button") == 0) {
      seen.buttons.push_back(TextOf(child));
    }
  }
  return seen;
}

}  // namespace

RECT RectInParent(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  // A RECT is laid out as two POINTs, so both corners are mapped in one call. The null source
  // means screen coordinates; a window without a parent keeps them.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string TextOf(HWND window) {
  return Narrow(WideTextOf(window));
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// ---- Pressing -----------------------------------------------------------------------------------

PendingClick::PendingClick(HWND button)
    : thread_([this, button] {
        // The header declares done_ before thread_, so the flag is initialised before this thread
        // can set it. It is set once the send returns, at the latest when the 120 seconds run out.
        DWORD_PTR result = 0;
        SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, 120000, &result);
        done_ = true;
      }) {}

PendingClick::~PendingClick() {
  // Destroying a std::thread that is still joinable would terminate the test program, so this
  // waits for the send to return.
  if (thread_.joinable()) thread_.join();
}

bool PendingClick::Wait(std::chrono::milliseconds timeout) {
  return WaitUntil([this] { return Done(); }, timeout);
}

// ---- The program --------------------------------------------------------------------------------

Morvane::Morvane() {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  // CreateProcessW may write into the command line, hence a mutable string. The quotes keep a path
  // with spaces as one argument.
  std::wstring command = L"\"" + ProgramPath + L"\"";
  // On failure main_ stays null, so Started() is false, and the null process handle makes the
  // destructor do nothing.
  if (!CreateProcessW(ProgramPath.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process_))
    return;
  // Must be set before the wait below, which searches this thread's windows.
  thread_ = process_.dwThreadId;
  WaitForInputIdle(process_.hProcess, 20000);
  WaitUntil(
      [this] {
        main_ = FindWindowOfClass(L"TForm1");
        return main_ != nullptr;
      },
      std::chrono::seconds(30));
}

Morvane::~Morvane() {
  if (process_.hProcess) {
    // Asks the program to close first; only if it is still running after 10 seconds is it
    // terminated.
    if (main_ && IsWindow(main_)) PostMessageW(main_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0)
      TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
}

HWND Morvane::Button(std::string_view name) const {
  return Control(controls::ButtonId(name));
}

HWND Morvane::AreaControl(Area area) const {
  return Control(area == Area::Encode ? controls::AreaEncode : controls::AreaDecode);
}

std::string Morvane::Read(Area area) const {
  const std::wstring text = WideTextOf(AreaControl(area));
  // wchar_t is 16 bits on Windows, so the text can be viewed as char16_t without conversion.
  return AreaToAnsi(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

void Morvane::Write(Area area, std::string_view ansi) const {
  const std::u16string shown = AnsiToArea(ansi);
  std::wstring text;
  for (const char16_t c : shown) {
    // The edit control needs CR LF to break a line: "a\nb" is sent as "a\r\nb".
    if (c == u'\n') text += L'\r';
    text += static_cast<wchar_t>(c);
  }
  DWORD_PTR result = 0;
  SendMessageTimeoutW(AreaControl(area), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                      SMTO_ABORTIFHUNG, 60000, &result);
}

HWND Morvane::FindWindowOfClass(const wchar_t* cls) const {
  Search search = {thread_, cls, nullptr};
  EnumThreadWindows(thread_, &FindInThread, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::optional<SeenBox> Morvane::AnswerBox(std::chrono::milliseconds timeout) {
  HWND box = nullptr;
  if (!WaitUntil([&] { return (box = FindWindowOfClass(L"#32770")) != nullptr; }, timeout))
    return std::nullopt;
  // The box fills its controls before it shows; give it a moment to be drawn and settled.
  SeenBox seen = ReadBox(box, main_);
  HWND ok = GetDlgItem(box, IDOK);
  if (ok) {
    // Posted, not sent, so this call does not wait for whatever the program does once the box
    // closes.
    PostMessageW(ok, BM_CLICK, 0, 0);
  } else {
    // Without an OK control, the box gets the command such a button would have sent.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  // Waits for this box to go, so that the next search does not find and report it again.
  WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); });
  return seen;
}

std::vector<SeenBox> Morvane::Click(std::string_view name) {
  return Click(Button(name));
}

std::vector<SeenBox> Morvane::Click(HWND button) {
  std::vector<SeenBox> boxes;
  PendingClick click(button);
  while (!click.Done()) {
    // The short timeout returns quickly to the Done() test; one call still looks for a box at
    // least once.
    if (auto box = AnswerBox(std::chrono::milliseconds(1))) boxes.push_back(*box);
  }
  return boxes;
}

bool Morvane::WaitForExit(std::chrono::milliseconds timeout) {
  // The process handle becomes signalled when the program ends.
  return WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) ==
         WAIT_OBJECT_0;
}

// ---- Input --------------------------------------------------------------------------------------

namespace {

INPUT KeyInput(WORD vk, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

}  // namespace

// Modifiers go down before the key and come up after it in reverse order: Ctrl+Alt+F is Ctrl, Alt
// and F down, then F, Alt and Ctrl up. One SendInput call keeps other input from slipping in
// between.
void PressKey(WORD vk, unsigned modifiers) {
  std::vector<INPUT> inputs;
  if (modifiers & Ctrl) inputs.push_back(KeyInput(VK_CONTROL, false));
  if (modifiers & Alt) inputs.push_back(KeyInput(VK_MENU, false));
  if (modifiers & Shift) inputs.push_back(KeyInput(VK_SHIFT, false));
  inputs.push_back(KeyInput(vk, false));
  inputs.push_back(KeyInput(vk, true));
  if (modifiers & Shift) inputs.push_back(KeyInput(VK_SHIFT, true));
  if (modifiers & Alt) inputs.push_back(KeyInput(VK_MENU, true));
  if (modifiers & Ctrl) inputs.push_back(KeyInput(VK_CONTROL, true));
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void ClickAt(POINT screen) {
  // Every event carries the point, so that the click lands there whatever the pointer did.
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT inputs[3] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_MOUSE;
    // Absolute coordinates run from 0 to 65535 across the primary screen: at a width of 800, x 0
    // gives 0 and x 799 gives 65535.
    input.mi.dx = MulDiv(screen.x, 65535, width - 1);
    input.mi.dy = MulDiv(screen.y, 65535, height - 1);
  }
  inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  inputs[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
  inputs[2].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
  SendInput(3, inputs, sizeof(INPUT));
}

void ClickOn(HWND control) {
  RECT r = {};
  GetWindowRect(control, &r);
  ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// Reads the whole log afresh on each call, so a test can compare counts before and after an
// action. A log that is unset or cannot be opened gives an empty list.
std::vector<std::string> OpenedAddresses() {
  std::vector<std::string> lines;
  if (OpenedLogPath.empty()) return lines;
  FILE* file = _wfopen(OpenedLogPath.c_str(), L"rb");
  if (!file) return lines;
  std::string line;
  // c is an int so that EOF stays distinct from the byte 0xFF.
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += static_cast<char>(c);
    }
  }
  // A last line without a newline is returned as well.
  if (!line.empty()) lines.push_back(line);
  std::fclose(file);
  return lines;
}

}  // namespace morvane::wintest
