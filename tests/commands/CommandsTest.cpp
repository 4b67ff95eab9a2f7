/*
 * Runs button commands through CommandLayer without any window and compares the returned Outcome:
 * its kind, its text and the area it is meant for. A table of inputs drives most buttons, and a
 * second test fails if a button is left out of that table. Mac Address runs against a fake adapter
 * layer, and RC4 has a fixture that keeps one layer across several calls to show that no cipher
 * state leaks between them. The rest covers round trips, the codes commands that belong to no
 * button, and the two predicates IsChecked and DecidesEarly, which describe when a command's
 * result is settled.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "commands/Commands.h"
#include "hostinfo/MacIP.h"

namespace morvane {
namespace {

using namespace std::string_literals;
using Kind = Outcome::Kind;

// The expected RC4 and XOR texts in this file are computed from these values, so changing either
// one invalidates those literals.
const Settings kTestKeys{{0x01, 0x02, 0x03, 0x04, 0x05}, 0x1234};

// These are UTF-8, as message and error texts are, while written results are raw code page bytes.
const std::string Missing = "유효한 입력값을 입력해주세요";
const std::string NotReady = "준비중입니다.";
const std::string NotDecimal = "10진수 코드가 아닙니니다.";

// One button press on one input. In the Base64 rows each byte becomes two digits from 0-9, A-Z,
// a-z: "181b1i1i1l" starts with 1 and 8, and 1 * 64 + 8 = 72 is 'H'; a space, 32, becomes "0W".
struct Case {
  const char* button;
  // A std::string and not a char pointer, because some rows contain zero bytes, which need the s
  // suffix or a counted constructor to survive.
  std::string input;
  Kind kind;
  std::string text;  // written bytes, or the box's UTF-8 text
};

// For each command: the empty area, input that fails its check (where it has one), valid input.
const Case kCases[] = {
    {"btnEnBase8", "", Kind::Message, NotReady},
    {"btnEnBase8", "123", Kind::Message, NotReady},
    {"btnEnBase16", "", Kind::Message, NotReady},
    {"btnEnBase32", "x", Kind::Message, NotReady},
    {"btnEnSeed128", "", Kind::Message, NotReady},
    {"btnDeBase8", "00", Kind::Message, NotReady},
    {"btnDeBase16", "", Kind::Message, NotReady},
    {"btnDeBase32", "", Kind::Message, NotReady},
    {"btnDeSeed128", "x", Kind::Message, NotReady},
    {"btnDeReserved", "", Kind::Nothing, ""},
    {"btnDeReserved", "TWFu", Kind::Nothing, ""},

    {"btnEnBase64", "", Kind::Message, Missing},
    {"btnEnBase64", " ", Kind::Write, "0W"},
    {"btnEnBase64", "\xB0\xA1\r\n"s, Kind::Write, "2m2X0D0A"},
    {"btnDeBase64", "", Kind::Message, Missing},
    {"btnDeBase64", "18=1", Kind::Message, "Base64 코드가 아닙니니다."},
    {"btnDeBase64", "0D0A\r\n", Kind::Message, "Base64 코드가 아닙니니다."},
    {"btnDeBase64", "181b1i1i1l", Kind::Write, "Hello"},
    {"btnDeBase64", "   ", Kind::Write, ""},

    {"btnEnBinary", "", Kind::Message, Missing},
    {"btnEnBinary", "12a", Kind::Message, NotDecimal},
    {"btnEnBinary", "256", Kind::Write, "0000000100000000"},
    {"btnEnBinary", "  ", Kind::Write, "00000000"},
    {"btnEnOctal", "-5", Kind::Message, NotDecimal},
    {"btnEnOctal", "255", Kind::Write, "377"},
    {"btnEnHexa", "1.5", Kind::Message, NotDecimal},
    {"btnEnHexa", "255\r\n", Kind::Message, NotDecimal},
    {"btnEnHexa", "1 000", Kind::Write, "03E8"},
    {"btnDeBinary", "", Kind::Message, Missing},
    {"btnDeBinary", "102", Kind::Message, "2진수 코드가 아닙니니다."},
    {"btnDeBinary", "1 0 1", Kind::Write, "5"},
    {"btnDeOctal", "778", Kind::Message, "8진수 코드가 아닙니니다."},
    {"btnDeOctal", "377", Kind::Write, "255"},
    {"btnDeHexa", "ff", Kind::Message, "16진수 코드가 아닙니니다."},
    {"btnDeHexa", "FF", Kind::Write, "255"},

    {"btnEnMIMEB64", "", Kind::Message, Missing},
    {"btnEnMIMEB64", "Man", Kind::Write, "TWFu"},
    {"btnDeMIMEDecode", "", Kind::Message, Missing},
    {"btnDeMIMEDecode", "TWFu\r\n", Kind::Write, "Man\0"s},
    {"btnDeXXDecode", "", Kind::Message, Missing},
    {"btnDeXXDecode", "HK3i", Kind::Write, "Man"},
    {"btnEnUUEncode", "", Kind::Message, Missing},
    {"btnEnUUEncode", "Cat", Kind::Write, "#0V%T"},
    {"btnEnUUEncode", std::string(45, 'x'), Kind::Write,
     "M" +
         [] {
           // Three 'x' bytes (0x78) split into the six-bit values 30, 7, 33 and 56; adding 32 to
           // each gives ">'AX". The 45 bytes make 15 such groups, and the leading "M" is the
           // length, 32 + 45 = 77. That is the longest input accepted: the next row has 44 + 2 =
           // 46 bytes and fails.
           std::string s;
           for (int i = 0; i < 15; ++i) s += ">'AX";
           return s;
         }()},
    {"btnEnUUEncode", std::string(44, 'x') + "\r\n", Kind::Error, "UUEncode: String too long."},
    {"btnDeUUDecode", "", Kind::Message, Missing},
    {"btnDeUUDecode", "#0V%T\r\n", Kind::Write, "Cat"},
    {"btnDeUUDecode", " #0V%T", Kind::Error, "UUDecode: Incorrect string format."},
    {"btnEnURL", "", Kind::Message, Missing},
    {"btnEnURL", "a b\xC7\xD1", Kind::Write, "a+b%C7%D1"},
    {"btnDeURL", "", Kind::Message, Missing},
    {"btnDeURL", "%41%42+", Kind::Write, "AB "},
    {"btnEnUTF8", "", Kind::Message, Missing},
    {"btnEnUTF8", "a \xC7\xD1", Kind::Write, "a+%ED%95%9C"},
    {"btnDeUTF8", "", Kind::Message, Missing},
    {"btnDeUTF8", "a+%ED%95%9C", Kind::Write, "a \xC7\xD1"},
    {"btnDeUTF8", "%ED%95", Kind::Write, ""},         // cut off: empty, no message
    {"btnDeUTF8", "%C3%A9", Kind::Write, "?"},        // a character the code page lacks
    {"btnDeUTF8", "%F0%9F%98%80", Kind::Write, "?"},  // outside the BMP

    {"btnEnRC4", "", Kind::Message, Missing},
    {"btnEnRC4", std::string(16, '\0'), Kind::Write, "sjljBfA9wCfMw1JKChEYqA"},
    {"btnDeRC4", "", Kind::Message, Missing},
    {"btnDeRC4", "sjljBfA9wCfMw1JKChEYqA", Kind::Write, std::string(16, '\0')},
    {"btnDeRC4", "sjljBfA9wCfMw1JKChEYqA\r\n", Kind::Write, ""},
    {"btnDeRC4", "sjlj-BfA9", Kind::Write, ""},

    {"btnEnXORKeyHex", "", Kind::Write, ""},
    {"btnEnXORKeyHex", "A", Kind::Write, "53"},  // 'A' XOR the key's high byte 0x12
    {"btnDeXORKeyHex", "", Kind::Write, ""},
    {"btnDeXORKeyHex", "53", Kind::Write, "A"},
    {"btnDeXORKeyHex", "5 3", Kind::Error, "'$5 ' is not a valid integer value."},
    {"btnEnXX", "", Kind::Write, ""},
    {"btnEnXX", "A", Kind::Write, "Uw"},
    {"btnDe", "", Kind::Write, ""},
    {"btnDe", "Uw", Kind::Write, "A"},
    {"btnEnNotHex", "", Kind::Write, ""},
    {"btnEnNotHex", "A", Kind::Write, "BE"},
    {"btnDeNotHex", "", Kind::Write, ""},
    {"btnDeNotHex", "be", Kind::Write, "A"},
    {"btnDeNotHex", "4G", Kind::Error, "'$4G' is not a valid integer value."},
    // The pair's raw bytes reach the error box as the character they form in the code page.
    {"btnDeNotHex", "\xB0\xA1", Kind::Error, "'$가' is not a valid integer value."},

    {"btnEnCRC32", "", Kind::Message, Missing},
    {"btnEnCRC32", "123456789", Kind::Write, "CRC32 : 00000000CBF43926"},
    {"btnEnCRC32", "abc", Kind::Write, "CRC32 : 00000000352441C2"},
    {"btnEnMD5", "", Kind::Message, Missing},
    {"btnEnMD5", "abc", Kind::Write, "900150983cd24fb0d6963f7d28e17f72"},

    {"BitBtn15", "x", Kind::Nothing, ""},
    {"BitBtn16", "x", Kind::Nothing, ""},
    {"BitBtn17", "x", Kind::Nothing, ""},
};

// One layer serves all rows in turn, so a command that left state behind would also show up as a
// wrong result in a later row.
TEST(Commands, OutcomeOfEveryCommand) {
  CommandLayer layer(kTestKeys);
  for (const Case& c : kCases) {
    const Button* b = FindButton(c.button);
    // A misspelt name in the table must end the test here, before the pointer is dereferenced.
    ASSERT_NE(b, nullptr) << c.button;
    SCOPED_TRACE(std::string(c.button) + " on \"" + c.input + "\"");
    const Outcome o = layer.Run(*b, c.input);
    EXPECT_EQ(o.kind, c.kind);
    EXPECT_EQ(o.text, c.text);
    // Only a Write names an area; messages, errors and Nothing must leave the target at None, even
    // for buttons that have an area to write.
    EXPECT_EQ(o.target, c.kind == Kind::Write ? b->writes : Area::None);
  }
}

// Keeps the table above complete: a new button in Buttons() fails here until it gets a row.
// BitBtn18 is left out because its result depends on the adapters, and it has its own test below.
TEST(Commands, EveryCommandOfBothGroupsIsCovered) {
  std::set<std::string_view> covered;
  for (const Case& c : kCases) covered.insert(c.button);
  for (const Button& b : Buttons())
    if (b.name != "BitBtn18") {
      EXPECT_TRUE(covered.count(b.name)) << b.name;
    }
}

// An adapter layer that lists one adapter, or none, with the given address.
class OneAdapter final : public AdapterPlatform {
 public:
  // Without an address the fake lists no adapter at all, which is different from listing one whose
  // address is all zeros.
  explicit OneAdapter(std::optional<AdapterAddress> address) : address_(address) {}
  std::vector<std::uint8_t> ListAdapters() override {
    // The adapter's number is 3 and not 0, so code that assumes the first adapter is number 0 gets
    // an error status instead of the address.
    return address_ ? std::vector<std::uint8_t>{3} : std::vector<std::uint8_t>{};
  }
  void ResetAdapter(std::uint8_t) override {}
  std::uint8_t AdapterStatus(std::uint8_t lana, AdapterAddress& address) override {
    // Any number that was not listed fails and leaves the output parameter untouched.
    if (!address_ || lana != 3) return kNrcBridge;
    address = *address_;
    return kNrcGoodRet;
  }

 private:
  std::optional<AdapterAddress> address_;
};

// Mac Address writes what the adapter layer gives into the upper area, whatever the areas
// hold: no empty-input message, no check, and no adapter is no error.
TEST(Commands, MacAddressWritesTheUpperAreaWithoutCheck) {
  struct Case {
    std::optional<AdapterAddress> address;
    std::string text;
  };
  // An all-zero address still belongs to an adapter and is written out in full; only the missing
  // adapter gives an empty text.
  const Case cases[] = {
      {AdapterAddress{0x00, 0x1A, 0x2B, 0xC3, 0xD4, 0xEF}, "00:1A:2B:C3:D4:EF"},
      {AdapterAddress{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "FF:FF:FF:FF:FF:FF"},
      {AdapterAddress{}, "00:00:00:00:00:00"},
      {std::nullopt, ""},
  };
  for (const Case& c : cases) {
    // The last text holds bytes that are not ASCII. None of the three may influence the result,
    // since the command reads no area.
    for (const char* areaText : {"", "abc", "\xFF\x80"}) {
      SCOPED_TRACE(c.text + " with \"" + areaText + "\"");
      OneAdapter adapters(c.address);
      Settings settings = kTestKeys;
      // The settings hold a plain pointer, so the fake is declared before the layer and outlives
      // it.
      settings.adapters = &adapters;
      CommandLayer layer(settings);
      const Outcome o = layer.Run(*FindButton("BitBtn18"), areaText);
      EXPECT_EQ(o.kind, Kind::Write);
      EXPECT_EQ(o.target, Area::Encode);
      EXPECT_EQ(o.text, c.text);
    }
  }
}

// The last byte decides: above '.' (0x2E) a full stop is added, otherwise the text stays. So 'c'
// (0x63) and '/' (0x2F) get one, while ')' (0x29), '-' (0x2D) and '.' itself do not. Byte 0xA1
// counts as 161; as a signed char it would be negative and get none. An empty message has no last
// byte and stays empty. The result is UTF-8, although the message comes in code page bytes.
TEST(Commands, ErrorTextAddsAFullStopAfterBytesAboveIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"abc", "abc."},     {"x (ConvBaseX, line 571)", "x (ConvBaseX, line 571)"},
      {"done.", "done."},  {"a-", "a-"},  // '-' sorts before '.'
      {"a/", "a/."},       {"", ""},
      {"\xB0\xA1", "가."},  // last byte 0xA1, compared unsigned
  };
  for (const auto& [message, text] : cases) EXPECT_EQ(ErrorText(message), text) << message;
}

// GoogleTest builds a new fixture for each test, so every test starts with a fresh layer, while
// the calls inside one test share it.
class Rc4Commands : public ::testing::Test {
 protected:
  Outcome Encode(std::string_view text) { return layer.Run(*FindButton("btnEnRC4"), text); }
  Outcome Decode(std::string_view text) { return layer.Run(*FindButton("btnDeRC4"), text); }
  CommandLayer layer{kTestKeys};
};

// The text mixes code page characters, a line break and a zero byte. Encoding twice with a decode
// in between would give different ciphers if the key stream continued from one call to the next
// instead of starting again.
TEST_F(Rc4Commands, EncodeIsTheSameEveryTimeAndDecodeRestores) {
  const std::string plain = "Hello, \xC7\xD1\xB1\xB9\r\n\0end"s;
  const Outcome first = Encode(plain);
  ASSERT_EQ(first.kind, Kind::Write);
  EXPECT_EQ(Decode(first.text).text, plain);  // decode does not disturb the window's state
  EXPECT_EQ(Encode(plain).text, first.text);
  EXPECT_EQ(Decode(first.text).text, plain);
}

TEST_F(Rc4Commands, ZeroBytesInTheCipherSurvive) {
  // Encrypting the key stream itself gives a cipher of zero bytes.
  const std::string stream = "\xb2\x39\x63\x05\xf0\x3d\xc0\x27\xcc\xc3\x52\x4a\x0a\x11\x18\xa8";
  // The stream is what sixteen zero bytes encrypt to under the test keys, and XOR with itself
  // gives zeros. Sixteen bytes are 128 bits, which take 22 Base64 characters without padding, all
  // 'A'. Handling the cipher as a zero-terminated string would lose it.
  const Outcome cipher = Encode(stream);
  EXPECT_EQ(cipher.text, "AAAAAAAAAAAAAAAAAAAAAA");
  EXPECT_EQ(Decode(cipher.text).text, stream);
}

TEST_F(Rc4Commands, TextsBeyondThirtyTwoKilobytesAreWhole) {
  // The fixed seed makes the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string plain(100000, '\0');
  for (char& c : plain) c = static_cast<char>(rng());
  const Outcome cipher = Encode(plain);
  // Base64 length without padding, rounded up: 100000 bytes are 33333 groups of three and one byte
  // over, so 133332 + 2 = 133334 characters.
  EXPECT_EQ(cipher.text.size(), (4 * plain.size() + 2) / 3);
  EXPECT_EQ(Decode(cipher.text).text, plain);
}

TEST_F(Rc4Commands, AnotherKeyDoesNotDecrypt) {
  const Outcome cipher = Encode("secret");
  // The key differs from kTestKeys in its last byte only. RC4 cannot tell a wrong key, so the
  // decode still ends as a Write, just with other bytes.
  CommandLayer other(Settings{{0x01, 0x02, 0x03, 0x04, 0x06}, 0x1234});
  const Outcome plain = other.Run(*FindButton("btnDeRC4"), cipher.text);
  EXPECT_EQ(plain.kind, Kind::Write);
  EXPECT_NE(plain.text, "secret");
}

// Covers zero, control and high bytes in one text. UUEncode cannot take part because 256 bytes
// exceed its limit of 45, and UTF8 cannot because it works on code page characters, not on
// arbitrary bytes.
TEST(Commands, PairsRestoreEveryByteValue) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  CommandLayer layer(kTestKeys);
  const std::pair<const char*, const char*> pairs[] = {
      {"btnEnBase64", "btnDeBase64"},
      {"btnEnMIMEB64", "btnDeMIMEDecode"},
      {"btnEnURL", "btnDeURL"},
      {"btnEnRC4", "btnDeRC4"},
      {"btnEnXORKeyHex", "btnDeXORKeyHex"},
      {"btnEnXX", "btnDe"},
      {"btnEnNotHex", "btnDeNotHex"},
  };
  for (const auto& [en, de] : pairs) {
    const Outcome coded = layer.Run(*FindButton(en), all);
    // Without this stop a message text from a failed encoder would be fed to the decoder and the
    // failure would point at the wrong command.
    ASSERT_EQ(coded.kind, Kind::Write) << en;
    EXPECT_EQ(layer.Run(*FindButton(de), coded.text).text, all) << en;
  }
}

// The character codes of no button, in the base of the settings.
Outcome Codes(Group group, std::uint8_t base, std::string_view text) {
  // The base travels in the settings and not in the input, so each call needs its own
  // CommandLayer.
  Settings settings = BuildSettings();
  settings.codesBase = base;
  const Button* codes = FindCliCommand(group, "codes");
  EXPECT_NE(codes, nullptr);
  // EXPECT_NE does not stop, and a fatal assertion is not possible in a function that returns a
  // value, so a missing command yields an empty Outcome here.
  return codes ? CommandLayer(settings).Run(*codes, text) : Outcome{};
}

TEST(Commands, CharCodesInEveryBaseWithoutCheck) {
  // The codes run 0-9, then A-Z from 10, then a-z from 36. So 'a' is 36, octal 044 or hex 24, and
  // 'b' is 37. The space becomes 377 in base 8 but leaves nothing in base 16.
  EXPECT_EQ(Codes(Group::Encode, 8, "a b").text, "044377045");
  EXPECT_EQ(Codes(Group::Encode, 16, "a b").text, "2425");
  // 'z' is 61, which is 1 * 32 + 29, and T is the digit 29.
  EXPECT_EQ(Codes(Group::Encode, 32, "z").text, "1T");
  EXPECT_EQ(Codes(Group::Encode, 64, "").kind, Kind::Write);
  EXPECT_EQ(Codes(Group::Encode, 64, "").text, "");
  EXPECT_EQ(Codes(Group::Encode, 64, "A").target, Area::Decode);
  // The same input makes btnDeBase64 answer with its message; this command goes ahead and writes.
  const Outcome decoded = Codes(Group::Decode, 64, "18=1");  // no validity check
  EXPECT_EQ(decoded.kind, Kind::Write);
  EXPECT_EQ(decoded.target, Area::Encode);
  EXPECT_EQ(Codes(Group::Decode, 16, "3D0A").text, "zA");
  EXPECT_EQ(Codes(Group::Decode, 8, "044 045").text, "ab");  // spaces skipped
}

// The commands of no button are the codes, one each way, and no window shows them.
TEST(Commands, TheCodesAreCommandsOfNoButton) {
  ASSERT_EQ(CommandsOfNoButton().size(), 2u);
  for (const Button& b : CommandsOfNoButton()) {
    // With no name they cannot be found by FindButton; FindCliCommand with the group and "codes"
    // is the way to them.
    EXPECT_TRUE(b.name.empty());
    EXPECT_TRUE(TakesBase(b));
    EXPECT_FALSE(IsChecked(b));
    EXPECT_EQ(FindCliCommand(b.group, b.cliName), &b);
    EXPECT_EQ(b.reads, b.group == Group::Encode ? Area::Encode : Area::Decode);
    EXPECT_EQ(b.writes, b.group == Group::Encode ? Area::Decode : Area::Encode);
  }
  // The base setting must not matter to any button, or a press in the window would depend on a
  // value the window does not show.
  for (const Button& b : Buttons()) EXPECT_FALSE(TakesBase(b)) << b.name;
}

// The checked decoders write nothing unless the whole input passes: a text that fails the
// check anywhere gives the outcome of a failed check, whatever comes before.
TEST(Commands, TheCheckedDecodersAreThoseWithAWholeInputCheck) {
  // Having a validBase is not the same thing: btnDeBinary, btnDeOctal and btnDeHexa check their
  // digits too but are not in this set, and they decide early in the test below.
  std::set<std::string_view> checked;
  for (const Button& b : Buttons())
    if (IsChecked(b)) checked.insert(b.name);
  const std::set<std::string_view> expected = {"btnDeBase64", "btnDeRC4", "btnDeXORKeyHex",
                                               "btnDeNotHex", "btnDeUTF8"};
  // Compares whole sets, so a decoder that gains or loses the property fails until the list is
  // updated.
  EXPECT_EQ(checked, expected);
}

// A whole-text command whose first bytes decide it: once DecidedEarly says so, the outcome of
// the bytes read is that of any longer input that begins with them.
TEST(Commands, AnEarlyDecisionIsTheWholeInputsOutcome) {
  // The rows come in pairs around the deciding byte. For "#86)C" the four characters after the
  // length stand for 24, 22, 9 and 35, which pack into "abc"; with "#86)" the last one is still to
  // come, so nothing is settled.
  struct Case {
    const char* button;
    std::string read;  // its last step is the fresh part
    bool decided;
  };
  const Case cases[] = {
      {"btnEnUUEncode", std::string(45, 'a'), false},
      {"btnEnUUEncode", std::string(46, 'a'), true},
      {"btnDeUUDecode", "", false},
      {"btnDeUUDecode", " abc", true},   // a length character below "!"
      {"btnDeUUDecode", "bxyz", true},   // and above "a"
      {"btnDeUUDecode", "#86)C", true},  // "#": 3 bytes, one group of the body
      {"btnDeUUDecode", "#86)", false},
      {"btnDeUUDecode", "`86)C86)C", false},  // "`": the whole body
      {"btnEnBinary", "123", false},
      {"btnEnBinary", "12a", true},
      {"btnDeBinary", "0110", false},
      {"btnDeBinary", "0120", true},
      {"btnDeOctal", "0127", false},
      {"btnDeHexa", "09AF", false},
      {"btnDeHexa", "09af", true},
  };
  CommandLayer layer;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " on \"" + c.read + "\"");
    const Button& b = *FindButton(c.button);
    ASSERT_TRUE(DecidesEarly(b));
    // The text is passed both as everything read and as the newly read part, as if it had arrived
    // in a single piece.
    EXPECT_EQ(DecidedEarly(b, c.read, c.read), c.decided);
    // An undecided input promises nothing: 45 bytes for UUEncode still encode, but one more turns
    // the outcome into an error.
    if (!c.decided) continue;
    const Outcome early = layer.Run(b, c.read);
    // The continuations include a valid digit, mixed characters, a long run and a bare line end,
    // so neither the kind nor the length of what follows may change a settled outcome.
    for (const std::string& more : {"0"s, "A1!"s, std::string(100, 'Q'), "\r\n"s}) {
      const Outcome whole = layer.Run(b, c.read + more);
      EXPECT_EQ(whole.kind, early.kind) << more;
      EXPECT_EQ(whole.text, early.text) << more;
    }
  }
  // These need their input to the end, as an MD5 digest depends on its last byte, or read none at
  // all, like BitBtn18.
  for (const char* other : {"btnEnMIMEB64", "btnDeRC4", "btnEnMD5", "BitBtn18"})
    EXPECT_FALSE(DecidesEarly(*FindButton(other))) << other;
}

}  // namespace
}  // namespace morvane
