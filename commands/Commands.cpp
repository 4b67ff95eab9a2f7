#include "commands/Commands.h"

#include <cstdio>
#include <vector>

#include "commands/CodePage.h"
#include "commands/MorvaneConfig.h"
#include "convbase/ConvBaseX.h"
#include "crypto/CRC32.h"
#include "crypto/MD5.h"
#include "crypto/UEncrypt.h"
#include "hostinfo/MacIP.h"

namespace morvane {
namespace {

constexpr int W = 75;
constexpr int H = 25;
constexpr Area E = Area::Encode;
constexpr Area D = Area::Decode;
constexpr Area N = Area::None;

constexpr std::string_view NotCode64 = "Base64 코드가 아닙니니다.";
constexpr std::string_view NotDecimal = "10진수 코드가 아닙니니다.";
constexpr std::string_view NotBinary = "2진수 코드가 아닙니니다.";
constexpr std::string_view NotOctal = "8진수 코드가 아닙니니다.";
constexpr std::string_view NotHexa = "16진수 코드가 아닙니니다.";

// Upper group reads mmEncode and writes mmDecode; the lower group the other way round.
constexpr Button Up(std::string_view name, std::string_view caption, int tab, int left, int top,
                    std::string_view cli, Op op, bool check = true, std::uint8_t base = 0,
                    std::string_view message = {}) {
  return Button{name, caption, Group::Encode,   tab, left,  top,  W,      H, cli,
                E,    D,       Action::Command, op,  check, base, message};
}
constexpr Button Low(std::string_view name, std::string_view caption, int tab, int left, int top,
                     std::string_view cli, Op op, bool check = true, std::uint8_t base = 0,
                     std::string_view message = {}) {
  return Button{name, caption, Group::Decode,   tab, left,  top,  W,      H, cli,
                D,    E,       Action::Command, op,  check, base, message};
}
// The placeholders answer with their message whatever the areas hold.
constexpr Button Placeholder(Group group, std::string_view name, std::string_view caption, int tab,
                             int left, int top, std::string_view cli) {
  return Button{name, caption, group,           tab,          left,  top, W, H, cli,
                N,    N,       Action::Command, Op::NotReady, false, 0,   {}};
}
constexpr Button Win(std::string_view name, std::string_view caption, int tab, int left,
                     std::string_view cli, Area writes, Action action, Op op = Op::None) {
  return Button{name, caption, Group::Window, tab,    left, 488,   W, H,
                cli,  N,       writes,        action, op,   false, 0, {}};
}

constexpr Group G_E = Group::Encode;
constexpr Group G_D = Group::Decode;

constexpr std::array<Button, 40> kButtons = {{
    // grbEncode, in tab order.
    Placeholder(G_E, "btnEnBase8", "Base8", 1, 16, 24, "base8"),
    Placeholder(G_E, "btnEnBase16", "Base16", 2, 16, 56, "base16"),
    Placeholder(G_E, "btnEnBase32", "Base32", 3, 16, 88, "base32"),
    Up("btnEnBase64", "Base64", 4, 16, 120, "base64", Op::EncodeCharCodes64),
    Up("btnEnUUEncode", "UUEncode", 5, 96, 184, "uu", Op::UUEncode),
    Up("btnEnBinary", "Binary", 6, 96, 24, "binary", Op::DecimalToBinary, true, 10, NotDecimal),
    Up("btnEnOctal", "Octal", 7, 96, 56, "octal", Op::DecimalToOctal, true, 10, NotDecimal),
    Up("btnEnHexa", "Hexa", 8, 96, 88, "hexa", Op::DecimalToHexa, true, 10, NotDecimal),
    Up("btnEnCRC32", "CRC32", 9, 96, 120, "crc32", Op::Crc32),
    Up("btnEnURL", "URL", 10, 176, 24, "url", Op::UrlEncode),
    Up("btnEnRC4", "RC4", 11, 96, 152, "rc4", Op::Rc4Encode),
    Up("btnEnMD5", "MD5", 12, 176, 184, "md5", Op::Md5),
    Up("btnEnUTF8", "UTF8", 13, 176, 56, "utf8", Op::Utf8Encode),
    Placeholder(G_E, "btnEnSeed128", "Seed128", 14, 16, 152, "seed128"),
    Up("btnEnNotHex", "NOT(hex)", 15, 176, 88, "not-hex", Op::NotEncodeHex, false),
    Up("btnEnXX", "XOR Key(B64)", 16, 176, 152, "xor-b64", Op::XorEncodeBase64, false),
    Up("btnEnMIMEB64", "MIMEEncode", 17, 16, 184, "mime", Op::MimeEncode),
    Up("btnEnXORKeyHex", "XOR Key(hex)", 18, 176, 120, "xor-hex", Op::XorEncodeHex, false),
    // grbDecode, in tab order.
    Placeholder(G_D, "btnDeBase8", "Base8", 1, 16, 24, "base8"),
    Placeholder(G_D, "btnDeBase16", "Base16", 2, 16, 56, "base16"),
    Placeholder(G_D, "btnDeBase32", "Base32", 3, 16, 88, "base32"),
    Low("btnDeBase64", "Base64", 4, 16, 120, "base64", Op::DecodeCharCodes64, true, 64, NotCode64),
    Button{"btnDeReserved",
           "Reserved",
           G_D,
           5,
           96,
           120,
           W,
           H,
           "reserved",
           N,
           N,
           Action::Nothing,
           Op::None,
           false,
           0,
           {}},
    Low("btnDeBinary", "Binary", 6, 96, 24, "binary", Op::BinaryToDecimal, true, 2, NotBinary),
    Low("btnDeOctal", "Octal", 7, 96, 56, "octal", Op::OctalToDecimal, true, 8, NotOctal),
    Low("btnDeHexa", "Hexa", 8, 96, 88, "hexa", Op::HexaToDecimal, true, 16, NotHexa),
    Low("btnDeXORKeyHex", "XOR Key(hex)", 9, 176, 120, "xor-hex", Op::XorDecodeHex, false),
    Low("btnDeURL", "URL", 10, 176, 24, "url", Op::UrlDecode),
    Low("btnDeRC4", "RC4", 11, 96, 152, "rc4", Op::Rc4Decode),
    Low("btnDe", "XOR Key(B64)", 12, 176, 152, "xor-b64", Op::XorDecodeBase64, false),
    Low("btnDeUTF8", "UTF8", 13, 176, 56, "utf8", Op::Utf8Decode),
    Placeholder(G_D, "btnDeSeed128", "Seed128", 14, 16, 152, "seed128"),
    Low("btnDeUUDecode", "UUDecode", 15, 96, 184, "uu", Op::UUDecode),
    Low("btnDeXXDecode", "XXDecode", 16, 176, 184, "xx", Op::XXDecode),
    Low("btnDeMIMEDecode", "MIMEDecode", 17, 16, 184, "mime", Op::MimeDecode),
    Low("btnDeNotHex", "NOT(hex)", 18, 176, 88, "not-hex", Op::NotDecodeHex, false),
    // The window's own buttons.
    Win("BitBtn15", "About", 2, 536, {}, N, Action::About),
    Win("BitBtn16", "종 료", 3, 616, {}, N, Action::Close),
    Win("BitBtn17", "홈페이지", 4, 456, {}, N, Action::HomePage),
    Win("BitBtn18", "Mac Address", 5, 376, "mac-address", E, Action::Command, Op::MacAddress),
}};

Outcome Write(Area target, std::string text) {
  return Outcome{Outcome::Kind::Write, target, std::move(text)};
}
Outcome Message(std::string_view text) {
  return Outcome{Outcome::Kind::Message, Area::None, std::string(text)};
}

std::string Crc32Line(std::string_view text) {
  std::uint32_t crc = 0;
  Crc32OfText(text, crc);
  return Crc32ResultText(crc);
}

std::string Md5Hex(std::string_view text) {
  Digest digest{};
  DigestText(text, digest);
  return DigestToHex(digest);
}

std::string Rc4Decrypt(const Settings& settings, std::string_view text) {
  const auto n = static_cast<std::int64_t>(text.size());
  std::vector<std::uint8_t> decoded(static_cast<std::size_t>((3 * n) / 4), 0);
  const std::int64_t m = Base64ToBytes(text, decoded.data(), n);
  Rc4State state;
  Rc4SetKey(state, settings.rc4Key.data(), static_cast<std::int32_t>(settings.rc4Key.size()));
  std::string plain(static_cast<std::size_t>(m), '\0');
  Rc4Crypt(state, decoded.data(), reinterpret_cast<std::uint8_t*>(plain.data()), m);
  return plain;
}

}  // namespace

std::span<const Button> Buttons() {
  return kButtons;
}

const Button* FindButton(std::string_view name) {
  for (const Button& b : kButtons)
    if (b.name == name) return &b;
  return nullptr;
}

const Button* FindCliCommand(Group group, std::string_view cliName) {
  if (cliName.empty()) return nullptr;
  for (const Button& b : kButtons)
    if (b.group == group && b.cliName == cliName) return &b;
  return nullptr;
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

Settings BuildSettings() {
  Settings s;
  s.rc4Key = config::Rc4Key;
  s.xorKey = config::XorKey;
  return s;
}

std::string Crc32ResultText(std::uint32_t crc) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(crc));
  return "CRC32 : " + std::string(digits, 16);
}

std::string ErrorText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
    text += '.';
  return AnsiToUtf8(text);
}

CommandLayer::CommandLayer(const Settings& settings) : settings_(settings) {
  Rc4SetKey(rc4_, settings_.rc4Key.data(), static_cast<std::int32_t>(settings_.rc4Key.size()));
}

Outcome CommandLayer::Run(const Button& button, std::string_view text) {
  if (button.action != Action::Command) return {};
  if (button.emptyCheck && text.empty()) return Message(InputMissingMessage);
  if (button.validBase != 0) {
    const bool valid = button.op == Op::DecodeCharCodes64 ? IsValidCode(text, button.validBase)
                                                          : IsValidNumber(text, button.validBase);
    if (!valid) return Message(button.validMessage);
  }

  const Area to = button.writes;
  const std::uint16_t key = settings_.xorKey;
  try {
    switch (button.op) {
      case Op::None:
        return {};
      case Op::NotReady:
        return Message(NotReadyMessage);
      case Op::EncodeCharCodes64:
        return Write(to, EncodeCharCodes(text, static_cast<std::int64_t>(text.size()), 64));
      case Op::DecodeCharCodes64:
        return Write(to, DecodeCharCodes(text, 64));
      case Op::DecimalToBinary:
        return Write(to, DecimalToBase(text, 2));
      case Op::DecimalToOctal:
        return Write(to, DecimalToBase(text, 8));
      case Op::DecimalToHexa:
        return Write(to, DecimalToBase(text, 16));
      case Op::BinaryToDecimal:
        return Write(to, BaseToDecimal(text, 2));
      case Op::OctalToDecimal:
        return Write(to, BaseToDecimal(text, 8));
      case Op::HexaToDecimal:
        return Write(to, BaseToDecimal(text, 16));
      case Op::MimeEncode:
        return Write(to, MimeEncode(text));
      case Op::MimeDecode:
        return Write(to, MimeDecode(text));
      case Op::XXDecode:
        return Write(to, XXDecode(text));
      case Op::UUEncode:
        return Write(to, UUEncode(text));
      case Op::UUDecode:
        return Write(to, UUDecode(text));
      case Op::UrlEncode:
        return Write(to, UrlEncode(text));
      case Op::UrlDecode:
        return Write(to, UrlDecode(text));
      case Op::Utf8Encode:
        return Write(to, UrlEncode(AnsiToUtf8(text)));
      case Op::Utf8Decode:
        return Write(to, Utf8ToAnsi(UrlDecode(text)));
      case Op::Rc4Encode: {
        const auto n = static_cast<std::int64_t>(text.size());
        std::vector<std::uint8_t> cipher(text.size());
        Rc4SetKey(rc4_, settings_.rc4Key.data(),
                  static_cast<std::int32_t>(settings_.rc4Key.size()));
        Rc4Crypt(rc4_, reinterpret_cast<const std::uint8_t*>(text.data()), cipher.data(), n);
        return Write(to, BytesToBase64(cipher.data(), n));
      }
      case Op::Rc4Decode:
        return Write(to, Rc4Decrypt(settings_, text));
      case Op::XorEncodeHex:
        return Write(to, morvane::XorEncodeHex(text, key));
      case Op::XorDecodeHex:
        return Write(to, morvane::XorDecodeHex(text, key));
      case Op::XorEncodeBase64:
        return Write(to, morvane::XorEncodeBase64(text, key));
      case Op::XorDecodeBase64:
        return Write(to, morvane::XorDecodeBase64(text, key));
      case Op::NotEncodeHex:
        return Write(to, morvane::NotEncodeHex(text));
      case Op::NotDecodeHex:
        return Write(to, morvane::NotDecodeHex(text));
      case Op::Crc32:
        return Write(to, Crc32Line(text));
      case Op::Md5:
        return Write(to, Md5Hex(text));
      case Op::MacAddress:
        return Write(to, ReadAdapterAddress());
    }
  } catch (const Exception& e) {
    return Outcome{Outcome::Kind::Error, Area::None, ErrorText(e.Message())};
  }
  return {};
}

Outcome RunCharCodes(Group group, std::uint8_t base, std::string_view text) {
  const Area to = group == Group::Encode ? Area::Decode : Area::Encode;
  try {
    if (group == Group::Encode)
      return Write(to, EncodeCharCodes(text, static_cast<std::int64_t>(text.size()), base));
    return Write(to, DecodeCharCodes(text, base));
  } catch (const Exception& e) {
    return Outcome{Outcome::Kind::Error, Area::None, ErrorText(e.Message())};
  }
}

}  // namespace morvane
