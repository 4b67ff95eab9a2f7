/*
 * Keeps bytes in a temporary file and reads them back, with one FdSpill class for POSIX and
 * another for Windows, chosen at build time. The constructor opens the file, Write adds at the
 * current position, StartReading goes back to the start, and Read is then called until it returns
 * 0. Writing and reading share one file position, so the order of these calls matters. A failure
 * to create, write, rewind or read ends in a TempFileError that names the action, the folder and
 * the reason.
 */
#include "cli/TempFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <cwchar>

#include "common/WideText.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace morvane {
namespace {

#ifdef _WIN32

// The folder GetTempPathW names (TMP, else TEMP, else the user's profile, else the Windows
// folder), without the final backslash unless it is a drive's root.
std::wstring TempFolderWide() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  DWORD n = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  // GetTempPathW returns the length without the terminating zero when the path fits, but the size
  // needed including it when it does not, so a larger number asks for a second call with that much
  // room.
  if (n > folder.size()) {
    folder.resize(n);
    n = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  }
  if (n == 0 || n > folder.size()) return L".";
  folder.resize(n);
  if (folder.size() > 1 && folder.back() == L'\\' && folder[folder.size() - 2] != L':')
    folder.pop_back();
  return folder;
}

#endif

#ifndef _WIN32

// The error number is passed in because building the message makes calls that may change errno.
[[noreturn]] void Fail(const char* what, int error) {
  throw TempFileError(std::string(what) + " a temporary file in '" + TempFolder() +
                      "': " + std::strerror(error));
}

// A file without a name: made nameless by O_TMPFILE where the file system allows it, else
// unlinked the moment it is made. Mode 0600 either way.
class FdSpill final : public Spill {
 public:
  FdSpill() {
    const std::string folder = TempFolder();
#ifdef O_TMPFILE
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
    // Also reached when the O_TMPFILE open failed, whatever the reason; if the folder itself is at
    // fault, mkostemp fails too and its error is the one reported.
    if (fd_ < 0) {
      std::string name = folder + "/morvane-XXXXXX";
      const mode_t old = ::umask(077);
      fd_ = ::mkostemp(name.data(), O_CLOEXEC);
      const int error = errno;
      ::umask(old);
      if (fd_ < 0) Fail("cannot create", error);
      ::unlink(name.c_str());
    }
  }
  ~FdSpill() override {
    ::close(fd_);
  }
  void Write(const char* data, std::size_t n) override {
    // write may take fewer bytes than asked: if it takes 60 of 100, the next turn offers the 40
    // left. A call that a signal broke off took none and is repeated.
    while (n > 0) {
      const ssize_t k = ::write(fd_, data, n);
      if (k < 0 && errno == EINTR) continue;
      // A call that takes no bytes sets no errno and could repeat forever, so it is reported as a
      // full disk.
      if (k <= 0) Fail("cannot write", k < 0 ? errno : ENOSPC);
      data += k;
      n -= static_cast<std::size_t>(k);
    }
  }
  void StartReading() override {
    if (::lseek(fd_, 0, SEEK_SET) != 0) Fail("cannot read back", errno);
  }
  std::size_t Read(char* buffer, std::size_t n) override {
    for (;;) {
      const ssize_t k = ::read(fd_, buffer, n);
      if (k >= 0) return static_cast<std::size_t>(k);
      if (errno != EINTR) Fail("cannot read back", errno);
    }
  }

 private:
  // Negative until opened, which also sends the constructor to mkostemp where O_TMPFILE is not
  // defined.
  int fd_ = -1;
};

#else

// The system's message for a Windows error, as a POSIX system would word the common ones.
std::string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return std::strerror(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::strerror(ENOSPC);
    case ERROR_WRITE_PROTECT:
      return std::strerror(EROFS);
    case ERROR_TOO_MANY_OPEN_FILES:
      return std::strerror(EMFILE);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return std::strerror(ENOMEM);
    case ERROR_DIRECTORY:
      return std::strerror(ENOTDIR);
    default:
      break;
  }
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = n > 0 && text ? std::wstring(text, n) : std::wstring();
  if (text) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.'))
    wide.pop_back();
  if (wide.empty()) return "error " + std::to_string(error);
  return Narrow(wide);
}

[[noreturn]] void FailWindows(const char* what, DWORD error) {
  throw TempFileError(std::string(what) + " a temporary file in '" + TempFolder() +
                      "': " + ErrorText(error));
}

// The most one ReadFile or WriteFile call is asked to move.
constexpr std::size_t MaxTransfer = std::size_t{1} << 30;

// A file of its own name in the temporary folder, opened without sharing so that nobody else
// can open it, and deleted by the system when its handle closes, which the end of the process
// does however the process ends.
class FdSpill final : public Spill {
 public:
  FdSpill() {
    const std::wstring folder = TempFolderWide();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    // Starting from ERROR_FILE_EXISTS lets the loop begin; after that only a name already taken
    // earns another try, while success or a different error ends it.
    DWORD error = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
      // The counter is read once, so only attempt changes the tag from turn to turn; its values 0
      // to 99 give 100 different names.
      const unsigned long long tag =
          (static_cast<unsigned long long>(now.QuadPart) * 0x9E3779B97F4A7C15ull) ^
          (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^ attempt;
      wchar_t name[40];
      std::swprintf(name, 40, L"morvane-%016llx.tmp", tag);
      std::wstring path = folder;
      if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
      path += name;
      handle_ = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      error = handle_ == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    if (handle_ == INVALID_HANDLE_VALUE) FailWindows("cannot create", error);
  }
  ~FdSpill() override { CloseHandle(handle_); }
  void Write(const char* data, std::size_t n) override {
    while (n > 0) {
      // WriteFile takes a 32-bit count, so a larger size is split rather than truncated: 2.5 GiB
      // is offered as 1 GiB, 1 GiB and 0.5 GiB.
      const auto chunk = static_cast<DWORD>(n < MaxTransfer ? n : MaxTransfer);
      DWORD written = 0;
      if (!WriteFile(handle_, data, chunk, &written, nullptr))
        FailWindows("cannot write", GetLastError());
      if (written == 0) FailWindows("cannot write", ERROR_DISK_FULL);
      data += written;
      n -= written;
    }
  }
  void StartReading() override {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN))
      FailWindows("cannot read back", GetLastError());
  }
  std::size_t Read(char* buffer, std::size_t n) override {
    const auto chunk = static_cast<DWORD>(n < MaxTransfer ? n : MaxTransfer);
    DWORD read = 0;
    if (!ReadFile(handle_, buffer, chunk, &read, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) return 0;
      FailWindows("cannot read back", error);
    }
    return read;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

#endif

}  // namespace

#ifdef _WIN32

std::string TempFolder() {
  return Narrow(TempFolderWide());
}

#else

std::string TempFolder() {
  const char* folder = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; otherwise folder + "/morvane-XXXXXX" would name a file in the
  // root folder.
  if (!folder || !*folder) folder = "/tmp";
  return folder;
}

#endif

// The constructor throws when it cannot open the file, so the pointer returned is never null.
std::unique_ptr<Spill> MakeTempFileSpill() {
  return std::make_unique<FdSpill>();
}

}  // namespace morvane
