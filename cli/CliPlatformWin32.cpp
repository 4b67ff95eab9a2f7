// morvane-cli on Windows: binary standard streams, arguments from the wide command line, file
// names in UTF-16, messages as UTF-16 on a console.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdlib>

#include "cli/CliPlatform.h"

namespace morvane::cli {

// Files beyond 2 GiB: the build sets _FILE_OFFSET_BITS=64, without which the runtime's offsets
// and sizes are 32 bits wide.
static_assert(sizeof(off_t) == 8 && sizeof(static_cast<struct stat*>(nullptr)->st_size) == 8);

namespace {

// The C runtime takes at most INT_MAX bytes in one call; stay well below.
constexpr std::size_t MaxTransfer = std::size_t{1} << 30;

// The status of a program whose output has no reader left: that of an unwritable result.
constexpr UINT ExitReaderGone = 74;

std::string ToUtf8(const wchar_t* wide, int length) {
  if (length == 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring ToWide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), n);
  return out;
}

// True when the handle is a console, which takes UTF-16 text rather than bytes.
bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
         GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

[[noreturn]] void EndQuietly() {
  ExitProcess(ExitReaderGone);
}

}  // namespace

std::vector<std::string> StartProcess(int argc, char** argv) {
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  std::vector<std::string> args;
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) args.push_back(ToUtf8(wide[i], lstrlenW(wide[i])));
    LocalFree(wide);
    return args;
  }
  return std::vector<std::string>(argv, argv + argc);  // the runtime's reading, in the ANSI page
}

int OpenInput(const std::string& path) {
  const std::wstring wide = ToWide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    errno = EISDIR;
    return -1;
  }
  return _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

long ReadSome(int fd, char* buffer, std::size_t n) {
  const auto count = static_cast<unsigned>(n < MaxTransfer ? n : MaxTransfer);
  return _read(fd, buffer, count);
}

long WriteSome(int fd, const char* data, std::size_t n) {
  const auto count = static_cast<unsigned>(n < MaxTransfer ? n : MaxTransfer);
  const int written = _write(fd, data, count);
  if (written < 0) {
    // The runtime reports a pipe without a reader as EPIPE or as EINVAL; the system's own
    // code tells which it was.
    const unsigned long error = _doserrno;
    if (errno == EPIPE || error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
        error == ERROR_PIPE_NOT_CONNECTED)
      EndQuietly();
  }
  return written;
}

void WriteError(std::string_view utf8) {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (IsConsole(handle)) {
    const std::wstring wide = ToWide(utf8);
    std::size_t at = 0;
    while (at < wide.size()) {
      DWORD written = 0;
      const auto chunk = static_cast<DWORD>(wide.size() - at < 16384 ? wide.size() - at : 16384);
      if (!WriteConsoleW(handle, wide.data() + at, chunk, &written, nullptr) || written == 0)
        return;
      at += written;
    }
    return;
  }
  while (!utf8.empty()) {
    const int n = _write(2, utf8.data(), static_cast<unsigned>(utf8.size()));
    if (n <= 0) return;  // nothing to tell where even the message cannot go
    utf8.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace morvane::cli
