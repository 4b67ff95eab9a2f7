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
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "cli/CliPlatform.h"
#include "codepage/CodePage.h"
#include "common/WideText.h"

namespace morvane::cli {

// Files beyond 2 GiB: the build sets _FILE_OFFSET_BITS=64, without which the runtime's offsets
// and sizes are 32 bits wide.
static_assert(sizeof(off_t) == 8 && sizeof(static_cast<struct stat*>(nullptr)->st_size) == 8);

namespace {

// The C runtime takes at most INT_MAX bytes in one call; stay well below.
constexpr std::size_t MaxTransfer = std::size_t{1} << 30;

// The status of a program whose output has no reader left: that of an unwritable result.
constexpr UINT ExitReaderGone = 74;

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
    for (int i = 0; i < count; ++i) args.push_back(Narrow(wide[i]));
    LocalFree(wide);
    return args;
  }
  return std::vector<std::string>(argv, argv + argc);  // the runtime's reading, in the ANSI page
}

int OpenInput(const std::string& path) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    errno = EISDIR;
    return -1;
  }
  return _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

namespace {

// What the system tells of the file behind a descriptor. A handle the process inherited from a
// parent that is no Windows program (a Linux shell running the tool under Wine) may carry no
// name: the volume is then unknown (0) and GetFileInformationByHandle fails, while the file
// id, the size and the times are still given.
struct FileIdentity {
  bool whole = false;  // volume serial and file index from GetFileInformationByHandle
  BY_HANDLE_FILE_INFORMATION byHandle{};
  bool byId = false;  // FILE_ID_INFO and the metadata below
  FILE_ID_INFO id{};
  FILE_STANDARD_INFO standard{};
  FILE_BASIC_INFO basic{};
};

bool Identify(int fd, FileIdentity& out) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return false;
  out.whole = GetFileInformationByHandle(handle, &out.byHandle) != 0;
  if (out.whole) return !(out.byHandle.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  out.byId =
      GetFileInformationByHandleEx(handle, FileIdInfo, &out.id, sizeof out.id) &&
      GetFileInformationByHandleEx(handle, FileStandardInfo, &out.standard, sizeof out.standard) &&
      GetFileInformationByHandleEx(handle, FileBasicInfo, &out.basic, sizeof out.basic);
  if (!out.byId) return false;
  if (out.standard.Directory) return false;
  // The id's 128 bits: a volume serial and a file id of all zeros say nothing.
  static const FILE_ID_128 none{};
  return std::memcmp(&out.id.FileId, &none, sizeof none) != 0;
}

// Two handles' 128-bit file ids are the same and, when one of them does not know its volume,
// so is everything else the system tells of the file: its size, links and four times to the
// 100 ns. Two different files agree in all of that only by a coincidence that does not happen.
bool SameById(const FileIdentity& a, const FileIdentity& b) {
  if (std::memcmp(&a.id.FileId, &b.id.FileId, sizeof a.id.FileId) != 0) return false;
  if (a.id.VolumeSerialNumber != 0 && b.id.VolumeSerialNumber != 0)
    return a.id.VolumeSerialNumber == b.id.VolumeSerialNumber;
  return a.standard.EndOfFile.QuadPart == b.standard.EndOfFile.QuadPart &&
         a.standard.AllocationSize.QuadPart == b.standard.AllocationSize.QuadPart &&
         a.standard.NumberOfLinks == b.standard.NumberOfLinks &&
         a.basic.CreationTime.QuadPart == b.basic.CreationTime.QuadPart &&
         a.basic.LastWriteTime.QuadPart == b.basic.LastWriteTime.QuadPart &&
         a.basic.ChangeTime.QuadPart == b.basic.ChangeTime.QuadPart &&
         a.basic.LastAccessTime.QuadPart == b.basic.LastAccessTime.QuadPart;
}

}  // namespace

// The runtime's st_ino is always 0: a file is known by its volume and its file index, or,
// where a handle cannot tell its volume, by its 128-bit file id and all its metadata.
bool SameRegularFile(int a, int b) {
  FileIdentity ia, ib;
  if (!Identify(a, ia) || !Identify(b, ib)) return false;
  if (ia.whole && ib.whole)
    return ia.byHandle.dwVolumeSerialNumber == ib.byHandle.dwVolumeSerialNumber &&
           ia.byHandle.nFileIndexHigh == ib.byHandle.nFileIndexHigh &&
           ia.byHandle.nFileIndexLow == ib.byHandle.nFileIndexLow;
  // One of the two is described only by FILE_ID_INFO: describe the other the same way.
  const auto handleOf = [](int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); };
  for (auto [f, fd] : {std::pair{&ia, a}, std::pair{&ib, b}}) {
    if (!f->whole) continue;
    const HANDLE handle = handleOf(fd);
    f->byId =
        GetFileInformationByHandleEx(handle, FileIdInfo, &f->id, sizeof f->id) &&
        GetFileInformationByHandleEx(handle, FileStandardInfo, &f->standard, sizeof f->standard) &&
        GetFileInformationByHandleEx(handle, FileBasicInfo, &f->basic, sizeof f->basic);
    if (!f->byId) return false;
  }
  return SameById(ia, ib);
}

// The file index (or, where the handle cannot give it, the 128-bit file id folded to 64 bits),
// the size, the last write time and the change time, to 100 ns.
bool StampOf(int fd, FileStamp& stamp) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return false;
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
    return false;
  BY_HANDLE_FILE_INFORMATION byHandle{};
  FILE_ID_INFO id{};
  if (GetFileInformationByHandle(handle, &byHandle)) {
    stamp.id =
        (static_cast<unsigned long long>(byHandle.nFileIndexHigh) << 32) | byHandle.nFileIndexLow;
  } else if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    unsigned long long halves[2];
    static_assert(sizeof halves == sizeof id.FileId);
    std::memcpy(halves, &id.FileId, sizeof halves);
    stamp.id = halves[0] ^ halves[1];
  }
  stamp.size = static_cast<unsigned long long>(standard.EndOfFile.QuadPart);
  stamp.modified[0] = basic.LastWriteTime.QuadPart;
  stamp.changed[0] = basic.ChangeTime.QuadPart;
  return true;
}

namespace {

// The text typed into a console, as the window takes a pasted text: UTF-16 from ReadConsoleW
// converted to code page 949, line breaks as CR LF. A Ctrl+Z at the start of a line ends it, as
// it ends the input of the system's own tools; a Ctrl+Z elsewhere is a character of the text.
class ConsoleText {
 public:
  long Read(HANDLE console, char* buffer, std::size_t n) {
    while (ready_.empty() && !ended_) {
      if (!Fill(console)) {
        errno = EIO;
        return -1;
      }
    }
    const std::size_t k = n < ready_.size() ? n : ready_.size();
    std::memcpy(buffer, ready_.data(), k);
    ready_.erase(0, k);
    return static_cast<long>(k);
  }

 private:
  bool Fill(HANDLE console) {
    wchar_t typed[4096];
    DWORD got = 0;
    if (!ReadConsoleW(console, typed, static_cast<DWORD>(std::size(typed)), &got, nullptr))
      return false;
    if (got == 0) ended_ = true;  // the console has nothing more to give
    std::u16string text = std::move(held_);
    held_.clear();
    for (DWORD i = 0; i < got; ++i) {
      const auto c = static_cast<char16_t>(typed[i]);
      if (c == u'\x1A' && lineStart_) {
        ended_ = true;
        break;
      }
      text += c;
      lineStart_ = c == u'\n';
    }
    // A surrogate pair or a CR LF that the end of this reading cuts waits for the next one.
    if (!ended_ && !text.empty() &&
        (text.back() == u'\r' || (text.back() >= 0xD800 && text.back() <= 0xDBFF))) {
      held_ = text.back();
      text.pop_back();
    }
    ready_ += AreaToAnsi(text);
    return true;
  }

  std::string ready_;      // converted, not yet read
  std::u16string held_;    // typed, waiting for what follows it
  bool lineStart_ = true;  // the next character typed begins a line
  bool ended_ = false;
};

// The console standard input is, or null when it is a pipe, a file or nothing.
HANDLE InputConsole() {
  static const HANDLE console = [] {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(0));
    return IsConsole(handle) ? handle : nullptr;
  }();
  return console;
}

// The errno of a failed WriteFile, as the runtime would set it.
int WriteErrno(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_HANDLE:
    case ERROR_ACCESS_DENIED:
      return EBADF;
    default:
      return EIO;
  }
}

}  // namespace

long ReadSome(int fd, char* buffer, std::size_t n) {
  if (fd == 0 && InputConsole()) {
    static ConsoleText typed;
    return typed.Read(InputConsole(), buffer, n);
  }
  const auto count = static_cast<unsigned>(n < MaxTransfer ? n : MaxTransfer);
  return _read(fd, buffer, count);
}

// WriteFile on the descriptor's handle: the runtime's _write reports a pipe whose reader went
// away part-way as EINVAL, where the system's own code tells it.
long WriteSome(int fd, const char* data, std::size_t n) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  const auto count = static_cast<DWORD>(n < MaxTransfer ? n : MaxTransfer);
  DWORD written = 0;
  if (WriteFile(handle, data, count, &written, nullptr)) return static_cast<long>(written);
  const DWORD error = GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED)
    EndQuietly();
  if (written > 0) return static_cast<long>(written);
  errno = WriteErrno(error);
  return -1;
}

// A synchronous handle takes one transfer at a time, and a read at an offset moves the position
// that the C runtime keeps for the descriptor: a file is read in turn here.
const bool ReadsAtOffsets = false;

long ReadAt(int, char*, std::size_t, long long) {
  errno = ENOSYS;
  return -1;
}

void WriteError(std::string_view utf8) {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (IsConsole(handle)) {
    const std::wstring wide = Widen(utf8);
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
