// Every command of the command layer on the fuzz input, with fuzzed RC4 and XOR keys: each
// button's outcome against its table (check, message, operation, target area, error text),
// and the round trips through pairs of commands.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "codepage/CodePage.h"
#include "commands/Commands.h"
#include "convbase/ConvBaseX.h"
#include "crypto/CRC32.h"
#include "crypto/MD5.h"
#include "crypto/UEncrypt.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

namespace {

// Compares what CommandLayer::Run returns for each button with an outcome that Expected builds by
// calling the conversion functions directly, or RefRc4 for RC4. Kind, target and text must all
// match, and a difference is reported before the run fails. After the per-button comparison, pairs
// of commands are chained through RoundTrip, so the decode side is also fed real encoder output.
// Settings are read once per input and shared by the layer and Expected, which keeps both on the
// same keys.
constexpr std::string_view kMissing = "유효한 입력값을 입력해주세요";
constexpr std::string_view kNotReady = "준비중입니다.";

Outcome Write(Area area, std::string text) {
  return {Outcome::Kind::Write, area, std::move(text)};
}
Outcome Message(std::string_view text) {
  return {Outcome::Kind::Message, Area::None, std::string(text)};
}
// The error box's text: "." added when the last byte sorts after it, then shown in UTF-8 (a bad
// hex pair names its bytes as they are).
Outcome Error(std::string text) {
  // The cast matters for bytes from 0x80 up: as signed chars they would be negative and sort
  // before the dot. A text ending in "x" gains a dot, one already ending in "." stays as it is.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return {Outcome::Kind::Error, Area::None, AnsiToUtf8(text)};
}

// The conversion has to run inside the try, so callers pass it as a callable instead of a finished
// string. A throw yields only the error outcome, with no partial text; anything not derived from
// Exception still escapes.
template <class F>
Outcome WriteOrError(Area area, F&& f) {
  try {
    return Write(area, f());
  } catch (const Exception& e) {
    return Error(e.Message());
  }
}

std::string NumberMessage(std::uint8_t base) {
  return std::to_string(base) + "진수 코드가 아닙니니다.";
}

// What the button does to text, from the command tables.
Outcome Expected(const Button& b, std::string_view t, const Settings& s) {
  const std::string_view c = b.cliName;
  const bool enc = b.group == Group::Encode;
  // A result lands in the opposite area: encoding writes to Decode, decoding to Encode.
  const Area out = enc ? Area::Decode : Area::Encode;
  if (c == "base8" || c == "base16" || c == "base32" || c == "seed128") return Message(kNotReady);
  if (c == "reserved") return {};
  if (c == "xor-hex")
    return WriteOrError(
        out, [&] { return enc ? XorEncodeHex(t, s.xorKey) : XorDecodeHex(t, s.xorKey); });
  if (c == "xor-b64")
    return Write(out, enc ? XorEncodeBase64(t, s.xorKey) : XorDecodeBase64(t, s.xorKey));
  if (c == "not-hex")
    return WriteOrError(out, [&] { return enc ? NotEncodeHex(t) : NotDecodeHex(t); });
  // The order is part of the expectation: the XOR and NOT commands above convert an empty text,
  // while the commands below answer it with the missing-input message.
  if (t.empty()) return Message(kMissing);

  if (c == "base64") {
    if (enc) return Write(out, EncodeCharCodes(t, static_cast<std::int64_t>(t.size()), 64));
    if (!IsValidCode(t, 64)) return Message("Base64 코드가 아닙니니다.");
    return Write(out, DecodeCharCodes(t, 64));
  }
  if (c == "binary" || c == "octal" || c == "hexa") {
    std::uint8_t base = c == "binary" ? 2 : c == "octal" ? 8 : 16;
    if (enc) {
      // Encoding reads a decimal number, so its message names base 10 whatever the button;
      // decoding names the button's own base, as when "12" is given to binary.
      if (!IsValidNumber(t, 10)) return Message(NumberMessage(10));
      return Write(out, DecimalToBase(t, base));
    }
    if (!IsValidNumber(t, base)) return Message(NumberMessage(base));
    return Write(out, BaseToDecimal(t, base));
  }
  if (c == "crc32") {
    std::uint32_t crc = 0;
    Crc32OfText(t, crc);
    char buf[32];
    // The text is 8 characters of label, 8 fixed zeros and 8 hex digits, 24 plus the terminator,
    // which fits the buffer.
    std::snprintf(buf, sizeof buf, "CRC32 : 00000000%08X", crc);
    return Write(out, buf);
  }
  if (c == "md5") {
    Digest d;
    DigestText(t, d);
    return Write(out, DigestToHex(d));
  }
  if (c == "url") return Write(out, enc ? UrlEncode(t) : UrlDecode(t));
  if (c == "utf8") return Write(out, enc ? UrlEncode(AnsiToUtf8(t)) : Utf8ToAnsi(UrlDecode(t)));
  if (c == "mime") return Write(out, enc ? MimeEncode(t) : MimeDecode(t));
  if (c == "xx") return Write(out, XXDecode(t));
  if (c == "uu") return WriteOrError(out, [&] { return enc ? UUEncode(t) : UUDecode(t); });
  if (c == "rc4") {
    if (enc) {
      RefRc4 rc4(s.rc4Key.data(), s.rc4Key.size());
      std::string cipher = rc4.Crypt(t);
      return Write(out, TextToBase64(cipher));
    }
    // A single character outside the alphabet leaves no bytes to decrypt, and the expected outcome
    // is still a Write, not a message.
    std::string bytes = AllOf(t, BitStreamAlphabet) ? Base64ToText(t) : std::string();
    RefRc4 rc4(s.rc4Key.data(), s.rc4Key.size());
    return Write(out, rc4.Crypt(bytes));
  }
  // Reached by a command name with no case above, so a new command button needs its expectation
  // added here.
  Fail(("no expectation for the command " + std::string(c)).c_str(), __FILE__, __LINE__);
}

bool Same(const Outcome& a, const Outcome& b) {
  return a.kind == b.kind && a.target == b.target && a.text == b.text;
}

void Report(const Button& b, const Outcome& got, const Outcome& want) {
  std::fprintf(
      stderr, "\n%.*s: got kind %d target %d (%zu bytes), expected kind %d target %d (%zu bytes)\n",
      static_cast<int>(b.name.size()), b.name.data(), static_cast<int>(got.kind),
      static_cast<int>(got.target), got.text.size(), static_cast<int>(want.kind),
      static_cast<int>(want.target), want.text.size());
}

const Button& Command(Group g, std::string_view name) {
  const Button* b = FindCliCommand(g, name);
  if (!b) Fail(("no command " + std::string(name)).c_str(), __FILE__, __LINE__);
  return *b;
}

// Running the encode command and then the decode command on its result gives back the text.
void RoundTrip(CommandLayer& layer, std::string_view name, std::string_view text) {
  Outcome encoded = layer.Run(Command(Group::Encode, name), text);
  // An encoder may answer with a message or error, as base64 does for an empty text, and then
  // there is nothing to decode.
  if (encoded.kind != Outcome::Kind::Write) return;
  Outcome decoded = layer.Run(Command(Group::Decode, name), encoded.text);
  FUZZ_CHECK(decoded.kind == Outcome::Kind::Write && decoded.text == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static initializer runs this check once per process, on the first input, because the
  // answer does not depend on the fuzz data.
  static const bool macChecked = [] {
    // The adapter command reads no text; its answer has one of its three forms.
    CommandLayer layer;
    Outcome mac = layer.Run(*FindButton("BitBtn18"), "");
    FUZZ_CHECK(mac.kind == Outcome::Kind::Write && mac.target == Area::Encode);
    // Six pairs of digits and five colons make 17 characters, with the colons at indexes 2, 5, 8,
    // 11 and 14.
    FUZZ_CHECK(mac.text.empty() || mac.text.size() == 17);
    for (std::size_t i = 0; i < mac.text.size(); ++i)
      FUZZ_CHECK(i % 3 == 2 ? mac.text[i] == ':' : AllOf(mac.text.substr(i, 1), Digits16));
    return true;
  }();
  (void)macChecked;

  // The key bytes come first, then the XOR key, then the text; changing this order changes what
  // saved corpus inputs mean.
  Reader in(data, size);
  Settings settings;
  for (auto& k : settings.rc4Key) k = in.Byte();
  settings.xorKey = in.U16();
  std::string_view text = in.Rest();
  CommandLayer layer(settings);

  for (const Button& b : Buttons()) {
    if (b.action != Action::Command || b.group == Group::Window) continue;
    Outcome want = Expected(b, text, settings);
    Outcome got = layer.Run(b, text);
    if (!Same(got, want)) {
      Report(b, got, want);
      Fail("outcome differs from the command table", __FILE__, __LINE__);
    }
  }

  // The encode command writes the same text twice (the RC4 state is keyed afresh each time).
  Outcome first = layer.Run(Command(Group::Encode, "rc4"), text);
  FUZZ_CHECK(Same(first, layer.Run(Command(Group::Encode, "rc4"), text)));

  for (std::string_view name : {"base64", "mime", "url", "rc4", "xor-hex", "xor-b64", "not-hex"})
    RoundTrip(layer, name, text);
  // A standard uuencoded line carries at most 45 bytes, so this round trip stays within one line.
  if (text.size() <= 45) RoundTrip(layer, "uu", text);
  std::string utf8 = AnsiToUtf8(text);
  // Equal counts show that no byte was replaced by "?" on the way to UTF-8; a replaced byte could
  // not come back.
  if (std::count(utf8.begin(), utf8.end(), '?') == std::count(text.begin(), text.end(), '?'))
    RoundTrip(layer, "utf8", text);
  return 0;
}
