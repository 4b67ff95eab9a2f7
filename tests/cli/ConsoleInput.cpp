// morvane-cli.exe with a console as standard input: the text typed ends at a Ctrl+Z at the
// start of a line, and is taken in code page 949.
//
//   cli_console_input PATH-TO-morvane-cli.exe
//
// Run it on a terminal (tests/cli/on-a-terminal): Wine makes a console of it.
// Puts key presses into this program's console input ("abc", Enter, Ctrl+Z, Enter, "later",
// Enter; then Korean text on a second run), starts the tool on that console with encode md5, and
// compares what it writes with the MD5 of the text before the Ctrl+Z. A tool that takes
// Ctrl+Z for data waits for more input until it is stopped.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void Key(std::vector<INPUT_RECORD>& keys, wchar_t c, WORD vk) {
  for (const BOOL down : {TRUE, FALSE}) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.uChar.UnicodeChar = c;
    keys.push_back(r);
  }
}

void Type(std::vector<INPUT_RECORD>& keys, const std::wstring& text) {
  for (const wchar_t c : text) {
    if (c == L'\r')
      Key(keys, c, VK_RETURN);
    else if (c == 0x1A)
      Key(keys, c, 'Z');
    else
      Key(keys, c, 0);
  }
}

// Runs the tool on the console with the keys typed; its standard output, or "" after a
// failure (said on standard error).
std::string Run(const std::wstring& tool, const std::wstring& typed) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE console =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "no console input (%lu)\n", GetLastError());
    return "";
  }
  FlushConsoleInputBuffer(console);
  std::vector<INPUT_RECORD> keys;
  Type(keys, typed);
  DWORD put = 0;
  if (!WriteConsoleInputW(console, keys.data(), static_cast<DWORD>(keys.size()), &put)) {
    std::fprintf(stderr, "cannot type into the console (%lu)\n", GetLastError());
    return "";
  }
  HANDLE readOut = nullptr, writeOut = nullptr;
  CreatePipe(&readOut, &writeOut, &inherit, 0);
  SetHandleInformation(readOut, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = console;
  start.hStdOutput = writeOut;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring line = L"\"" + tool + L"\" encode md5";
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                      &process)) {
    std::fprintf(stderr, "cannot start the tool (%lu)\n", GetLastError());
    return "";
  }
  CloseHandle(writeOut);
  std::string out;
  if (WaitForSingleObject(process.hProcess, 15000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "the tool did not end: it read past the Ctrl+Z\n");
    TerminateProcess(process.hProcess, 1);
  } else {
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(readOut, buffer, sizeof buffer, &got, nullptr) && got > 0)
      out.append(buffer, got);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(readOut);
  CloseHandle(console);
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cli_console_input PATH-TO-morvane-cli.exe\n");
    return 64;
  }
  const HANDLE probe = CreateFileW(L"CONIN$", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
  // A program started from a POSIX shell under Wine may be attached to no usable console: it
  // gets one of its own.
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
  } else if (FreeConsole(), !AllocConsole()) {
    std::fprintf(stderr, "SKIPPED: no console\n");
    return 77;
  }
  const struct {
    std::wstring typed;
    const char* md5;  // of the bytes before the Ctrl+Z
  } cases[] = {
      {L"abc\r\x1A\rlater\r", "c13b6afecf97ea6b38d21a8f5167fa1e"},  // abc CR LF
      // 한글 CR LF a Ctrl+Z b CR LF, in code page 949: a Ctrl+Z within a line is a character.
      {L"\uD55C\uAE00\ra\x1A"
       L"b\r\x1A\r",
       "dda1829a024c56fe4a765b19498f9429"},
  };
  int failed = 0;
  for (const auto& c : cases) {
    const std::string out = Run(argv[1], c.typed);
    if (out != c.md5) {
      std::fprintf(stderr, "FAILED: got '%s', not '%s'\n", out.c_str(), c.md5);
      ++failed;
    }
  }
  if (failed == 0) std::printf("ok: the typed text ended at Ctrl+Z\n");
  return failed == 0 ? 0 : 1;
}
