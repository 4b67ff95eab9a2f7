// Faults on demand for the morvane-cli tests: a library preloaded into the tool (LD_PRELOAD)
// that makes some of its system calls misbehave as a broken device, a failing disk or a
// concurrent writer would. MORVANE_FAULT chooses the fault:
//
//   write-zero:FD      every write to descriptor FD returns 0 (moves nothing, reports no error)
//   read-unlinked-eio  a read of a regular file without a name (a temporary file that has been
//                      unlinked or made nameless) fails with EIO
//   rewrite-on-rewind  the first time a regular file is sought back to its start, each digit
//                      of its second half is replaced by the next one (9 by 0) in place, and
//                      its access and modification times are set back to what they were, as a
//                      copy that keeps times does
//
// Without MORVANE_FAULT every call passes through unchanged.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::string_view Fault() {
  const char* fault = std::getenv("MORVANE_FAULT");
  return fault ? fault : "";
}

bool UnnamedRegularFile(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0;
}

bool rewritten = false;

// Changes the second half of the file open on fd in place and puts its times back.
void Rewrite(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink == 0 || st.st_size < 2) return;
  rewritten = true;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const int out = open(path, O_WRONLY);
  if (out < 0) return;
  const auto half = static_cast<std::size_t>(st.st_size) / 2;
  std::vector<char> bytes(static_cast<std::size_t>(st.st_size) - half);
  if (pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(half)) ==
      static_cast<ssize_t>(bytes.size())) {
    for (char& c : bytes)
      if (c >= '0' && c <= '9') c = c == '9' ? '0' : static_cast<char>(c + 1);
    if (pwrite(out, bytes.data(), bytes.size(), static_cast<off_t>(half)) > 0) {
      const struct timespec times[2] = {st.st_atim, st.st_mtim};
      futimens(out, times);
    }
  }
  close(out);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t n) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  const std::string_view fault = Fault();
  if (fault.starts_with("write-zero:") && n > 0 &&
      std::atoi(fault.substr(std::strlen("write-zero:")).data()) == fd)
    return 0;
  return real(fd, data, n);
}

ssize_t read(int fd, void* buffer, size_t n) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
  if (Fault() == "read-unlinked-eio" && UnnamedRegularFile(fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd, buffer, n);
}

off_t lseek(int fd, off_t offset, int whence) {
  static const auto real = Next<off_t (*)(int, off_t, int)>("lseek");
  if (Fault() == "rewrite-on-rewind" && !rewritten && whence == SEEK_SET && offset == 0)
    Rewrite(fd);
  return real(fd, offset, whence);
}

}  // extern "C"
