// morvane-cli: the buttons of the main window on the command line.
//
//   morvane-cli GROUP COMMAND [options] [FILE]
//   morvane-cli WINDOW-COMMAND
//   morvane-cli --help | --version
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/CliPlatform.h"
#include "cli/TempFile.h"
#include "commands/Commands.h"
#include "commands/MorvaneConfig.h"
#include "commands/Streaming.h"
#include "common/HexDigit.h"

namespace morvane {
namespace {

constexpr int ExitWritten = 0;
constexpr int ExitMessage = 1;
constexpr int ExitError = 2;
constexpr int ExitUsage = 64;
constexpr int ExitNoInput = 66;
constexpr int ExitTempFile = 73;
constexpr int ExitOutput = 74;
constexpr int ExitChanged = 75;

constexpr unsigned MaxThreads = 64;

// The commands of a group that morvane-cli offers: the group's buttons that it names, in the
// table's order, then those of no button.
std::vector<const Button*> CliCommands(Group group) {
  std::vector<const Button*> commands;
  for (const std::span<const Button> table : {Buttons(), CommandsOfNoButton()})
    for (const Button& b : table)
      if (b.group == group && !b.cliName.empty()) commands.push_back(&b);
  return commands;
}

// The usage lines: a command of a group, each command of the window's own buttons, help.
std::string Usage() {
  std::string usage = "usage: morvane-cli GROUP COMMAND [options] [FILE]\n";
  for (const Button* b : CliCommands(Group::Window))
    usage += "       morvane-cli " + std::string(b->cliName) + "\n";
  return usage + "       morvane-cli --help | --version\n";
}

// Writes all of data to fd; false on failure. A write that moves nothing (a device or file
// system that makes no progress) is a failure too, not a reason to try again.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const long n = cli::WriteSome(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void Err(std::string_view text) {
  cli::WriteError(text);
}

// The length of the well-formed UTF-8 character at the start of s, or 0 when s does not begin
// with one (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut off).
std::size_t Utf8Length(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < n || b(1) < low || b(1) > high) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (b(i) < 0x80 || b(i) > 0xBF) return 0;
  return n;
}

// Text from outside (a file name, an argument, bytes of the input in a message) as a message
// shows it: control characters, DEL and bytes that are not UTF-8 as \xHH, a backslash as \\,
// so that nothing of it acts on a terminal and every byte can be told.
std::string Shown(std::string_view text, bool keepBackslash = false) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const std::size_t n = Utf8Length(text);
    const auto c = static_cast<unsigned char>(text[0]);
    if (n == 0 || c < 0x20 || c == 0x7F) {
      static constexpr char digits[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += digits[c >> 4];
      shown += digits[c & 15];
      text.remove_prefix(1);
      continue;
    }
    if (c == '\\' && !keepBackslash) shown += '\\';
    shown.append(text.substr(0, n));
    text.remove_prefix(n);
  }
  return shown;
}

// A file or folder name as a message shows it. A Windows name holds no control character, and
// its backslashes are the separators of its path: they stay as they are.
std::string ShownPath(std::string_view path) {
#ifdef _WIN32
  return Shown(path, true);
#else
  return Shown(path);
#endif
}

int UsageError(const std::string& reason) {
  Err("morvane-cli: " + reason + "\n");
  Err(Usage());
  return ExitUsage;
}

// Reads everything from fd. A regular file's size is known up front, so its bytes are read into
// one allocation of exactly that size.
bool ReadAll(int fd, std::string& text) {
  std::size_t size = 64 * 1024;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at >= 0 && st.st_size >= at) size = static_cast<std::size_t>(st.st_size - at);
  }
  text.resize(size);
  std::size_t length = 0;
  for (;;) {
    if (length == text.size()) {
      // Full: look for more before growing, so that an input of the expected size is never
      // copied.
      char probe[64 * 1024];
      const long n = cli::ReadSome(fd, probe, sizeof probe);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) break;
      text.resize(length + static_cast<std::size_t>(n));
      std::memcpy(text.data() + length, probe, static_cast<std::size_t>(n));
      length += static_cast<std::size_t>(n);
      text.resize(text.size() * 2);
      continue;
    }
    const long n = cli::ReadSome(fd, text.data() + length, text.size() - length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    length += static_cast<std::size_t>(n);
  }
  text.resize(length);
  return true;
}

// Reads from fd in small steps, without reserving room for the whole input, until the end or
// until done(text, fresh) says that the bytes read so far (text, whose newest step is fresh)
// decide the outcome.
template <class Done>
bool ReadUntil(int fd, std::string& text, Done done) {
  char step[64 * 1024];
  std::size_t fresh = 0;
  while (!done(std::string_view(text), std::string_view(text).substr(text.size() - fresh))) {
    const long n = cli::ReadSome(fd, step, sizeof step);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    text.append(step, static_cast<std::size_t>(n));
    fresh = static_cast<std::size_t>(n);
  }
  return true;
}

struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A file descriptor as the source of a streamed command; a regular file can be read again.
// Changed compares the file's stamp (identity, size, modification and change time) with the
// one it had when it was opened: a change in place whose modification time was set back still
// moves the change time.
class FdSource final : public Source {
 public:
  explicit FdSource(int fd) : fd_(fd) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && cli::StampOf(fd, first_))
      start_ = ::lseek(fd, 0, SEEK_CUR);
  }
  std::size_t Read(char* buffer, std::size_t n) override {
    for (;;) {
      const long k = cli::ReadSome(fd_, buffer, n);
      if (k >= 0) return static_cast<std::size_t>(k);
      if (errno != EINTR) throw InputError(std::strerror(errno));
    }
  }
  bool Rewind() override { return start_ >= 0 && ::lseek(fd_, start_, SEEK_SET) == start_; }
  bool ReadsAt() const override { return start_ >= 0 && cli::ReadsAtOffsets; }
  std::optional<std::uint64_t> Size() const override {
    const auto start = static_cast<unsigned long long>(start_);
    if (start_ < 0 || first_.size < start) return std::nullopt;
    return first_.size - start;
  }
  std::size_t ReadAt(std::uint64_t at, char* buffer, std::size_t n) override {
    for (;;) {
      const long k = cli::ReadAt(fd_, buffer, n, static_cast<long long>(start_ + at));
      if (k >= 0) return static_cast<std::size_t>(k);
      if (errno != EINTR) throw InputError(std::strerror(errno));
    }
  }
  bool Changed() override {
    if (start_ < 0) return false;
    cli::FileStamp now;
    return !cli::StampOf(fd_, now) || now != first_;
  }

 private:
  int fd_;
  off_t start_ = -1;
  cli::FileStamp first_;
};

// Counts what it has written, so that a failure afterwards can tell whether part of the result
// is out already.
class FdSink final : public Sink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void Write(const char* data, std::size_t n) override {
    if (!WriteAll(fd_, std::string_view(data, n))) throw OutputError(std::strerror(errno));
    written_ += n;
  }
  std::uint64_t Written() const { return written_; }

 private:
  int fd_;
  std::uint64_t written_ = 0;
};

bool ParseRc4Key(std::string_view v, std::array<std::uint8_t, 5>& key) {
  if (v.size() != 10) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    const int hi = HexDigitValue(v[2 * i]), lo = HexDigitValue(v[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return true;
}

// Decimal, or hexadecimal after "0x".
bool ParseXorKey(std::string_view v, std::uint16_t& key) {
  unsigned base = 10;
  if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
    base = 16;
    v.remove_prefix(2);
  }
  if (v.empty()) return false;
  std::uint32_t value = 0;
  for (char c : v) {
    const int d = HexDigitValue(c);
    if (d < 0 || static_cast<unsigned>(d) >= base) return false;
    value = value * base + static_cast<unsigned>(d);
    if (value > 65535) return false;
  }
  key = static_cast<std::uint16_t>(value);
  return true;
}

// Decimal, 1 to MaxThreads.
bool ParseThreads(std::string_view v, unsigned& threads) {
  if (v.empty() || v.size() > 2) return false;
  unsigned value = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value < 1 || value > MaxThreads) return false;
  threads = value;
  return true;
}

int CannotWrite(const char* reason) {
  Err("morvane-cli: cannot write standard output: " + std::string(reason) + "\n");
  return ExitOutput;
}

int WriteAnswer(std::string_view text) {
  return WriteAll(1, text) ? ExitWritten : CannotWrite(std::strerror(errno));
}

// The words of the commands that pred picks, each once, joined by sep.
template <class Pred>
std::string CommandWords(Pred pred, std::string_view sep) {
  std::vector<std::string_view> words;
  for (Group g : {Group::Encode, Group::Decode, Group::Window})
    for (const Button* b : CliCommands(g))
      if (pred(*b) && std::find(words.begin(), words.end(), b->cliName) == words.end())
        words.push_back(b->cliName);
  std::string joined;
  for (std::string_view w : words)
    joined += (joined.empty() ? "" : std::string(sep)) + std::string(w);
  return joined;
}

// The commands that take --base, as the messages and the help name them.
std::string BaseCommands() {
  return CommandWords(TakesBase, " and ");
}

// "decode base64, rc4, ...": the checked decoders, in the table's order.
std::string CheckedDecoders() {
  return "decode " + CommandWords(IsChecked, ", ");
}

// "decode rc4 and utf8 write the empty text ...; decode xx and mime decode line breaks as
// data": the decoders' silent rules, each with the commands that follow it, in the table's
// order.
std::string SilentRules() {
  std::vector<std::pair<std::string_view, std::vector<std::string_view>>> rules;
  for (const Button* b : CliCommands(Group::Decode)) {
    const std::string_view rule = SilentRule(*b);
    if (rule.empty()) continue;
    auto it =
        std::find_if(rules.begin(), rules.end(), [&](const auto& r) { return r.first == rule; });
    if (it == rules.end()) it = rules.insert(rules.end(), {rule, {}});
    it->second.push_back(b->cliName);
  }
  std::string text;
  for (const auto& [rule, words] : rules) {
    if (!text.empty()) text += "; ";
    text += "decode ";
    for (std::size_t i = 0; i < words.size(); ++i)
      text += std::string(i == 0                  ? ""
                          : i + 1 == words.size() ? " and "
                                                  : ", ") +
              std::string(words[i]);
    text += " " + std::string(rule);
  }
  return text;
}

// The paragraph in lines of at most 90 characters, broken at spaces.
std::string Wrapped(const std::string& paragraph) {
  constexpr std::size_t kWidth = 90;
  std::string text, line;
  std::size_t at = 0;
  while (at < paragraph.size()) {
    std::size_t end = paragraph.find(' ', at);
    if (end == std::string::npos) end = paragraph.size();
    const std::string word = paragraph.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
      text += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  return text + line + "\n";
}

std::string Help() {
  std::string h = Usage();
  h += "\nRuns one button of the Morvane window on the bytes of FILE, or of standard input when\n"
       "FILE is absent or \"-\", and writes the result to standard output as bytes, with nothing\n"
       "added. encode runs a button of the upper group, decode one of the lower group.\n"
       "\nOptions (anywhere on the line):\n"
       "  --rc4-key HEX   RC4 key, exactly 10 hexadecimal digits (default: the build's)\n"
       "  --xor-key N     XOR key, 0 to 65535, decimal or 0x hexadecimal (default: the build's)\n"
       "  --base B        base of " +
       BaseCommands() +
       ": 8, 16, 32 or 64\n"
       "  --threads N     threads a long input is converted on, 1 to 64 (default: as many\n"
       "                  as pay, up to the processors it may run on, at most " +
       std::to_string(MaxDefaultThreads) +
       ");\n"
       "                  the result is the same for every N\n"
       "  -h, --help      this text\n"
       "  --version       the version\n"
       "\nExit status: 0 result written, 1 message (on standard error), 2 error (on standard\n"
       "error), 64 usage error, 66 the input cannot be read (missing, a directory, no read\n"
       "permission, a read error, or the same file as standard output), 70 out of memory, 73 no\n"
       "room for the temporary file, 74 the result could not be written (or only part of it),\n"
       "75 the input file changed while it was read.\n"
       "\n" +
       Wrapped("The checked decoders (" + CheckedDecoders() +
               ") write nothing unless the whole input passes their check: a file is read "
               "twice (checked, then converted), and the result of a pipe is held back, beyond "
               "a few MiB in an unnamed temporary file in "
#ifdef _WIN32
               "the folder TMP or TEMP names. "
#else
               "$TMPDIR (default /tmp). "
#endif
               "Silent rules: " +
               SilentRules() + ".") +
       "\nCommands:\n";
  auto line = [&](std::string_view group, std::string_view name, std::string_view what) {
    std::string left = std::string(group) + " " + std::string(name);
    left.resize(std::max<std::size_t>(left.size() + 1, 22), ' ');
    h += "  " + left + std::string(what) + "\n";
  };
  for (const Button* b : CliCommands(Group::Encode)) line("encode", b->cliName, Describe(*b));
  for (const Button* b : CliCommands(Group::Decode)) line("decode", b->cliName, Describe(*b));
  for (const Button* b : CliCommands(Group::Window)) {
    std::string left(b->cliName);
    left.resize(22, ' ');
    h += "  " + left + std::string(Describe(*b)) + "\n";
  }
  return h;
}

int Emit(const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::Kind::Nothing:
      return ExitWritten;
    case Outcome::Kind::Write:
      return WriteAnswer(outcome.text);
    case Outcome::Kind::Message:
      Err(Shown(outcome.text) + "\n");
      return ExitMessage;
    case Outcome::Kind::Error:
      Err(Shown(outcome.text) + "\n");
      return ExitError;
  }
  return ExitWritten;
}

// What the command line asks for once its options are read.
struct Invocation {
  Settings settings = BuildSettings();
  std::optional<std::uint8_t> base;  // --base, for the commands that take it
  Parallelism parallel{DefaultThreads(), DefaultChunkSize, true};  // --threads
  std::vector<std::string_view> operands;
  // Resolved from the operands:
  const Button* button = nullptr;
  Group group = Group::Window;
  std::size_t fileAt = 2;  // the index of the FILE operand
};

// --help (or -h) and --version win over everything else on the line.
std::optional<int> AnswerHelpOrVersion(const std::vector<std::string_view>& args) {
  for (std::string_view a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") return WriteAnswer(Help());
    if (a == "--version") return WriteAnswer("morvane-cli " + std::string(config::Version) + "\n");
  }
  return std::nullopt;
}

// Applies one option and its value; an exit status when the value is refused.
std::optional<int> ApplyOption(std::string_view name, std::string_view value, Invocation& call) {
  if (name == "--rc4-key") {
    if (!ParseRc4Key(value, call.settings.rc4Key))
      return UsageError("--rc4-key needs exactly 10 hexadecimal digits, got '" + Shown(value) +
                        "'");
  } else if (name == "--xor-key") {
    if (!ParseXorKey(value, call.settings.xorKey))
      return UsageError("--xor-key needs a number from 0 to 65535 (or 0x0 to 0xFFFF), got '" +
                        Shown(value) + "'");
  } else if (name == "--threads") {
    call.parallel.whereTheyPay = false;  // as many as asked for
    if (!ParseThreads(value, call.parallel.threads))
      return UsageError("--threads needs a number from 1 to " + std::to_string(MaxThreads) +
                        ", got '" + Shown(value) + "'");
  } else if (value == "8" || value == "16" || value == "32" || value == "64") {
    call.base = static_cast<std::uint8_t>(std::stoi(std::string(value)));
  } else {
    return UsageError("--base needs 8, 16, 32 or 64, got '" + Shown(value) + "'");
  }
  return std::nullopt;
}

// Splits the line into options, which it applies, and operands, which it collects. Options may
// stand anywhere; "--" ends them, and "-" is an operand (standard input).
std::optional<int> ParseOptions(const std::vector<std::string_view>& args, Invocation& call) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
      call.operands.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view name = a, value;
    bool hasValue = false;
    if (const auto eq = a.find('='); eq != std::string_view::npos && a.starts_with("--")) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      hasValue = true;
    }
    if (name != "--rc4-key" && name != "--xor-key" && name != "--base" && name != "--threads")
      return UsageError("unknown option '" + Shown(name) + "'");
    if (!hasValue) {
      if (i + 1 == args.size()) return UsageError(Shown(name) + " needs a value");
      value = args[++i];
    }
    if (auto refused = ApplyOption(name, value, call)) return refused;
  }
  return std::nullopt;
}

// Finds the command that GROUP COMMAND (or a window command alone) names, and checks that the
// rest of the operands and --base fit it.
std::optional<int> ResolveCommand(Invocation& call) {
  const auto& operands = call.operands;
  if (operands.empty()) return UsageError("missing GROUP");
  const std::string_view groupName = operands[0];
  if (groupName == "encode" || groupName == "decode") {
    call.group = groupName == "encode" ? Group::Encode : Group::Decode;
    if (operands.size() < 2) return UsageError("missing COMMAND after " + std::string(groupName));
    const std::string_view command = operands[1];
    call.button = FindCliCommand(call.group, command);
    if (!call.button)
      return UsageError("unknown command '" + Shown(groupName) + " " + Shown(command) + "'");
  } else if (const Button* b = FindCliCommand(Group::Window, groupName)) {
    call.button = b;
    call.fileAt = 1;
  } else {
    return UsageError("unknown command '" + Shown(groupName) + "'");
  }
  if (TakesBase(*call.button)) {
    if (!call.base)
      return UsageError(std::string(call.button->cliName) + " needs --base 8, 16, 32 or 64");
    call.settings.codesBase = *call.base;
  } else if (call.base) {
    return UsageError("--base is only accepted with " + BaseCommands());
  }
  if (operands.size() > call.fileAt + 1 ||
      (call.group == Group::Window && operands.size() > call.fileAt))
    return UsageError("unexpected argument '" + Shown(operands.back()) + "'");
  return std::nullopt;
}

// The input of a command: FILE, or standard input when it is absent or "-".
struct Input {
  int fd = 0;
  bool standard = true;  // standard input, not FILE
  std::string path;      // FILE, which may be empty ("")

  // How messages name it.
  std::string Name() const { return standard ? "standard input" : "'" + ShownPath(path) + "'"; }
  int CannotRead(const std::string& reason) const {
    Err("morvane-cli: cannot read " + Name() + ": " + reason + "\n");
    return ExitNoInput;
  }
};

// Opens FILE and refuses, before anything is written, input that cannot be read: a file that
// is missing or unreadable, a directory, or the very file that standard output writes to
// (which a command would read back as it writes it, without end).
std::optional<int> OpenInput(const Invocation& call, Input& input) {
  const auto& operands = call.operands;
  if (operands.size() > call.fileAt && operands[call.fileAt] != "-") {
    input.standard = false;
    input.path = std::string(operands[call.fileAt]);
    input.fd = cli::OpenInput(input.path);
    if (input.fd < 0) return input.CannotRead(std::strerror(errno));
  }
  // A command that reads no text leaves standard input alone, whatever it is.
  const bool readsText = call.button->reads != Area::None;
  if (!readsText && input.standard) return std::nullopt;
  struct stat in;
  if (::fstat(input.fd, &in) != 0) return input.CannotRead(std::strerror(errno));
  if (S_ISDIR(in.st_mode)) return input.CannotRead(std::strerror(EISDIR));
  if (readsText && cli::SameRegularFile(input.fd, 1))
    return input.CannotRead("input file is output file");
  return std::nullopt;
}

// Runs the command: in pieces from the input to standard output where it streams, else on the
// whole text read at once.
int Dispatch(const Invocation& call, Input& input) {
  const Button& button = *call.button;
  const bool readsText = button.reads != Area::None;
  if (readsText && IsStreamed(button)) {
    FdSource source(input.fd);
    FdSink sink(1);
    try {
      return Emit(RunStreamed(button, call.settings, source, sink, DefaultPieceSize,
                              MakeTempFileSpill, HoldLimit, call.parallel));
    } catch (const InputError& e) {
      return input.CannotRead(e.what());
    } catch (const OutputError& e) {
      return CannotWrite(e.what());
    } catch (const InputChanged&) {
      Err("morvane-cli: " + input.Name() +
          " changed while it was read (checked, then read again to convert it); the result "
          "written is incomplete\n");
      return ExitChanged;
    } catch (const TempFileError& e) {
      // Reading the held result back can fail after its first part is out: that is a result
      // written in part, not one of which nothing was written.
      if (sink.Written() != 0) {
        Err("morvane-cli: " + ShownPath(e.what()) + "; part of the result was written\n");
        return ExitOutput;
      }
      Err("morvane-cli: " + ShownPath(e.what()) + "\n");
      return ExitTempFile;
    }
  }

  std::string text;
  if (readsText) {
    const bool read = DecidesEarly(button)
                          ? ReadUntil(input.fd, text,
                                      [&](std::string_view read, std::string_view fresh) {
                                        return DecidedEarly(button, read, fresh);
                                      })
                          : ReadAll(input.fd, text);
    if (!read) return input.CannotRead(std::strerror(errno));
  }
  if (input.fd != 0) ::close(input.fd);
  CommandLayer layer(call.settings);
  return Emit(layer.Run(button, text));
}

// The command line without the program's name.
int Main(const std::vector<std::string>& line) {
  const std::vector<std::string_view> args(line.begin(), line.end());
  if (auto answered = AnswerHelpOrVersion(args)) return *answered;
  Invocation call;
  if (auto refused = ParseOptions(args, call)) return *refused;
  if (auto refused = ResolveCommand(call)) return *refused;
  Input input;
  if (auto refused = OpenInput(call, input)) return *refused;
  return Dispatch(call, input);
}

}  // namespace
}  // namespace morvane

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args = morvane::cli::StartProcess(argc, argv);
    if (!args.empty()) args.erase(args.begin());  // the program's name
    return morvane::Main(args);
  } catch (const std::bad_alloc&) {
    morvane::Err("morvane-cli: out of memory\n");
    return 70;
  } catch (const std::exception& e) {
    // Running out of memory, or a C library without the code page: report it, do not abort.
    morvane::Err(std::string("morvane-cli: ") + e.what() + "\n");
    return 70;
  }
}
