// What morvane-cli needs of the operating system beyond the C library's file descriptors.
//
// Every text that crosses this layer is UTF-8 (messages, arguments, file names); every result
// is bytes, read and written unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::cli {

// Prepares the process and returns its arguments, the program's name first, in UTF-8.
// On POSIX systems a standard descriptor that the caller left closed is opened on /dev/null,
// so that no file the program opens takes its place: a closed standard input reads as empty,
// and a write to a closed standard output fails with EBADF. On Windows the standard streams
// are put in binary mode (no CR LF translation, no stop at Ctrl-Z) and the arguments come from
// the wide command line.
std::vector<std::string> StartProcess(int argc, char** argv);

// Opens the file at path for reading bytes. Returns a file descriptor, or -1 with errno set;
// a directory is refused with EISDIR.
int OpenInput(const std::string& path);

// True when both descriptors are open on one and the same regular file (a command reading it
// while writing it would read its own output back without end).
bool SameRegularFile(int a, int b);

// What tells one state of an open file from another: its identity (inode, or the file index
// on Windows), size, modification time and change time. The change time is set by the
// system on every change, and no user can set it back.
struct FileStamp {
  unsigned long long id = 0, size = 0;
  long long modified[2] = {0, 0}, changed[2] = {0, 0};
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file open on fd; false when the system tells nothing of it.
bool StampOf(int fd, FileStamp& stamp);

// read(2) and write(2) on a descriptor, for any n; a call may transfer fewer bytes than asked.
// Returns the count, or -1 with errno set. A write to a pipe whose reader has gone ends the
// process quietly, as the default SIGPIPE does on POSIX systems. When standard input is a
// Windows console, ReadSome(0) gives the text typed, in code page 949, up to a Ctrl+Z at the
// start of a line.
long ReadSome(int fd, char* buffer, std::size_t n);
long WriteSome(int fd, const char* data, std::size_t n);

// True where ReadAt can read a regular file at any offset from several threads at once.
extern const bool ReadsAtOffsets;
// pread(2): reads up to n bytes at offset at without moving the descriptor's position. Returns
// the count, or -1 with errno set (ENOSYS where ReadsAtOffsets is false).
long ReadAt(int fd, char* buffer, std::size_t n, long long at);

// Writes a UTF-8 message to standard error: as bytes when it is redirected, and so that it
// shows correctly when it is a Windows console.
void WriteError(std::string_view utf8);

}  // namespace morvane::cli
