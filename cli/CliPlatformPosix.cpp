// morvane-cli on POSIX systems: descriptors are already binary and arguments already bytes.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/CliPlatform.h"

namespace morvane::cli {

namespace {

// Standard output was closed when the program started (it is /dev/null now).
bool outputClosed = false;

}  // namespace

std::vector<std::string> StartProcess(int argc, char** argv) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open gives the lowest free descriptor, which is fd: every lower one is open by now.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) {
      ::dup2(opened, fd);
      ::close(opened);
    }
    if (fd == 1) outputClosed = true;
  }
  return std::vector<std::string>(argv, argv + argc);
}

int OpenInput(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

bool SameRegularFile(int a, int b) {
  struct stat sa, sb;
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && S_ISREG(sa.st_mode) &&
         S_ISREG(sb.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool StampOf(int fd, FileStamp& stamp) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  stamp.id = static_cast<unsigned long long>(st.st_ino);
  stamp.size = static_cast<unsigned long long>(st.st_size);
  stamp.modified[0] = static_cast<long long>(st.st_mtim.tv_sec);
  stamp.modified[1] = static_cast<long long>(st.st_mtim.tv_nsec);
  stamp.changed[0] = static_cast<long long>(st.st_ctim.tv_sec);
  stamp.changed[1] = static_cast<long long>(st.st_ctim.tv_nsec);
  return true;
}

long ReadSome(int fd, char* buffer, std::size_t n) {
  return static_cast<long>(::read(fd, buffer, n));
}

long WriteSome(int fd, const char* data, std::size_t n) {
  if (fd == 1 && outputClosed) {
    errno = EBADF;
    return -1;
  }
  return static_cast<long>(::write(fd, data, n));
}

const bool ReadsAtOffsets = true;

long ReadAt(int fd, char* buffer, std::size_t n, long long at) {
  return static_cast<long>(::pread(fd, buffer, n, static_cast<off_t>(at)));
}

void WriteError(std::string_view utf8) {
  while (!utf8.empty()) {
    const ssize_t n = ::write(2, utf8.data(), utf8.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nothing to tell where even the message cannot go
    utf8.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace morvane::cli
