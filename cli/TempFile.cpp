#include "cli/TempFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace morvane {
namespace {

[[noreturn]] void Fail(const char* what, int error) {
  throw TempFileError(std::string(what) + " a temporary file in '" + TempFolder() +
                      "': " + std::strerror(error));
}

#ifndef _WIN32

// A file without a name: made nameless by O_TMPFILE where the file system allows it, else
// unlinked the moment it is made. Mode 0600 either way.
class FdSpill final : public Spill {
 public:
  FdSpill() {
    const std::string folder = TempFolder();
#ifdef O_TMPFILE
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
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
    while (n > 0) {
      const ssize_t k = ::write(fd_, data, n);
      if (k < 0 && errno == EINTR) continue;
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
  int fd_ = -1;
};

#else

// The C library's temporary file, removed when it is closed or the program ends.
class FdSpill final : public Spill {
 public:
  FdSpill() : file_(std::tmpfile()) {
    if (!file_) Fail("cannot create", errno);
  }
  ~FdSpill() override { std::fclose(file_); }
  void Write(const char* data, std::size_t n) override {
    if (std::fwrite(data, 1, n, file_) != n) Fail("cannot write", errno ? errno : ENOSPC);
  }
  void StartReading() override {
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
      Fail("cannot read back", errno);
  }
  std::size_t Read(char* buffer, std::size_t n) override {
    const std::size_t k = std::fread(buffer, 1, n, file_);
    if (k == 0 && std::ferror(file_)) Fail("cannot read back", errno);
    return k;
  }

 private:
  std::FILE* file_;
};

#endif

}  // namespace

std::string TempFolder() {
  const char* folder = std::getenv("TMPDIR");
#ifdef _WIN32
  if (!folder || !*folder) folder = std::getenv("TEMP");
  if (!folder || !*folder) folder = ".";
#else
  if (!folder || !*folder) folder = "/tmp";
#endif
  return folder;
}

std::unique_ptr<Spill> MakeTempFileSpill() {
  return std::make_unique<FdSpill>();
}

}  // namespace morvane
