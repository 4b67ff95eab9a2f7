// morvane-cli end to end: the built binary, its exit status and the exact bytes it writes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands/Commands.h"
#include "commands/MorvaneConfig.h"
#include "commands/Streaming.h"
#include "convbase/ConvBaseX.h"

extern char** environ;

namespace morvane {
namespace {

using namespace std::string_literals;

struct Result {
  int status = -1;
  std::string out, err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The program under test: the morvane-cli of this build, or the one that MORVANE_CLI names (a
// Windows build's morvane-cli.exe, say), run through the program that MORVANE_CLI_RUNNER names
// when it is set (scripts/wine-run).
std::vector<std::string> ToolCommand() {
  std::vector<std::string> command;
  if (const char* runner = std::getenv("MORVANE_CLI_RUNNER"); runner && *runner)
    command.push_back(runner);
  const char* tool = std::getenv("MORVANE_CLI");
  command.push_back(tool && *tool ? tool : MORVANE_CLI);
  return command;
}

// A Windows build of the tool, run under Wine: it reads TMP and TEMP, as Windows paths.
bool WindowsTool() {
  const char* tool = std::getenv("MORVANE_CLI");
  return tool && std::string_view(tool).ends_with(".exe");
}

// A path as the tool under test names it: under Wine, /x/y is Z:\\x\\y.
std::string ToolPath(const std::string& path) {
  if (!WindowsTool() || !path.starts_with("/")) return path;
  std::string windows = "Z:" + path;
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tool may stop reading a pipe early (a check that fails); the writer then sees EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    dir_ = ::testing::TempDir() + "morvane-cli-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ::mkdir(dir_.c_str(), 0700);
  }
  // The test's folder goes with everything in it, whatever a test left there.
  void TearDown() override {
    std::error_code error;
    namespace fs = std::filesystem;
    for (auto it = fs::recursive_directory_iterator(dir_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(dir_, error);
    EXPECT_FALSE(fs::exists(dir_)) << dir_ << " is left behind: " << error.message();
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // size random bytes (from seed) and their NOT(hex) form, long enough that "decode not-hex" of
  // it on a pipe holds its result back beyond memory: the tool's temporary folder becomes
  // spill, made here.
  struct NotHexInput {
    std::string bytes, coded;
  };
  NotHexInput SpilledNotHexInput(unsigned seed, std::size_t size, const std::string& spill) {
    std::mt19937 rng(seed);
    NotHexInput input{std::string(size, '\0'), {}};
    for (char& c : input.bytes) c = static_cast<char>(rng());
    input.coded = CommandLayer().Run(*FindButton("btnEnNotHex"), input.bytes).text;
    ::mkdir(spill.c_str(), 0700);
    tmpdir_ = spill;
    return input;
  }

  // Runs the tool with input on standard input, given as a file or, with pipe set, through a
  // pipe; standard output and error go to files that are read back afterwards.
  // With output named, standard output goes there and is not read back.
  Result Run(std::vector<std::string> args, const std::string& input = "", bool pipe = false,
             const std::string& output = "") {
    const std::string in = Path("stdin"), err = Path("stderr");
    const std::string out = output.empty() ? Path("stdout") : output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (pipe) {
      EXPECT_EQ(::pipe(fds), 0);
      posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
      posix_spawn_file_actions_addclose(&actions, fds[0]);
      posix_spawn_file_actions_addclose(&actions, fds[1]);
    } else if (closed_.contains(0)) {
      posix_spawn_file_actions_addclose(&actions, 0);
    } else {
      if (stdinFrom_.empty()) WriteFile(in, input);
      posix_spawn_file_actions_addopen(
          &actions, 0, stdinFrom_.empty() ? in.c_str() : stdinFrom_.c_str(), O_RDONLY, 0);
    }
    if (closed_.contains(1))
      posix_spawn_file_actions_addclose(&actions, 1);
    else
      posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
                                       O_WRONLY | O_CREAT | (append_ ? O_APPEND : O_TRUNC), 0600);
    if (closed_.contains(2))
      posix_spawn_file_actions_addclose(&actions, 2);
    else
      posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    const std::vector<std::string> command = runAs_.empty() ? ToolCommand() : runAs_;
    args.insert(args.begin(), command.begin(), command.end());
    if (memoryLimitKiB_ != 0)
      args.insert(args.begin(),
                  {"/bin/sh", "-c",
                   "ulimit -v " + std::to_string(memoryLimitKiB_) + " && exec \"$@\"", "sh"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    const bool windows = WindowsTool();
    std::vector<std::string> faultEnv;
    if (!fault_.empty()) {
      // The library goes first; a sanitizer runtime that finds it ahead of itself is told
      // that this is meant.
      std::string preload = "LD_PRELOAD="s + MORVANE_FAULT_LIBRARY, asan = "ASAN_OPTIONS=";
      for (char** e = environ; *e; ++e) {
        const std::string_view var(*e);
        if (var.starts_with("LD_PRELOAD=")) preload += ":" + std::string(var.substr(11));
        if (var.starts_with("ASAN_OPTIONS=")) asan += std::string(var.substr(13)) + ":";
      }
      faultEnv = {preload, asan + "verify_asan_link_order=0", "MORVANE_FAULT=" + fault_};
    }
    for (std::string& var : faultEnv) env.push_back(var.data());
    for (char** e = environ; *e; ++e) {
      const std::string_view var(*e);
      if (var.starts_with("TMPDIR=")) continue;
      if (!fault_.empty() && (var.starts_with("LD_PRELOAD=") || var.starts_with("ASAN_OPTIONS=") ||
                              var.starts_with("MORVANE_FAULT=")))
        continue;
      if (windows && (var.starts_with("TMP=") || var.starts_with("TEMP="))) continue;
      env.push_back(*e);
    }
    std::string tmpdir = "TMPDIR=" + tmpdir_, tmp = "TMP=" + ToolPath(tmpdir_),
                temp = "TEMP=" + ToolPath(tmpdir_);
    if (!tmpdir_.empty() && !windows) env.push_back(tmpdir.data());
    if (!tmpdir_.empty() && windows) {
      env.push_back(tmp.data());
      env.push_back(temp.data());
    }
    env.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    Result r;
    if (spawned != 0) return r;
    if (pipe) {
      ::close(fds[0]);
      std::thread writer([&] {
        std::string_view rest = input;
        while (!rest.empty()) {
          const ssize_t n = ::write(fds[1], rest.data(), rest.size());
          if (n <= 0) break;
          rest.remove_prefix(static_cast<std::size_t>(n));
        }
        ::close(fds[1]);
      });
      writer.join();
    }
    int status = 0;
    if (timeoutSeconds_ == 0) {
      ::waitpid(pid, &status, 0);
    } else {
      // A tool that does not end in time is stopped, and the test sees it killed.
      const auto deadline =
          std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds_);
      while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          ::kill(pid, SIGKILL);
          ::waitpid(pid, &status, 0);
          ADD_FAILURE() << "the tool did not end within " << timeoutSeconds_ << " s";
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (output.empty() && !closed_.contains(1)) r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
  }

  // Runs the tool with standard output on a pipe whose reader reads the first readFirst bytes
  // and then closes it (at once when readFirst is 0), standard error to a file, and the
  // default action for SIGPIPE. Returns the status, what was read and what was written to
  // standard error.
  Result RunIntoClosedPipe(std::vector<std::string> args, const std::string& input,
                           std::size_t readFirst = 0) {
    const std::string in = Path("stdin"), err = Path("stderr");
    WriteFile(in, input);
    int fds[2] = {-1, -1};
    EXPECT_EQ(::pipe(fds), 0);
    if (readFirst == 0) ::close(fds[0]);  // no reader, from the start
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (readFirst != 0) posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const std::vector<std::string> command = ToolCommand();
    args.insert(args.begin(), command.begin(), command.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[1]);
    EXPECT_EQ(spawned, 0);
    Result r;
    if (readFirst != 0) {
      char buffer[4096];
      while (r.out.size() < readFirst) {
        const ssize_t n = ::read(fds[0], buffer, std::min(sizeof buffer, readFirst - r.out.size()));
        if (n <= 0) break;
        r.out.append(buffer, static_cast<std::size_t>(n));
      }
      ::close(fds[0]);
    }
    if (spawned != 0) return r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.err = ReadFile(err);
    return r;
  }

  std::string dir_;
  bool append_ = false;    // standard output opened to append, as ">>" does
  std::string stdinFrom_;  // standard input opened from this path instead of the input given
  std::string tmpdir_;     // the tool's temporary folder (TMPDIR, or TMP and TEMP), when not empty
  std::vector<std::string> runAs_;  // when not empty, the command line that runs the tool
  std::set<int> closed_;            // standard descriptors the tool starts with closed
  std::string fault_;               // MORVANE_FAULT for the preloaded fault library, when not empty
  unsigned memoryLimitKiB_ = 0;     // the tool's address space limit (ulimit -v), when not 0
  unsigned timeoutSeconds_ = 0;     // the tool is killed after this long, when not 0
};

// The fault library and a memory limit act on a Linux process of this build; a Windows build
// runs inside Wine, whose own calls they would hit.
bool CanInjectFaults() {
  return !WindowsTool() && !std::getenv("MORVANE_CLI_RUNNER");
}

const std::string Usage =
    "usage: morvane-cli GROUP COMMAND [options] [FILE]\n"
    "       morvane-cli mac-address\n"
    "       morvane-cli --help | --version\n";
const std::string Missing = "유효한 입력값을 입력해주세요\n";

struct Case {
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string out, err;
};

TEST_F(Cli, CommandsGiveTheButtonsOutcome) {
  const Case cases[] = {
      {{"encode", "mime"}, "Man", 0, "TWFu", ""},
      {{"decode", "mime"}, "TWFu\r\n", 0, "Man\0"s, ""},
      // CR LF and Ctrl-Z pass as bytes both ways, with no text-mode translation.
      {{"encode", "mime"}, "\x1A\r\n\x1A", 0, "Gg0KGg==", ""},
      {{"decode", "mime"}, "Gg0KGg==", 0, "\x1A\r\n\x1A", ""},
      {{"encode", "mime"}, "", 1, "", Missing},
      {{"decode", "xx"}, "", 1, "", Missing},
      {{"encode", "base8"}, "", 1, "", "준비중입니다.\n"},
      {{"decode", "seed128"}, "x", 1, "", "준비중입니다.\n"},
      {{"decode", "reserved"}, "TWFu", 0, "", ""},
      {{"encode", "base64"}, "\xB0\xA1 ", 0, "2m2X0W", ""},
      {{"decode", "base64"}, "18=1", 1, "", "Base64 코드가 아닙니니다.\n"},
      {{"encode", "hexa"}, "255\n", 1, "", "10진수 코드가 아닙니니다.\n"},
      {{"encode", "hexa"}, "255", 0, "FF", ""},
      {{"decode", "hexa"}, "ff", 1, "", "16진수 코드가 아닙니니다.\n"},
      {{"decode", "binary"}, "1 0 1", 0, "5", ""},
      {{"encode", "uu"}, std::string(46, 'x'), 2, "", "UUEncode: String too long.\n"},
      {{"decode", "uu"}, "b", 2, "", "UUDecode: Incorrect string format.\n"},
      {{"decode", "not-hex"}, "\xB0\xA1", 2, "", "'$가' is not a valid integer value.\n"},
      {{"decode", "xor-hex"}, "4G", 2, "", "'$4G' is not a valid integer value.\n"},
      {{"encode", "not-hex"}, "", 0, "", ""},
      {{"encode", "not-hex"}, "A", 0, "BE", ""},
      {{"encode", "crc32"}, "123456789", 0, "CRC32 : 00000000CBF43926", ""},
      {{"encode", "md5"}, "abc", 0, "900150983cd24fb0d6963f7d28e17f72", ""},
      {{"encode", "md5"}, "a\0b"s, 0, "70350f6027bce3713f6b76473084309b", ""},
      {{"encode", "url"}, "a b\xC7\xD1", 0, "a+b%C7%D1", ""},
      {{"encode", "utf8"}, "\xC7\xD1", 0, "%ED%95%9C", ""},
      {{"decode", "utf8"}, "%ED%95%9C", 0, "\xC7\xD1", ""},
      {{"decode", "utf8"}, "%ED%95", 0, "", ""},
      {{"encode", "xor-hex", "--xor-key", "0x1234"}, "A", 0, "53", ""},
      {{"encode", "xor-hex", "--xor-key", "4660"}, "A", 0, "53", ""},
      {{"--xor-key=0X1234", "encode", "xor-b64"}, "A", 0, "Uw", ""},
      {{"decode", "--xor-key", "0x1234", "xor-b64"}, "Uw", 0, "A", ""},
      {{"encode", "rc4", "--rc4-key", "0102030405"},
       std::string(16, '\0'),
       0,
       "sjljBfA9wCfMw1JKChEYqA",
       ""},
      {{"--rc4-key", "0102030405", "decode", "rc4"},
       "sjljBfA9wCfMw1JKChEYqA",
       0,
       std::string(16, '\0'),
       ""},
      {{"decode", "rc4", "--rc4-key=0102030405"}, "sjljBfA9wCfMw1JKChEYqA\n", 0, "", ""},
      {{"encode", "codes", "--base", "8"}, "a b", 0, "044377045", ""},
      {{"encode", "codes", "--base", "16"}, "a b", 0, "2425", ""},
      {{"--base=32", "encode", "codes"}, "z", 0, "1T", ""},
      {{"encode", "codes", "--base", "64"}, "", 0, "", ""},
      {{"decode", "codes", "--base", "16"}, "3D0A", 0, "zA", ""},
      {{"decode", "codes", "--base", "64"}, "0D0A", 0, "\r\n", ""},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const Result r = Run(c.args, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(Cli, TheBuildsKeysAreTheDefaults) {
  const std::string text = "Hello, world";
  const std::string key = std::to_string(config::XorKey);
  EXPECT_EQ(Run({"encode", "xor-hex"}, text).out,
            Run({"encode", "xor-hex", "--xor-key", key}, text).out);
  char hex[11];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X%02X", config::Rc4Key[0], config::Rc4Key[1],
                config::Rc4Key[2], config::Rc4Key[3], config::Rc4Key[4]);
  EXPECT_EQ(Run({"encode", "rc4"}, text).out, Run({"encode", "rc4", "--rc4-key", hex}, text).out);
  EXPECT_NE(Run({"encode", "rc4"}, text).out,
            Run({"encode", "rc4", "--rc4-key", "0000000000"}, text).out);
}

TEST_F(Cli, UsageErrors) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "missing GROUP"},
      {{"encode"}, "missing COMMAND after encode"},
      {{"encode", "xx"}, "unknown command 'encode xx'"},
      {{"decode", "md5"}, "unknown command 'decode md5'"},
      {{"encode", "MIME"}, "unknown command 'encode MIME'"},
      {{"transcode", "mime"}, "unknown command 'transcode'"},
      {{"encode", "mime", "--bogus"}, "unknown option '--bogus'"},
      {{"-x", "encode", "mime"}, "unknown option '-x'"},
      {{"encode", "rc4", "--rc4-key", "010203040"},
       "--rc4-key needs exactly 10 hexadecimal digits, got '010203040'"},
      {{"encode", "rc4", "--rc4-key", "01020304G5"},
       "--rc4-key needs exactly 10 hexadecimal digits, got '01020304G5'"},
      {{"encode", "rc4", "--rc4-key"}, "--rc4-key needs a value"},
      {{"encode", "xor-hex", "--xor-key", "65536"},
       "--xor-key needs a number from 0 to 65535 (or 0x0 to 0xFFFF), got '65536'"},
      {{"encode", "xor-hex", "--xor-key", "0x10000"},
       "--xor-key needs a number from 0 to 65535 (or 0x0 to 0xFFFF), got '0x10000'"},
      {{"encode", "xor-hex", "--xor-key", "-1"},
       "--xor-key needs a number from 0 to 65535 (or 0x0 to 0xFFFF), got '-1'"},
      {{"encode", "xor-hex", "--xor-key", "0x"},
       "--xor-key needs a number from 0 to 65535 (or 0x0 to 0xFFFF), got '0x'"},
      {{"encode", "xor-hex", "--xor-key="},
       "--xor-key needs a number from 0 to 65535 (or 0x0 to 0xFFFF), got ''"},
      {{"encode", "codes", "--base", "10"}, "--base needs 8, 16, 32 or 64, got '10'"},
      {{"encode", "codes"}, "codes needs --base 8, 16, 32 or 64"},
      {{"encode", "mime", "--base", "64"}, "--base is only accepted with codes"},
      {{"mac-address", "--base", "64"}, "--base is only accepted with codes"},
      {{"encode", "mime", "a", "b"}, "unexpected argument 'b'"},
      {{"mac-address", "a"}, "unexpected argument 'a'"},
      {{"encode", "utf8", "--threads", "0"}, "--threads needs a number from 1 to 64, got '0'"},
      {{"encode", "utf8", "--threads=65"}, "--threads needs a number from 1 to 64, got '65'"},
      {{"encode", "utf8", "--threads", "2x"}, "--threads needs a number from 1 to 64, got '2x'"},
      {{"encode", "utf8", "--threads="}, "--threads needs a number from 1 to 64, got ''"},
  };
  for (const auto& [args, reason] : cases) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    SCOPED_TRACE(line);
    const Result r = Run(args, "input");
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "morvane-cli: " + reason + "\n" + Usage);
  }
}

TEST_F(Cli, InputThatCannotBeReadIsItsOwnError) {
  const std::string missing = Path("missing.txt");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"encode", "mime", missing}, "cannot read '" + missing + "': No such file or directory"},
      {{"decode", "rc4", missing}, "cannot read '" + missing + "': No such file or directory"},
      {{"encode", "uu", dir_}, "cannot read '" + dir_ + "': Is a directory"},
      {{"decode", "not-hex", dir_}, "cannot read '" + dir_ + "': Is a directory"},
      // The placeholders read nothing, but a file named on the line must still be there.
      {{"encode", "base8", missing}, "cannot read '" + missing + "': No such file or directory"},
  };
  for (const auto& [args, reason] : cases) {
    SCOPED_TRACE(args[1]);
    const Result r = Run(args);
    EXPECT_EQ(r.status, 66);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "morvane-cli: " + reason + "\n");
  }
}

// Standard input that cannot be read is refused by the commands that read it, and left alone
// by those that read nothing.
TEST_F(Cli, StandardInputThatIsADirectory) {
  stdinFrom_ = dir_;
  const Result reads = Run({"encode", "mime"});
  EXPECT_EQ(reads.status, 66);
  EXPECT_EQ(reads.out, "");
  // The reason is the system's: a folder as a console program's input is no Windows idiom.
  EXPECT_TRUE(reads.err.starts_with("morvane-cli: cannot read standard input: ")) << reads.err;
  if (!std::getenv("MORVANE_CLI_RUNNER")) {
    EXPECT_EQ(reads.err, "morvane-cli: cannot read standard input: Is a directory\n");
  }
  const Result mac = Run({"mac-address"});
  EXPECT_EQ(mac.status, 0) << mac.err;
  EXPECT_EQ(mac.err, "");
}

// A file the user may not read. Root reads any file, so as root the tool runs as the user
// nobody (setpriv), from a copy that nobody may run in a folder that nobody may enter.
TEST_F(Cli, AFileWithoutReadPermission) {
  const std::string file = Path("secret");
  WriteFile(file, "abc");
  ::chmod(file.c_str(), 0);
  if (::access(file.c_str(), R_OK) == 0) {
    if (WindowsTool()) GTEST_SKIP() << "Wine runs no prefix of another user";
    const char* setpriv = ::access("/usr/bin/setpriv", X_OK) == 0 ? "/usr/bin/setpriv"
                          : ::access("/bin/setpriv", X_OK) == 0   ? "/bin/setpriv"
                                                                  : nullptr;
    ASSERT_NE(setpriv, nullptr) << "no setpriv to run the tool as another user";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const std::string tool = Path("morvane-cli");
    std::filesystem::copy_file(ToolCommand().back(), tool);
    ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
    runAs_ = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--", tool};
  }
  const Result r = Run({"encode", "mime", file});
  EXPECT_EQ(r.status, 66);
  EXPECT_EQ(r.err, "morvane-cli: cannot read '" + file + "': Permission denied\n");
}

// A read that fails after the file opened: /proc/self/mem has nothing mapped at its start.
TEST_F(Cli, AReadErrorIsNoSuccess) {
  if (::access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc/self/mem";
  const std::vector<std::string> commands[] = {
      {"encode", "mime"}, {"decode", "rc4"}, {"decode", "uu"}, {"decode", "hexa"}};
  for (auto args : commands) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    args.push_back("/proc/self/mem");
    const Result r = Run(args);
    EXPECT_EQ(r.status, 66);
    EXPECT_EQ(r.out, "");
    // Under Wine the file is another one, and its read fails otherwise.
    if (WindowsTool())
      EXPECT_TRUE(r.err.starts_with("morvane-cli: cannot read '/proc/self/mem': ")) << r.err;
    else
      EXPECT_EQ(r.err, "morvane-cli: cannot read '/proc/self/mem': Input/output error\n");
  }
}

// "morvane-cli encode mime F >> F" would read its own output back without end.
TEST_F(Cli, StandardOutputOntoTheInputFileIsRefused) {
  const std::string file = Path("self");
  append_ = true;
  for (const char* command : {"mime", "not-hex", "uu", "md5"}) {
    SCOPED_TRACE(command);
    WriteFile(file, "abc");
    const Result r = Run({"encode", command, file}, "", false, file);
    EXPECT_EQ(r.status, 66);
    EXPECT_EQ(r.err, "morvane-cli: cannot read '" + file + "': input file is output file\n");
    EXPECT_EQ(ReadFile(file), "abc");
  }
  const Result r = Run({"decode", "not-hex"}, "4142", false, Path("stdin"));
  EXPECT_EQ(r.status, 66);
  EXPECT_EQ(r.err, "morvane-cli: cannot read standard input: input file is output file\n");
  EXPECT_EQ(ReadFile(Path("stdin")), "4142");
  // Another file is fine.
  EXPECT_EQ(Run({"encode", "mime", file}, "", false, Path("other")).status, 0);
  EXPECT_EQ(ReadFile(Path("other")), "YWJj");
}

// The commands that must see the whole input stop reading once its first bytes decide the
// outcome: an endless input gets the answer a long one gets.
TEST_F(Cli, WholeInputCommandsDecideEarly) {
  if (::access("/dev/zero", R_OK) != 0) GTEST_SKIP() << "no /dev/zero";
  const std::pair<std::vector<std::string>, std::string> endless[] = {
      {{"encode", "uu"}, "UUEncode: String too long.\n"},
      {{"decode", "uu"}, "UUDecode: Incorrect string format.\n"},
      {{"encode", "binary"}, "10진수 코드가 아닙니니다.\n"},
      {{"encode", "hexa"}, "10진수 코드가 아닙니니다.\n"},
      {{"decode", "octal"}, "8진수 코드가 아닙니니다.\n"},
  };
  for (auto [args, err] : endless) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    args.push_back("/dev/zero");
    const Result r = Run(args);
    EXPECT_EQ(r.status, err.starts_with("UU") ? 2 : 1);
    EXPECT_EQ(r.err, err);
  }
}

// decode uu under a length character other than "`" needs only the body that the length
// covers; the result is the whole text's, from a file and from a pipe.
TEST_F(Cli, UUDecodeReadsWhatTheLengthCovers) {
  CommandLayer layer;
  const Button& uu = *FindButton("btnDeUUDecode");
  const Button& en = *FindButton("btnEnUUEncode");
  std::mt19937 rng(3);
  std::vector<std::string> inputs;
  for (std::size_t n : {0, 1, 2, 3, 44, 45}) {
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    const std::string line = layer.Run(en, bytes).text;
    inputs.push_back(line);
    inputs.push_back(line + std::string(200 * 1024, 'Q'));
    inputs.push_back(line.substr(0, line.size() / 2));
  }
  inputs.push_back("`" + std::string(300 * 1024, 'M'));
  inputs.push_back("a!!");
  inputs.push_back(" x");
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input.substr(0, 12));
    const Outcome whole = layer.Run(uu, input);
    const Result r = Run({"decode", "uu"}, input);
    EXPECT_EQ(r.status, whole.kind == Outcome::Kind::Write ? 0 : 2);
    EXPECT_TRUE(r.out == (whole.kind == Outcome::Kind::Write ? whole.text : ""));
    const Result piped = Run({"decode", "uu"}, input, true);
    EXPECT_EQ(piped.status, r.status);
    EXPECT_TRUE(piped.out == r.out);
  }
}

// The codes commands stream; their result is the whole text's in every base, across pieces.
TEST_F(Cli, CodesStreamWithTheWholeTextsResult) {
  std::mt19937 rng(7);
  std::string bytes(700 * 1024 + 3, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() % 5 ? rng() : ' ');
  const std::string file = Path("codes");
  for (const char* base : {"8", "16", "32", "64"}) {
    const auto b = static_cast<std::uint8_t>(std::stoi(base));
    const std::string codes = EncodeCharCodes(bytes, static_cast<std::int64_t>(bytes.size()), b);
    std::string spaced = codes;
    for (std::size_t i = 7; i < spaced.size(); i += 1000) spaced[i] = ' ';
    const std::pair<std::string, std::string> runs[] = {
        {"encode", bytes}, {"decode", codes}, {"decode", spaced}, {"decode", codes + "1"}};
    for (const auto& [group, input] : runs) {
      SCOPED_TRACE(group + " codes --base " + base);
      const std::string expected =
          group == "encode" ? EncodeCharCodes(input, static_cast<std::int64_t>(input.size()), b)
                            : DecodeCharCodes(input, b);
      WriteFile(file, input);
      const Result fromFile = Run({group, "codes", "--base", base, file});
      EXPECT_EQ(fromFile.status, 0);
      EXPECT_TRUE(fromFile.out == expected) << fromFile.out.size() << " not " << expected.size();
      const Result fromPipe = Run({group, "codes", "--base", base}, input, true);
      EXPECT_TRUE(fromPipe.out == expected) << fromPipe.out.size() << " not " << expected.size();
    }
  }
}

// A checked decoder on a pipe holds its result back; beyond a few MiB it goes to an unnamed
// temporary file in TMPDIR, which is gone afterwards.
TEST_F(Cli, AHeldResultSpillsToATemporaryFile) {
  const std::string spill = Path("tmp");
  const auto [bytes, coded] = SpilledNotHexInput(9, 9 * 1024 * 1024 + 1, spill);
  Result r = Run({"decode", "not-hex"}, coded, true);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == bytes) << r.out.size();
  // A bad pair at the very end: nothing is written.
  r = Run({"decode", "not-hex"}, coded + "4G", true);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(::rmdir(spill.c_str()), 0) << "a temporary file was left behind";
}

TEST_F(Cli, NoPlaceForTheTemporaryFileWritesNothing) {
  tmpdir_ = Path("nowhere");
  const Result r = Run({"decode", "rc4"}, std::string(6 * 1024 * 1024, 'A'), true);
  EXPECT_EQ(r.status, 73);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "morvane-cli: cannot create a temporary file in '" + ToolPath(tmpdir_) +
                       "': No such file or directory\n");
  // What fits in memory needs no temporary file.
  EXPECT_EQ(Run({"decode", "rc4"}, "QUJD", true).status, 0);
}

// A full file system: a small tmpfs, where this user may mount one.
TEST_F(Cli, AFullTemporaryFileSystemWritesNothing) {
  const std::string small = Path("small");
  ::mkdir(small.c_str(), 0700);
  const std::string mount = "mount -t tmpfs -o size=1m tmpfs '" + small + "' 2>/dev/null";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "cannot mount a small tmpfs here";
  tmpdir_ = small;
  const Result r = Run({"decode", "not-hex"}, std::string(16 * 1024 * 1024, 'A'), true);
  EXPECT_EQ(std::system(("umount '" + small + "'").c_str()), 0);
  EXPECT_EQ(r.status, 73);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "morvane-cli: cannot write a temporary file in '" + ToolPath(small) +
                       "': No space left on device\n");
}

TEST_F(Cli, InputFromAFileFromDashAndFromAPipe) {
  const std::string file = Path("input.bin");
  WriteFile(file, "Man\0\xFF"s);
  const std::string expected = "TWFuAP8=";
  EXPECT_EQ(Run({"encode", "mime", file}, "ignored").out, expected);
  EXPECT_EQ(Run({"encode", "--xor-key", "1", "mime", file}, "ignored").out, expected);
  EXPECT_EQ(Run({"encode", "mime", "--", file}).out, expected);
  EXPECT_EQ(Run({"encode", "mime", "-"}, "Man\0\xFF"s).out, expected);
  EXPECT_EQ(Run({"encode", "mime"}, "Man\0\xFF"s, true).out, expected);
  EXPECT_EQ(Run({"encode", "mime"}, "", true).status, 1);
  EXPECT_EQ(Run({"encode", "mime"}, "\x1A\r\n\x1A", true).out, "Gg0KGg==");
}

TEST_F(Cli, AFileNameInKorean) {
  const std::string file = Path("한글 이름.txt");
  WriteFile(file, "\xC7\xD1\xB1\xDB");
  const Result r = Run({"encode", "utf8", file});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "%ED%95%9C%EA%B8%80");
  EXPECT_EQ(r.err, "");
  const std::string missing = Path("없는 파일.txt");
  EXPECT_EQ(Run({"encode", "mime", missing}).err,
            "morvane-cli: cannot read '" + missing + "': No such file or directory\n");
}

// A reader that stops reading (head -c, a closed window) ends the tool without a word.
TEST_F(Cli, AReaderThatClosesThePipeEndsTheToolQuietly) {
  const std::string input(4 * 1024 * 1024, 'x');
  for (const char* command : {"mime", "uu"}) {  // streamed, and written whole
    SCOPED_TRACE(command);
    const Result r = RunIntoClosedPipe({"encode", command}, command == "uu"s ? "abc" : input);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
}

// ... however far the output got: here the reader goes after the first bytes of a long result.
TEST_F(Cli, AReaderThatClosesPartWayEndsTheToolQuietly) {
  std::string input(16 * 1024 * 1024, 'x');
  for (const char* command : {"mime", "not-hex"}) {
    SCOPED_TRACE(command);
    const Result r = RunIntoClosedPipe({"encode", command}, input, 10);
    EXPECT_EQ(r.out.size(), 10u);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Cli, LargeInputsFromFilesAndPipes) {
  std::mt19937 rng(5);
  std::string data(3 * 1024 * 1024 + 7, '\0');
  for (char& c : data) c = static_cast<char>(rng());
  const std::string file = Path("large.bin");
  WriteFile(file, data);
  const Result coded = Run({"encode", "mime", file});
  ASSERT_EQ(coded.status, 0);
  EXPECT_EQ(coded.out.size(), (data.size() + 2) / 3 * 4);
  const Result piped = Run({"encode", "mime"}, data, true);
  EXPECT_EQ(piped.out, coded.out);
  EXPECT_EQ(Run({"decode", "mime"}, coded.out, true).out, data);
  const Result rc4 = Run({"encode", "rc4"}, data);
  EXPECT_EQ(Run({"decode", "rc4"}, rc4.out, true).out, data);
}

// Character codes are written piece by piece: across the pieces of a large file or pipe, with
// spaces (dropped in base 16 and 32) among the bytes, they are the codes of the whole text.
TEST_F(Cli, CodesOfLargeInputsAreTheWholeTextsCodes) {
  std::mt19937 rng(6);
  std::string data(DefaultPieceSize * 2 + 333, '\0');
  for (char& c : data) c = rng() % 5 ? static_cast<char>(rng()) : ' ';
  const std::string file = Path("codes.bin");
  WriteFile(file, data);
  for (const char* base : {"8", "16", "32", "64"}) {
    const std::string expected = EncodeCharCodes(data, static_cast<std::int64_t>(data.size()),
                                                 static_cast<std::uint8_t>(std::stoi(base)));
    const Result fromFile = Run({"encode", "codes", "--base", base, file});
    EXPECT_EQ(fromFile.status, 0) << base;
    EXPECT_TRUE(fromFile.out == expected) << base;
    EXPECT_TRUE(Run({"encode", "codes", "--base", base}, data, true).out == expected) << base;
  }
}

// The streamed commands against the whole-text command, on inputs larger than the tool's
// piece size, read from a file (checked, then read again) and from a pipe.
TEST_F(Cli, StreamedCommandsGiveTheWholeTextOutcome) {
  std::mt19937 rng(11);
  std::string bytes(600 * 1024 + 5, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  std::string korean;
  while (korean.size() < bytes.size())
    korean += rng() % 8 ? "\xC7\xD1"s : std::string(1, static_cast<char>(rng()));
  CommandLayer layer;
  auto encoded = [&](const char* button) { return layer.Run(*FindButton(button), bytes).text; };
  std::vector<std::string> coded = {encoded("btnEnMIMEB64"), encoded("btnEnRC4"),
                                    encoded("btnEnXORKeyHex"), encoded("btnEnBase64"),
                                    encoded("btnEnURL")};
  const std::size_t count = coded.size();
  for (std::size_t i = 0; i < count; ++i) {
    coded.push_back(coded[i] + "\n");  // fails at the very end
    std::string middle = coded[i];
    middle[middle.size() * 2 / 3] = '-';  // fails beyond the first pieces
    coded.push_back(middle);
  }
  const std::string utf8 = layer.Run(*FindButton("btnEnUTF8"), korean).text;
  coded.push_back(utf8);
  coded.push_back(utf8 + "%E2%82");  // malformed at the very end
  const std::string file = Path("input");
  for (const Button& b : Buttons()) {
    if (!IsStreamed(b)) continue;
    std::vector<std::string> inputs = {bytes, korean};
    if (b.group == Group::Decode) inputs.insert(inputs.end(), coded.begin(), coded.end());
    for (const std::string& input : inputs) {
      const Outcome whole = layer.Run(b, input);
      const int status = whole.kind == Outcome::Kind::Message ? 1
                         : whole.kind == Outcome::Kind::Error ? 2
                                                              : 0;
      const bool written = whole.kind == Outcome::Kind::Write;
      const std::string out = written ? whole.text : "";
      const std::string err = written || whole.text.empty() ? "" : whole.text + "\n";
      const std::string group = b.group == Group::Encode ? "encode" : "decode";
      const std::string cli(b.cliName);
      WriteFile(file, input);
      SCOPED_TRACE(group + " " + cli + " on " + input.substr(0, 16) + "...");
      const Result fromFile = Run({group, cli, file});
      EXPECT_EQ(fromFile.status, status);
      EXPECT_TRUE(fromFile.out == out) << fromFile.out.size() << " bytes, not " << out.size();
      EXPECT_EQ(fromFile.err, err);
      const Result fromPipe = Run({group, cli}, input, true);
      EXPECT_EQ(fromPipe.status, status);
      EXPECT_TRUE(fromPipe.out == out) << fromPipe.out.size() << " bytes, not " << out.size();
      EXPECT_EQ(fromPipe.err, err);
    }
  }
}

// Long inputs are converted in chunks on several threads: the bytes are the same for any
// number of them.
TEST_F(Cli, EveryNumberOfThreadsGivesTheSameBytes) {
  std::mt19937 rng(12);
  std::string korean;
  while (korean.size() < 900 * 1024)
    korean += rng() % 6 ? "\xC7\xD1\xB1\xDB"s : std::string(1, static_cast<char>(rng()));
  CommandLayer layer;
  const std::string url = layer.Run(*FindButton("btnEnUTF8"), korean).text;
  const std::string file = Path("input");
  const struct {
    const char* group;
    const char* command;
    const std::string& input;
    const char* button;
  } cases[] = {{"encode", "utf8", korean, "btnEnUTF8"},
               {"decode", "utf8", url, "btnDeUTF8"},
               {"encode", "mime", korean, "btnEnMIMEB64"}};
  for (const auto& c : cases) {
    const std::string expected = layer.Run(*FindButton(c.button), c.input).text;
    WriteFile(file, c.input);
    for (const char* threads : {"1", "2", "7"}) {
      SCOPED_TRACE(std::string(c.group) + " " + c.command + " --threads " + threads);
      const Result fromFile = Run({c.group, c.command, "--threads", threads, file});
      EXPECT_EQ(fromFile.status, 0);
      EXPECT_TRUE(fromFile.out == expected) << fromFile.out.size() << " bytes";
      const Result fromPipe = Run({c.group, c.command, "--threads", threads}, c.input, true);
      EXPECT_TRUE(fromPipe.out == expected) << fromPipe.out.size() << " bytes";
    }
  }
}

TEST_F(Cli, HelpListsEveryCommandOnALineOfItsOwn) {
  const Result r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind(Usage, 0), 0u);
  auto listed = [&](const std::string& command) {
    return r.out.find("\n  " + command + " ") != std::string::npos;
  };
  for (const Button& b : Buttons()) {
    if (b.cliName.empty()) continue;
    const std::string group = b.group == Group::Encode   ? "encode "
                              : b.group == Group::Decode ? "decode "
                                                         : "";
    EXPECT_TRUE(listed(group + std::string(b.cliName))) << b.name;
  }
  EXPECT_TRUE(listed("encode codes"));
  EXPECT_TRUE(listed("decode codes"));
  EXPECT_EQ(Run({"encode", "bogus", "--help"}).out, r.out);
  EXPECT_EQ(Run({"-h"}).out, r.out);
}

// The words in the parentheses after "checked decoders (" in text, in order, each without the
// group word and backquotes, wherever the lines break: "decode base64, `rc4`" gives base64
// and rc4.
std::vector<std::string> CheckedDecodersNamedIn(const std::string& text) {
  std::string flat;  // every run of white space one space
  for (char c : text) {
    const bool space = c == ' ' || c == '\n';
    if (!space || (!flat.empty() && flat.back() != ' ')) flat += space ? ' ' : c;
  }
  const std::string lead = "checked decoders (";
  const std::size_t at = flat.find(lead);
  if (at == std::string::npos) return {};
  const std::size_t from = at + lead.size();
  std::vector<std::string> words;
  std::string word;
  for (char c : flat.substr(from, flat.find(')', from) - from) + ",") {
    if (c == ',') {
      if (word.starts_with("decode ")) word.erase(0, 7);
      words.push_back(word);
      word.clear();
    } else if (c != '`' && !(c == ' ' && word.empty())) {
      word += c;
    }
  }
  return words;
}

// --help and README name the checked decoders that the records make so, in the table's order.
TEST_F(Cli, HelpAndReadmeNameTheCheckedDecodersOfTheRecords) {
  std::vector<std::string> checked;
  for (const Button& b : Buttons())
    if (IsChecked(b)) {
      EXPECT_EQ(b.group, Group::Decode) << b.name;
      checked.emplace_back(b.cliName);
    }
  ASSERT_FALSE(checked.empty());
  EXPECT_EQ(CheckedDecodersNamedIn(Run({"--help"}).out), checked);
  EXPECT_EQ(CheckedDecodersNamedIn(ReadFile(MORVANE_README)), checked);
}

TEST_F(Cli, AFailedWriteIsNoSuccess) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const std::vector<std::string> commands[] = {
      {"encode", "mime"}, {"encode", "uu"}, {"--help"}, {"-h"}, {"--version"}};
  for (const auto& args : commands) {  // streamed, written whole, and the answers
    SCOPED_TRACE(args[0]);
    const Result r = Run(args, "abc", false, "/dev/full");
    EXPECT_EQ(r.status, 74);
    EXPECT_EQ(r.err, "morvane-cli: cannot write standard output: No space left on device\n");
  }
}

// A descriptor that the caller left closed is not taken by a file the tool opens: a closed
// standard output is a write error, a closed standard input an empty input.
TEST_F(Cli, ClosedStandardDescriptors) {
  if (WindowsTool()) GTEST_SKIP() << "a closed descriptor is a POSIX shell's idiom";
  const std::string file = Path("input");
  WriteFile(file, "Man");
  std::mt19937 rng(13);
  std::string bytes(5 * 1024 * 1024, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  CommandLayer layer;
  const std::string coded = layer.Run(*FindButton("btnEnNotHex"), bytes).text;
  const std::string cannotWrite =
      "morvane-cli: cannot write standard output: Bad file descriptor\n";
  const struct {
    std::set<int> closed;
    std::vector<std::string> args;
    std::string input;
    bool pipe;
    int status;
    std::string out, err;
  } cases[] = {
      {{1}, {"encode", "mime", file}, "", false, 74, "", cannotWrite},
      {{1, 2}, {"encode", "mime", file}, "", false, 74, "", ""},
      // A held result beyond memory goes to a temporary file, which must not become the output.
      {{1}, {"decode", "not-hex"}, coded, true, 74, "", cannotWrite},
      {{1}, {"encode", "uu"}, "abc", false, 74, "", cannotWrite},
      {{0}, {"encode", "mime"}, "", false, 1, "", Missing},
      {{0}, {"encode", "not-hex"}, "", false, 0, "", ""},
      {{2}, {"encode", "mime", file}, "", false, 0, "TWFu", ""},
      {{2}, {"decode", "not-hex", file}, "", false, 2, "", ""},
  };
  const std::string spill = Path("tmp");
  ::mkdir(spill.c_str(), 0700);
  tmpdir_ = spill;
  for (const auto& c : cases) {
    std::string line;
    for (int fd : c.closed) line += std::to_string(fd) + ">&- ";
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    closed_ = c.closed;
    const Result r = Run(c.args, c.input, c.pipe);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.out == c.out) << r.out.size() << " bytes";
    if (!c.closed.contains(2)) {
      EXPECT_EQ(r.err, c.err);
    }
  }
  EXPECT_EQ(::rmdir(spill.c_str()), 0) << "a temporary file was left behind";
}

// A write that moves nothing and reports no error (a broken device) ends the tool with a
// write error, for the result and for a message alike.
TEST_F(Cli, AWriteThatMovesNothingIsNoSuccess) {
  if (!CanInjectFaults()) GTEST_SKIP() << "the fault library acts on Linux processes only";
  timeoutSeconds_ = 60;
  fault_ = "write-zero:1";
  const std::string file = Path("big");
  WriteFile(file, std::string(1024 * 1024, 'a'));
  const std::vector<std::string> commands[] = {
      {"encode", "mime"}, {"encode", "uu"}, {"--version"}, {"encode", "mime", file}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args.back());
    const Result r = Run(args, "abc");
    EXPECT_EQ(r.status, 74);
    EXPECT_EQ(r.err, "morvane-cli: cannot write standard output: Input/output error\n");
  }
  fault_ = "write-zero:2";
  const Result r = Run({"encode", "mime"});
  EXPECT_EQ(r.status, 1);
}

// A file changed in place during its second reading, its modification time then set back
// (a copy that keeps times over the same file): the change time tells.
TEST_F(Cli, AFileChangedInPlaceWithItsTimeSetBack) {
  if (!CanInjectFaults()) GTEST_SKIP() << "the fault library acts on Linux processes only";
  timeoutSeconds_ = 60;
  std::mt19937 rng(14);
  std::string bytes(3 * DefaultPieceSize, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  CommandLayer layer;
  const std::string coded = layer.Run(*FindButton("btnEnNotHex"), bytes).text;
  const std::string file = Path("input");
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    WriteFile(file, coded);
    fault_ = "";
    const Result unchanged = Run({"decode", "not-hex", "--threads", threads, file});
    EXPECT_EQ(unchanged.status, 0);
    EXPECT_TRUE(unchanged.out == bytes);
    fault_ = "rewrite-on-rewind";
    const Result r = Run({"decode", "not-hex", "--threads", threads, file});
    EXPECT_NE(ReadFile(file), coded) << "the file was not changed";
    EXPECT_EQ(r.status, 75);
    EXPECT_EQ(r.err, "morvane-cli: '" + file +
                         "' changed while it was read (checked, then read again to convert it); "
                         "the result written is incomplete\n");
  }
}

// The held result's first part (what memory held) is out when reading the rest back from the
// temporary file fails: a result written in part, not one of which nothing was written.
TEST_F(Cli, AHeldResultThatCannotBeReadBackIsWrittenInPart) {
  if (!CanInjectFaults()) GTEST_SKIP() << "the fault library acts on Linux processes only";
  timeoutSeconds_ = 60;
  const std::string spill = Path("tmp");
  const auto [bytes, coded] = SpilledNotHexInput(15, HoldLimit + 1024 * 1024, spill);
  fault_ = "read-unlinked-eio";
  const Result r = Run({"decode", "not-hex"}, coded, true);
  EXPECT_EQ(r.status, 74);
  EXPECT_EQ(r.err, "morvane-cli: cannot read back a temporary file in '" + spill +
                       "': Input/output error; part of the result was written\n");
  EXPECT_FALSE(r.out.empty());
  EXPECT_TRUE(bytes.starts_with(r.out)) << r.out.size() << " bytes";
  EXPECT_EQ(::rmdir(spill.c_str()), 0) << "a temporary file was left behind";
}

// Bytes of the input, of a file name or of an argument reach the terminal only as text:
// control characters, DEL and bytes that are not UTF-8 as \xHH, a backslash doubled, Korean
// as it is.
TEST_F(Cli, MessagesShowOutsideTextSafely) {
  const Case cases[] = {
      {{"decode", "not-hex"},
       "\x1B"
       "c",
       2,
       "",
       "'$\\x1Bc' is not a valid integer value.\n"},
      {{"decode", "not-hex"}, "\x7F\t", 2, "", "'$\\x7F\\x09' is not a valid integer value.\n"},
      {{"decode", "not-hex"}, "\\n", 2, "", "'$\\\\n' is not a valid integer value.\n"},
      {{"decode", "not-hex"}, "\xB0\xA1", 2, "", "'$가' is not a valid integer value.\n"},
      {{"encode", "\x1B]0;x\x07"},
       "",
       64,
       "",
       "morvane-cli: unknown command 'encode \\x1B]0;x\\x07'\n" + Usage},
      {{"encode", "mime", "--xor-key", "1\t"},
       "",
       64,
       "",
       "morvane-cli: --xor-key needs a number from 0 to 65535 (or 0x0 to 0xFFFF), got "
       "'1\\x09'\n" +
           Usage},
      // An empty FILE is a file name, not standard input.
      {{"encode", "mime", ""}, "abc", 66, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const Result r = Run(c.args, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    if (c.err.empty())
      EXPECT_TRUE(r.err.starts_with("morvane-cli: cannot read '': ")) << r.err;
    else
      EXPECT_EQ(r.err, c.err);
  }
  if (!WindowsTool()) {
    EXPECT_EQ(Run({"encode", "mime", ""}).err,
              "morvane-cli: cannot read '': No such file or directory\n");
    // Under Wine an argument that is not UTF-8 reaches the program already replaced.
    EXPECT_EQ(Run({"encode", "mime", "--xor-key", "\xFF\n"}).err,
              "morvane-cli: --xor-key needs a number from 0 to 65535 (or 0x0 to 0xFFFF), got "
              "'\\xFF\\x0A'\n" +
                  Usage);
    // Windows file names hold none of these.
    const std::string missing = Path("a\nb\x1B[31m\xFF\\.txt");
    const Result r = Run({"encode", "mime", missing});
    EXPECT_EQ(r.status, 66);
    EXPECT_EQ(r.err, "morvane-cli: cannot read '" + dir_ +
                         "/a\\x0Ab\\x1B[31m\\xFF\\\\.txt': No such file or directory\n");
  }
}

// Under a memory limit the threads that cannot be had, or whose chunk buffers cannot, are
// done without, and a chunk's result that finds no room is written a step at a time: wherever
// one thread converts the input, four do too, with the same bytes.
TEST_F(Cli, UnderAMemoryLimitFewerThreadsStillConvert) {
  if (!CanInjectFaults()) GTEST_SKIP() << "the limit would act on Wine";
#ifdef MORVANE_TOOL_SANITIZED
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit under a small address space limit";
#endif
  timeoutSeconds_ = 60;
  std::mt19937 rng(16);
  std::string korean;
  while (korean.size() < 3 * 1024 * 1024)
    korean += rng() % 6 ? "\xC7\xD1\xB1\xDB"s : std::string(1, static_cast<char>(rng()));
  CommandLayer layer;
  const std::string coded = layer.Run(*FindButton("btnEnNotHex"), korean).text;
  const std::string file = Path("input"), codedFile = Path("coded");
  WriteFile(file, korean);
  WriteFile(codedFile, coded);
  const std::vector<std::string> commands[] = {
      {"encode", "mime", file}, {"encode", "utf8", file}, {"decode", "not-hex", codedFile}};
  int compared = 0;
  for (unsigned mib = 6; mib <= 34; mib += 2) {
    for (const auto& command : commands) {
      SCOPED_TRACE(command[1] + " under " + std::to_string(mib) + " MiB");
      std::vector<std::string> one = command, four = command;
      one.insert(one.end(), {"--threads", "1"});
      four.insert(four.end(), {"--threads", "4"});
      memoryLimitKiB_ = mib * 1024;
      const Result single = Run(one);
      if (single.status != 0) continue;
      ++compared;
      const Result several = Run(four);
      EXPECT_EQ(several.status, 0) << several.err;
      EXPECT_TRUE(several.out == single.out) << several.out.size() << " bytes";
    }
  }
  EXPECT_GT(compared, 0) << "no limit let one thread convert";
}

TEST_F(Cli, Version) {
  const Result r = Run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "morvane-cli " + std::string(config::Version) + "\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(Cli, MacAddressWritesTheAddressOnly) {
  const Result r = Run({"mac-address", "--xor-key", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out.empty() || r.out.size() == 17) << r.out;
}

}  // namespace
}  // namespace morvane
