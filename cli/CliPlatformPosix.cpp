// morvane-cli on POSIX systems: descriptors are already binary and arguments already bytes.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/CliPlatform.h"

namespace morvane::cli {

std::vector<std::string> StartProcess(int argc, char** argv) {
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

long ReadSome(int fd, char* buffer, std::size_t n) {
  return static_cast<long>(::read(fd, buffer, n));
}

long WriteSome(int fd, const char* data, std::size_t n) {
  return static_cast<long>(::write(fd, data, n));
}

const bool ReadsAtOffsets = true;

long ReadAt(int fd, char* buffer, std::size_t n, long long at) {
  return static_cast<long>(::pread(fd, buffer, n, static_cast<off_t>(at)));
}

void WriteError(std::string_view utf8) {
  while (!utf8.empty()) {
    const ssize_t n = ::write(2, utf8.data(), utf8.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    utf8.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace morvane::cli
