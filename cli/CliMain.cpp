// morvane-cli: the buttons of the main window on the command line.
//
//   morvane-cli GROUP COMMAND [options] [FILE]
//   morvane-cli mac-address
//   morvane-cli --help | --version
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "commands/Commands.h"
#include "commands/MorvaneConfig.h"
#include "commands/Streaming.h"

namespace morvane {
namespace {

constexpr int ExitWritten = 0;
constexpr int ExitMessage = 1;
constexpr int ExitError = 2;
constexpr int ExitUsage = 64;
constexpr int ExitOutput = 74;

constexpr std::string_view Usage =
    "usage: morvane-cli GROUP COMMAND [options] [FILE]\n"
    "       morvane-cli mac-address\n"
    "       morvane-cli --help | --version\n";

// Writes all of data to fd; false on failure.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void Err(std::string_view text) {
  WriteAll(2, text);
}

int UsageError(const std::string& reason) {
  Err("morvane-cli: " + reason + "\n");
  Err(Usage);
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
      const ssize_t n = ::read(fd, probe, sizeof probe);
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
    const ssize_t n = ::read(fd, text.data() + length, text.size() - length);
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

struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A file descriptor as the source of a streamed command; a regular file can be read again.
class FdSource final : public Source {
 public:
  explicit FdSource(int fd) : fd_(fd) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) start_ = ::lseek(fd, 0, SEEK_CUR);
  }
  std::size_t Read(char* buffer, std::size_t n) override {
    for (;;) {
      const ssize_t k = ::read(fd_, buffer, n);
      if (k >= 0) return static_cast<std::size_t>(k);
      if (errno != EINTR) throw InputError(std::strerror(errno));
    }
  }
  bool Rewind() override { return start_ >= 0 && ::lseek(fd_, start_, SEEK_SET) == start_; }

 private:
  int fd_;
  off_t start_ = -1;
};

class FdSink final : public Sink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void Write(const char* data, std::size_t n) override {
    if (!WriteAll(fd_, std::string_view(data, n))) throw OutputError(std::strerror(errno));
  }

 private:
  int fd_;
};

bool ParseRc4Key(std::string_view v, std::array<std::uint8_t, 5>& key) {
  if (v.size() != 10) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < 5; ++i) {
    const int hi = nibble(v[2 * i]), lo = nibble(v[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return true;
}

bool ParseXorKey(std::string_view v, std::uint16_t& key) {
  unsigned base = 10;
  if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
    base = 16;
    v.remove_prefix(2);
  }
  if (v.empty()) return false;
  std::uint32_t value = 0;
  for (char c : v) {
    unsigned d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else
      return false;
    value = value * base + d;
    if (value > 65535) return false;
  }
  key = static_cast<std::uint16_t>(value);
  return true;
}

std::string_view Describe(const Button& b) {
  switch (b.op) {
    case Op::NotReady:
      return "answers \"준비중입니다.\" (not offered)";
    case Op::None:
      return "does nothing";
    case Op::EncodeCharCodes64:
      return "every byte as two digits of base 64";
    case Op::DecodeCharCodes64:
      return "two-digit base-64 codes back to bytes";
    case Op::DecimalToBinary:
      return "decimal number in binary, groups of 8 digits";
    case Op::DecimalToOctal:
      return "decimal number in octal, groups of 3 digits";
    case Op::DecimalToHexa:
      return "decimal number in hexadecimal, groups of 2 digits";
    case Op::BinaryToDecimal:
      return "binary number in decimal";
    case Op::OctalToDecimal:
      return "octal number in decimal";
    case Op::HexaToDecimal:
      return "hexadecimal number (upper case) in decimal";
    case Op::MimeEncode:
      return "standard Base64 with \"=\" padding";
    case Op::MimeDecode:
      return "standard Base64 back to bytes";
    case Op::XXDecode:
      return "XX-alphabet Base64 back to bytes";
    case Op::UUEncode:
      return "one uuencoded line (at most 45 bytes)";
    case Op::UUDecode:
      return "one uuencoded line back to bytes";
    case Op::UrlEncode:
      return "percent encoding, \"+\" for a space";
    case Op::UrlDecode:
      return "percent encoding back to bytes";
    case Op::Utf8Encode:
      return "code page 949 to UTF-8, then percent encoding";
    case Op::Utf8Decode:
      return "percent decoding, then UTF-8 to code page 949";
    case Op::Rc4Encode:
      return "RC4 under the key, as unpadded Base64";
    case Op::Rc4Decode:
      return "unpadded Base64, RC4-decrypted under the key";
    case Op::XorEncodeHex:
      return "XOR scrambler under the key, as hexadecimal pairs";
    case Op::XorDecodeHex:
      return "hexadecimal pairs, unscrambled under the key";
    case Op::XorEncodeBase64:
      return "XOR scrambler under the key, as unpadded Base64";
    case Op::XorDecodeBase64:
      return "unpadded Base64, unscrambled under the key";
    case Op::NotEncodeHex:
      return "every byte inverted, as hexadecimal pairs";
    case Op::NotDecodeHex:
      return "hexadecimal pairs, every byte inverted";
    case Op::Crc32:
      return "\"CRC32 : \" and the CRC-32 in 16 hexadecimal digits";
    case Op::Md5:
      return "the MD5 digest in 32 lower-case hexadecimal digits";
    case Op::MacAddress:
      return "the network adapter's hardware address";
  }
  return "";
}

std::string Help() {
  std::string h(Usage);
  h += "\nRuns one button of the Morvane window on the bytes of FILE, or of standard input when\n"
       "FILE is absent or \"-\", and writes the result to standard output as bytes, with nothing\n"
       "added. encode runs a button of the upper group, decode one of the lower group.\n"
       "\nOptions (anywhere on the line):\n"
       "  --rc4-key HEX   RC4 key, exactly 10 hexadecimal digits (default: the build's)\n"
       "  --xor-key N     XOR key, 0 to 65535, decimal or 0x hexadecimal (default: the build's)\n"
       "  --base B        base of codes: 8, 16, 32 or 64\n"
       "  --help          this text\n"
       "  --version       the version\n"
       "\nExit status: 0 result written, 1 message (on standard error), 2 error (on standard\n"
       "error), 64 usage error, 70 out of memory, 74 the result could not be written.\n"
       "\nCommands:\n";
  auto line = [&](std::string_view group, std::string_view name, std::string_view what) {
    std::string left = std::string(group) + " " + std::string(name);
    left.resize(std::max<std::size_t>(left.size() + 1, 22), ' ');
    h += "  " + left + std::string(what) + "\n";
  };
  for (const Button& b : Buttons())
    if (b.group == Group::Encode && !b.cliName.empty()) line("encode", b.cliName, Describe(b));
  line("encode", "codes", "every byte as a character code in base B (--base), no check");
  for (const Button& b : Buttons())
    if (b.group == Group::Decode && !b.cliName.empty()) line("decode", b.cliName, Describe(b));
  line("decode", "codes", "character codes in base B (--base) back to text, no check");
  for (const Button& b : Buttons())
    if (b.group == Group::Window && !b.cliName.empty()) {
      std::string left(b.cliName);
      left.resize(22, ' ');
      h += "  " + left + std::string(Describe(b)) + "\n";
    }
  return h;
}

int CannotWrite(const char* reason) {
  Err("morvane-cli: cannot write standard output: " + std::string(reason) + "\n");
  return ExitOutput;
}

int Emit(const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::Kind::Nothing:
      return ExitWritten;
    case Outcome::Kind::Write:
      if (!WriteAll(1, outcome.text)) return CannotWrite(std::strerror(errno));
      return ExitWritten;
    case Outcome::Kind::Message:
      Err(outcome.text + "\n");
      return ExitMessage;
    case Outcome::Kind::Error:
      Err(outcome.text + "\n");
      return ExitError;
  }
  return ExitWritten;
}

int Main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // --help and --version win over everything else on the line.
  for (std::string_view a : args) {
    if (a == "--") break;
    if (a == "--help") return WriteAll(1, Help()) ? 0 : ExitOutput;
    if (a == "--version")
      return WriteAll(1, "morvane-cli " + std::string(config::Version) + "\n") ? 0 : ExitOutput;
  }

  Settings settings = BuildSettings();
  std::optional<std::uint8_t> base;
  std::vector<std::string_view> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
      operands.push_back(a);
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
    if (name != "--rc4-key" && name != "--xor-key" && name != "--base")
      return UsageError("unknown option '" + std::string(name) + "'");
    if (!hasValue) {
      if (i + 1 == args.size()) return UsageError(std::string(name) + " needs a value");
      value = args[++i];
    }
    if (name == "--rc4-key") {
      if (!ParseRc4Key(value, settings.rc4Key))
        return UsageError("--rc4-key needs exactly 10 hexadecimal digits, got '" +
                          std::string(value) + "'");
    } else if (name == "--xor-key") {
      if (!ParseXorKey(value, settings.xorKey))
        return UsageError("--xor-key needs a number from 0 to 65535 (or 0x0 to 0xFFFF), got '" +
                          std::string(value) + "'");
    } else {
      if (value == "8" || value == "16" || value == "32" || value == "64")
        base = static_cast<std::uint8_t>(std::stoi(std::string(value)));
      else
        return UsageError("--base needs 8, 16, 32 or 64, got '" + std::string(value) + "'");
    }
  }

  if (operands.empty()) return UsageError("missing GROUP");
  const std::string_view groupName = operands[0];
  const Button* button = nullptr;
  Group group = Group::Window;
  std::size_t fileAt = 2;
  if (groupName == "encode" || groupName == "decode") {
    group = groupName == "encode" ? Group::Encode : Group::Decode;
    if (operands.size() < 2) return UsageError("missing COMMAND after " + std::string(groupName));
    const std::string_view command = operands[1];
    if (command != "codes") {
      button = FindCliCommand(group, command);
      if (!button)
        return UsageError("unknown command '" + std::string(groupName) + " " +
                          std::string(command) + "'");
      if (base) return UsageError("--base is only accepted with codes");
    } else if (!base) {
      return UsageError("codes needs --base 8, 16, 32 or 64");
    }
  } else if (const Button* b = FindCliCommand(Group::Window, groupName)) {
    button = b;
    fileAt = 1;
    if (base) return UsageError("--base is only accepted with codes");
  } else {
    return UsageError("unknown command '" + std::string(groupName) + "'");
  }
  if (operands.size() > fileAt + 1 || (group == Group::Window && operands.size() > fileAt))
    return UsageError("unexpected argument '" + std::string(operands.back()) + "'");

  // The input: the bytes of FILE or of standard input.
  const bool readsText = !button || button->reads != Area::None;
  std::string path;
  int fd = 0;
  if (operands.size() > fileAt && operands[fileAt] != "-") {
    path = std::string(operands[fileAt]);
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return UsageError("cannot read '" + path + "': " + std::strerror(errno));
  }
  auto cannotRead = [&](const char* reason) {
    return UsageError(
        (path.empty() ? std::string("cannot read standard input") : "cannot read '" + path + "'") +
        ": " + reason);
  };

  if (button && readsText && IsStreamed(*button)) {
    FdSource source(fd);
    FdSink sink(1);
    try {
      return Emit(RunStreamed(*button, settings, source, sink));
    } catch (const InputError& e) {
      return cannotRead(e.what());
    } catch (const OutputError& e) {
      return CannotWrite(e.what());
    }
  }

  if (!button && group == Group::Encode && *base == 64) {
    // The Base64 button's command, streamed, but without its check for an empty input: the
    // codes of the empty text are the empty text.
    FdSource source(fd);
    FdSink sink(1);
    try {
      const Outcome o = RunStreamed(*FindCliCommand(group, "base64"), settings, source, sink);
      if (o.kind == Outcome::Kind::Message && o.text == InputMissingMessage) return ExitWritten;
      return Emit(o);
    } catch (const InputError& e) {
      return cannotRead(e.what());
    } catch (const OutputError& e) {
      return CannotWrite(e.what());
    }
  }
  if (!button && group == Group::Encode) {
    // Every byte gives its digits on its own, so the codes of the pieces one after the other
    // are the codes of the whole text.
    FdSource source(fd);
    std::string piece(DefaultPieceSize, '\0');
    try {
      for (bool more = true; more;) {
        std::size_t n = 0;
        while (n < piece.size()) {
          const std::size_t k = source.Read(piece.data() + n, piece.size() - n);
          if (k == 0) break;
          n += k;
        }
        more = n == piece.size();
        const Outcome codes = RunCharCodes(group, *base, std::string_view(piece.data(), n));
        if (codes.kind != Outcome::Kind::Write) return Emit(codes);
        if (!WriteAll(1, codes.text)) return CannotWrite(std::strerror(errno));
      }
    } catch (const InputError& e) {
      return cannotRead(e.what());
    }
    return ExitWritten;
  }

  std::string text;
  if (readsText && !ReadAll(fd, text)) return cannotRead(std::strerror(errno));
  if (fd != 0) ::close(fd);
  if (!button) return Emit(RunCharCodes(group, *base, text));
  CommandLayer layer(settings);
  return Emit(layer.Run(*button, text));
}

}  // namespace
}  // namespace morvane

int main(int argc, char** argv) {
  try {
    return morvane::Main(argc, argv);
  } catch (const std::bad_alloc&) {
    morvane::Err("morvane-cli: out of memory\n");
    return 70;
  } catch (const std::exception& e) {
    // Running out of memory, or a C library without the code page: report it, do not abort.
    morvane::Err(std::string("morvane-cli: ") + e.what() + "\n");
    return 70;
  }
}
