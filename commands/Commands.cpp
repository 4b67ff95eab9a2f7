/*
 * Builds constant tables that tie each button and command-line word to an operation, then answers
 * lookups and runs commands from them. An operation says how input is checked and gets its result
 * from a chain of stages, from a function over the whole text, or from a fixed answer. The row
 * builders copy what the window needs out of the operation and keep a pointer to it. The finders
 * return pointers into the tables, which the query functions and CommandLayer::Run take back; Run
 * passes the operation and the settings to pipeline::RunWhole.
 */
#include "commands/Commands.h"

#include "codepage/CodePage.h"
#include "commands/Adapters.h"
#include "commands/Checks.h"
#include "commands/FormButtons.h"
#include "commands/MorvaneConfig.h"
#include "commands/Operation.h"
#include "convbase/ConvBaseX.h"
#include "hostinfo/MacIP.h"

namespace morvane {
namespace {

// The size of every button. The columns of the table are 80 apart (16, 96, 176), which leaves a
// gap of 5 beside a width of 75; the rows are 32 apart, a gap of 7 below a height of 25. A larger
// size needs new positions too.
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

// ---- The operations ---------------------------------------------------------------------------
// Each operation once: its command-line word and description, its checks, and how it runs.

using pipeline::AlphabetCheck;
using pipeline::Base64DecodeStage;
using pipeline::CodesDecodeStage;
using pipeline::CodesEncodeStage;
using pipeline::CoreStage;
using pipeline::Crc32Stage;
using pipeline::HexCheck;
using pipeline::HexPairsStage;
using pipeline::Make;
using pipeline::MakeCheckOf;
using pipeline::Md5Stage;
using pipeline::NotHexStage;
using pipeline::Operation;
using pipeline::Rc4Stage;
using pipeline::Then;
using pipeline::Utf8Check;
using pipeline::XorDecodeStage;
using pipeline::XorEncodeStage;
using StagePtr = std::unique_ptr<pipeline::Stage>;
using Bits = CoreStage<BitStreamBase64Encoder>;
using Unbits = CoreStage<BitStreamBase64Decoder>;

// The bit-stream decoder that refuses the input at its first byte outside the alphabet, as
// AlphabetCheck does.
struct AlphabetOnlyDecoder : BitStreamBase64Decoder {
  // kRc4Decode is built on this type. kXorDecodeBase64 takes the plain decoder through Unbits, so
  // a change here leaves that one as it is.
  bool Malformed() const { return Stopped(); }
};
// The two-digit code decoder that refuses a byte outside Digits64 other than a space, as
// IsValidCode in base 64 does.
struct CodesOnlyDecoder : CharCodes64Decoder {
  // Serves kDecodeCharCodes64; kDecodeCodes, which promises no check, uses CharCodes64Decoder
  // itself.
  bool Malformed() const { return Foreign(); }
};

// Where the streamed conversions may be cut into chunks (Operation::cut).
std::size_t AfterAnyByte(const char*, std::size_t n) {
  // Fits encoders that turn each byte into output without regard to its neighbours: the results of
  // two chunks, joined, equal the result of the whole.
  return n;
}
std::size_t AfterWholeGroups(const char*, std::size_t n) {  // Base64: 3 bytes a group
  // Three bytes give four digits, so a chunk that ended inside a group would put padding in the
  // middle of the output. Of 64 bytes the cut takes 63 and leaves 1 for the next chunk; of 2 bytes
  // it takes none.
  return n - n % 3;
}
std::size_t AfterWholePairs(const char*, std::size_t n) {  // hexadecimal pairs
  // Two digits make one byte, so an odd length gives up its last digit: 65 becomes 64. This counts
  // from the start of the chunk, which is right as long as the chunk itself starts on a pair.
  return n - n % 2;
}

// The number bases need the whole text, but IsValidNumber judges each character on its own: the
// first one that fails decides the outcome.
template <std::uint8_t kBase>
bool NumberDecided(std::string_view, std::string_view fresh) {
  // Looks at the new characters alone, so every piece must pass through here once. In base 10,
  // "12" followed by "3x" is decided at the second piece, whatever comes after it.
  return !IsValidNumber(fresh, kBase);
}

// The silent rules of the decoders, as morvane-cli --help says them of several at once.
constexpr std::string_view kLineBreaksAsData = "decode line breaks as data";
// A wholeCheck does not imply this rule: kXorDecodeHex has one as well, but reports an error.
constexpr std::string_view kEmptyWhenRefused =
    "write the empty text, with status 0, for input they cannot decode";

// Has neither pipeline nor whole, so InGroup gives its button no area to write, and readsText =
// false gives it none to read. The answer does not depend on the text, hence no check for an empty
// one.
constexpr Operation NotReady(std::string_view cli) {
  return {.cliName = cli,
          .description = "answers \"준비중입니다.\" (not offered)",
          .readsText = false,
          .emptyCheck = false,
          .answer = NotReadyMessage};
}

// This constant and the three after it each serve a button in both groups; the group, not the
// operation, tells the two rows apart.
constexpr Operation kBase8 = NotReady("base8");
constexpr Operation kBase16 = NotReady("base16");
constexpr Operation kBase32 = NotReady("base32");
constexpr Operation kSeed128 = NotReady("seed128");
// Sets no answer, pipeline or whole. It still has a command-line word, so FindCliCommand finds it
// in the decoding group.
constexpr Operation kReserved{
    .cliName = "reserved", .description = "does nothing", .readsText = false, .emptyCheck = false};

// The output is always two digits a byte, so chunks may end anywhere.
constexpr Operation kEncodeCharCodes64{
    .cliName = "base64",
    .description = "every byte as two digits of base 64",
    .pipeline = [](const Settings&) -> StagePtr { return Make<CoreStage<CharCodes64Encoder>>(); },
    .cut = AfterAnyByte};
// The text is judged as base-64 codes, and a failure shows NotCode64. CodesOnlyDecoder refuses the
// same bytes as that check, so the stage can stand in for it while it converts.
constexpr Operation kDecodeCharCodes64{
    .cliName = "base64",
    .description = "two-digit base-64 codes back to bytes",
    .validBase = 64,
    .codes = true,
    .validMessage = NotCode64,
    .secondReadingByStages = true,
    .pipeline = [](const Settings&) -> StagePtr { return Make<CoreStage<CodesOnlyDecoder>>(); }};

// Each output digit can depend on all input digits, so the six number conversions take the whole
// text. In each of them validBase and the argument of NumberDecided must be the same base: with
// different ones, reading could stop early on text that the check accepts.
constexpr Operation kDecimalToBinary{
    .cliName = "binary",
    .description = "decimal number in binary, groups of 8 digits",
    .validBase = 10,
    .validMessage = NotDecimal,
    .whole = [](std::string_view text, const Settings&) { return DecimalToBase(text, 2); },
    .decided = NumberDecided<10>};
constexpr Operation kDecimalToOctal{
    .cliName = "octal",
    .description = "decimal number in octal, groups of 3 digits",
    .validBase = 10,
    .validMessage = NotDecimal,
    .whole = [](std::string_view text, const Settings&) { return DecimalToBase(text, 8); },
    .decided = NumberDecided<10>};
constexpr Operation kDecimalToHexa{
    .cliName = "hexa",
    .description = "decimal number in hexadecimal, groups of 2 digits",
    .validBase = 10,
    .validMessage = NotDecimal,
    .whole = [](std::string_view text, const Settings&) { return DecimalToBase(text, 16); },
    .decided = NumberDecided<10>};
// The checks follow the base that is read, not the one written: "1010" gives 10, while "12" is
// refused for its 2.
constexpr Operation kBinaryToDecimal{
    .cliName = "binary",
    .description = "binary number in decimal",
    .validBase = 2,
    .validMessage = NotBinary,
    .whole = [](std::string_view text, const Settings&) { return BaseToDecimal(text, 2); },
    .decided = NumberDecided<2>};
constexpr Operation kOctalToDecimal{
    .cliName = "octal",
    .description = "octal number in decimal",
    .validBase = 8,
    .validMessage = NotOctal,
    .whole = [](std::string_view text, const Settings&) { return BaseToDecimal(text, 8); },
    .decided = NumberDecided<8>};
// Digits are read in base 16, so "1F" gives 1 * 16 + 15 = 31.
constexpr Operation kHexaToDecimal{
    .cliName = "hexa",
    .description = "hexadecimal number (upper case) in decimal",
    .validBase = 16,
    .validMessage = NotHexa,
    .whole = [](std::string_view text, const Settings&) { return BaseToDecimal(text, 16); },
    .decided = NumberDecided<16>};

// With chunks of whole groups, "=" can appear only at the end of the last one.
constexpr Operation kMimeEncode{.cliName = "mime",
                                .description = "standard Base64 with \"=\" padding",
                                .pipeline = [](const Settings&) -> StagePtr {
                                  return Make<CoreStage<Base64AlphabetEncoder>>(MimeEncoding);
                                },
                                .cut = AfterWholeGroups};
constexpr Operation kMimeDecode{
    .cliName = "mime",
    .description = "standard Base64 back to bytes",
    .pipeline = [](const Settings&) -> StagePtr { return Make<Base64DecodeStage>(MimeDecoding); },
    .silentRule = kLineBreaksAsData};
// Shares its stage with kMimeDecode and differs in the alphabet passed to it. No encoding
// operation has the word "xx"; the button named btnEnXX runs kXorEncodeBase64.
constexpr Operation kXXDecode{
    .cliName = "xx",
    .description = "XX-alphabet Base64 back to bytes",
    .pipeline = [](const Settings&) -> StagePtr { return Make<Base64DecodeStage>(XxDecoding); },
    .silentRule = kLineBreaksAsData};

// Unlike the number bases, this decides from the text read so far and ignores the fresh piece:
// what matters is how the line stands, not each character alone.
constexpr Operation kUUEncode{
    .cliName = "uu",
    .description = "one uuencoded line (at most 45 bytes)",
    .whole = [](std::string_view text, const Settings&) { return UUEncode(text); },
    .decided = [](std::string_view read, std::string_view) { return UUEncodeDecided(read); }};
constexpr Operation kUUDecode{
    .cliName = "uu",
    .description = "one uuencoded line back to bytes",
    .whole = [](std::string_view text, const Settings&) { return UUDecode(text); },
    .decided = [](std::string_view read, std::string_view) { return UUDecodeDecided(read); }};

// Each byte is escaped on its own, so any cut will do here, but not in kUrlDecode.
constexpr Operation kUrlEncode{
    .cliName = "url",
    .description = "percent encoding, \"+\" for a space",
    .pipeline = [](const Settings&) -> StagePtr { return Make<CoreStage<UrlEncoder>>(); },
    .cut = AfterAnyByte};
// An escape such as "%41" must not be split into "%4" and "1", so the decoder itself says where
// the last usable cut is.
constexpr Operation kUrlDecode{
    .cliName = "url",
    .description = "percent encoding back to bytes",
    .pipeline = [](const Settings&) -> StagePtr { return Make<CoreStage<UrlDecoder>>(); },
    .cut = UrlDecoder::LastCut};
// A character of code page 949 takes one or two bytes. A cut between the two would leave each
// chunk with half a character, so the place depends on the bytes and not just on their count.
constexpr Operation kUtf8Encode{
    .cliName = "utf8",
    .description = "code page 949 to UTF-8, then percent encoding",
    .pipeline = [](const Settings&) -> StagePtr { return Make<CoreStage<AnsiToUrlUtf8Encoder>>(); },
    .cut = AnsiToUrlUtf8Encoder::LastCut};
// Malformed UTF-8 after the percent decoding gives the empty text.
constexpr Operation kUtf8Decode{
    .cliName = "utf8",
    .description = "percent decoding, then UTF-8 to code page 949",
    .wholeCheck = MakeCheckOf<Utf8Check>,
    .checkedByStages = true,
    .pipeline = [](const Settings&) -> StagePtr { return Make<CoreStage<UrlUtf8ToAnsiDecoder>>(); },
    .silentRule = kEmptyWhenRefused,
    .cut = UrlUtf8ToAnsiDecoder::LastCut};

// The RC4 key stream runs on from byte to byte, so the result depends on the position in the
// input, and no cut is given. The cipher must come first: Bits then turns its raw bytes into text.
constexpr Operation kRc4Encode{
    .cliName = "rc4",
    .description = "RC4 under the key, as unpadded Base64",
    .pipeline = [](const Settings& s) { return Then(Make<Rc4Stage>(s), Make<Bits>()); }};
// A byte outside the Base64 alphabet anywhere gives the empty text.
constexpr Operation kRc4Decode{.cliName = "rc4",
                               .description = "unpadded Base64, RC4-decrypted under the key",
                               .wholeCheck = MakeCheckOf<AlphabetCheck>,
                               .checkedByStages = true,
                               .pipeline =
                                   [](const Settings& s) {
                                     // The reverse order of kRc4Encode: digits to bytes, then the
                                     // cipher. Because checkedByStages is set, the first stage has
                                     // to refuse just what AlphabetCheck refuses, which the plain
                                     // decoder of Unbits would not do.
                                     return Then(Make<CoreStage<AlphabetOnlyDecoder>>(),
                                                 Make<Rc4Stage>(s));
                                   },
                               .silentRule = kEmptyWhenRefused};

// The true asks the stage for hexadecimal pairs, so no second stage is needed to make text.
constexpr Operation kXorEncodeHex{
    .cliName = "xor-hex",
    .description = "XOR scrambler under the key, as hexadecimal pairs",
    .emptyCheck = false,
    .pipeline = [](const Settings& s) -> StagePtr { return Make<XorEncodeStage>(s.xorKey, true); }};
// A bad hexadecimal pair anywhere is an error, and nothing is written.
constexpr Operation kXorDecodeHex{.cliName = "xor-hex",
                                  .description = "hexadecimal pairs, unscrambled under the key",
                                  .emptyCheck = false,
                                  .wholeCheck = MakeCheckOf<HexCheck>,
                                  .checkedByStages = true,
                                  .pipeline = [](const Settings& s) {
                                    // The pairs become bytes before they are unscrambled.
                                    // HexPairsStage is also where a bad pair is met when the
                                    // stages do the checking.
                                    return Then(Make<HexPairsStage>(),
                                                Make<XorDecodeStage>(s.xorKey));
                                  }};
constexpr Operation kXorEncodeBase64{
    .cliName = "xor-b64",
    .description = "XOR scrambler under the key, as unpadded Base64",
    .emptyCheck = false,
    .pipeline = [](const Settings& s) {
      // Here false leaves the scrambled bytes raw, since Bits encodes them; with true the Base64
      // would hold hexadecimal digits instead.
      return Then(Make<XorEncodeStage>(s.xorKey, false), Make<Bits>());
    }};
constexpr Operation kXorDecodeBase64{.cliName = "xor-b64",
                                     .description = "unpadded Base64, unscrambled under the key",
                                     .emptyCheck = false,
                                     .pipeline = [](const Settings& s) {
                                       // No check and no silentRule go with this one, in contrast
                                       // to kRc4Decode.
                                       return Then(Make<Unbits>(), Make<XorDecodeStage>(s.xorKey));
                                     }};
// Byte 0x41 becomes 0xBE and so the pair for BE; no byte affects another, and chunks may end
// anywhere.
constexpr Operation kNotEncodeHex{
    .cliName = "not-hex",
    .description = "every byte inverted, as hexadecimal pairs",
    .emptyCheck = false,
    .pipeline = [](const Settings&) -> StagePtr { return Make<NotHexStage>(); },
    .cut = AfterAnyByte};
// The true makes HexPairsStage invert each byte after joining its digits, so the pair BE gives
// 0x41 again. Neither step needs a key or a neighbouring pair, which is why this decoder can be
// cut and kXorDecodeHex gives no cut.
constexpr Operation kNotDecodeHex{
    .cliName = "not-hex",
    .description = "hexadecimal pairs, every byte inverted",
    .emptyCheck = false,
    .wholeCheck = MakeCheckOf<HexCheck>,
    .checkedByStages = true,
    .pipeline = [](const Settings&) -> StagePtr { return Make<HexPairsStage>(true); },
    .cut = AfterWholePairs};

// One result stands for the whole input, so there is nothing to cut into chunks; the same holds
// for kMd5.
constexpr Operation kCrc32{
    .cliName = "crc32",
    .description = "\"CRC32 : \" and the CRC-32 in 16 hexadecimal digits",
    .pipeline = [](const Settings&) -> StagePtr { return Make<Crc32Stage>(); }};
constexpr Operation kMd5{.cliName = "md5",
                         .description = "the MD5 digest in 32 lower-case hexadecimal digits",
                         .pipeline = [](const Settings&) -> StagePtr { return Make<Md5Stage>(); }};
constexpr Operation kMacAddress{.cliName = "mac-address",
                                .description = "the network adapter's hardware address",
                                .readsText = false,
                                .emptyCheck = false,
                                .whole = [](std::string_view, const Settings& s) {
                                  // Adapters given in the settings take precedence; with a null
                                  // pointer the overload without arguments is called.
                                  return s.adapters ? ReadAdapterAddress(*s.adapters)
                                                    : ReadAdapterAddress();
                                }};

// Character codes in the base of the settings, without any check: the commands of no button.
constexpr Operation kEncodeCodes{
    .cliName = "codes",
    .description = "every byte as a character code in base B (--base), no check",
    .emptyCheck = false,
    .pipeline = [](const Settings& s) -> StagePtr {
      // Base 64 has a core of its own, the one behind kEncodeCharCodes64; other bases go to a
      // stage that is given the base at run time.
      if (s.codesBase == 64) return Make<CoreStage<CharCodes64Encoder>>();
      return Make<CodesEncodeStage>(s.codesBase);
    },
    .takesBase = true};
constexpr Operation kDecodeCodes{
    .cliName = "codes",
    .description = "character codes in base B (--base) back to text, no check",
    .emptyCheck = false,
    .pipeline = [](const Settings& s) -> StagePtr {
      // Takes the decoder without the Malformed rule of CodesOnlyDecoder, to keep to "no check".
      if (s.codesBase == 64) return Make<CoreStage<CharCodes64Decoder>>();
      return Make<CodesDecodeStage>(s.codesBase);
    },
    .takesBase = true};

// ---- The buttons ------------------------------------------------------------------------------
// Where each button sits, its caption and its operation; the rest follows.

// A button of a group box: the upper group reads mmEncode and writes mmDecode, the lower group
// the other way round; an operation that ignores the text reads no area.
constexpr Button InGroup(Group group, std::string_view name, std::string_view caption, int tab,
                         int left, int top, const Operation& op) {
  // The source and target areas follow from the group alone, so one operation can sit in either
  // group without naming an area.
  const Area own = group == Group::Encode ? E : D;
  const Area other = group == Group::Encode ? D : E;
  // An operation with only a fixed answer, or with nothing at all, writes no area.
  const bool results = op.pipeline || op.whole;
  // The values go in by position, so their order must follow the fields of Button. The row keeps
  // the address of op: pass a constant of namespace scope, never a temporary, or the pointer would
  // outlive its object.
  return Button{name,
                caption,
                group,
                tab,
                left,
                top,
                W,
                H,
                op.cliName,
                op.readsText ? own : N,
                results ? other : N,
                op.Produces() ? Action::Command : Action::Nothing,
                &op,
                op.emptyCheck,
                op.validBase,
                op.validMessage};
}
constexpr Button Up(std::string_view name, std::string_view caption, int tab, int left, int top,
                    const Operation& op) {
  return InGroup(Group::Encode, name, caption, tab, left, top, op);
}
constexpr Button Low(std::string_view name, std::string_view caption, int tab, int left, int top,
                     const Operation& op) {
  return InGroup(Group::Decode, name, caption, tab, left, top, op);
}
// The window's own buttons, in a row at the bottom; a command among them writes mmEncode.
constexpr Button Win(std::string_view name, std::string_view caption, int tab, int left,
                     Action action) {
  // The empty command-line word keeps these buttons out of FindCliCommand, and the null operation
  // is why the query functions below test the pointer first.
  return Button{name, caption, Group::Window, tab, left, 488, W, H, {}, N, N, action, nullptr};
}
constexpr Button Win(std::string_view name, std::string_view caption, int tab, int left,
                     const Operation& op) {
  // The areas are fixed here, not taken from op.readsText: nothing is read, so this suits only an
  // operation that ignores its text.
  return Button{name,
                caption,
                Group::Window,
                tab,
                left,
                488,
                W,
                H,
                op.cliName,
                N,
                E,
                Action::Command,
                &op,
                op.emptyCheck,
                op.validBase,
                op.validMessage};
}

// Row order matters: it must match form::ButtonNames, so a new button needs a row here, a name at
// the same place there and a larger count. Tab numbers start again in each group.
constexpr std::array<Button, 40> kButtons = {{
    // grbEncode, in tab order.
    Up("btnEnBase8", "Base8", 1, 16, 24, kBase8),
    Up("btnEnBase16", "Base16", 2, 16, 56, kBase16),
    Up("btnEnBase32", "Base32", 3, 16, 88, kBase32),
    Up("btnEnBase64", "Base64", 4, 16, 120, kEncodeCharCodes64),
    Up("btnEnUUEncode", "UUEncode", 5, 96, 184, kUUEncode),
    Up("btnEnBinary", "Binary", 6, 96, 24, kDecimalToBinary),
    Up("btnEnOctal", "Octal", 7, 96, 56, kDecimalToOctal),
    Up("btnEnHexa", "Hexa", 8, 96, 88, kDecimalToHexa),
    Up("btnEnCRC32", "CRC32", 9, 96, 120, kCrc32),
    Up("btnEnURL", "URL", 10, 176, 24, kUrlEncode),
    Up("btnEnRC4", "RC4", 11, 96, 152, kRc4Encode),
    Up("btnEnMD5", "MD5", 12, 176, 184, kMd5),
    Up("btnEnUTF8", "UTF8", 13, 176, 56, kUtf8Encode),
    Up("btnEnSeed128", "Seed128", 14, 16, 152, kSeed128),
    Up("btnEnNotHex", "NOT(hex)", 15, 176, 88, kNotEncodeHex),
    Up("btnEnXX", "XOR Key(B64)", 16, 176, 152, kXorEncodeBase64),
    Up("btnEnMIMEB64", "MIMEEncode", 17, 16, 184, kMimeEncode),
    Up("btnEnXORKeyHex", "XOR Key(hex)", 18, 176, 120, kXorEncodeHex),
    // grbDecode, in tab order.
    Low("btnDeBase8", "Base8", 1, 16, 24, kBase8),
    Low("btnDeBase16", "Base16", 2, 16, 56, kBase16),
    Low("btnDeBase32", "Base32", 3, 16, 88, kBase32),
    Low("btnDeBase64", "Base64", 4, 16, 120, kDecodeCharCodes64),
    Low("btnDeReserved", "Reserved", 5, 96, 120, kReserved),
    Low("btnDeBinary", "Binary", 6, 96, 24, kBinaryToDecimal),
    Low("btnDeOctal", "Octal", 7, 96, 56, kOctalToDecimal),
    Low("btnDeHexa", "Hexa", 8, 96, 88, kHexaToDecimal),
    Low("btnDeXORKeyHex", "XOR Key(hex)", 9, 176, 120, kXorDecodeHex),
    Low("btnDeURL", "URL", 10, 176, 24, kUrlDecode),
    Low("btnDeRC4", "RC4", 11, 96, 152, kRc4Decode),
    Low("btnDe", "XOR Key(B64)", 12, 176, 152, kXorDecodeBase64),
    Low("btnDeUTF8", "UTF8", 13, 176, 56, kUtf8Decode),
    Low("btnDeSeed128", "Seed128", 14, 16, 152, kSeed128),
    Low("btnDeUUDecode", "UUDecode", 15, 96, 184, kUUDecode),
    Low("btnDeXXDecode", "XXDecode", 16, 176, 184, kXXDecode),
    Low("btnDeMIMEDecode", "MIMEDecode", 17, 16, 184, kMimeDecode),
    Low("btnDeNotHex", "NOT(hex)", 18, 176, 88, kNotDecodeHex),
    // The window's own buttons.
    Win("BitBtn15", "About", 2, 536, Action::About),
    Win("BitBtn16", "종 료", 3, 616, Action::Close),
    Win("BitBtn17", "홈페이지", 4, 456, Action::HomePage),
    Win("BitBtn18", "Mac Address", 5, 376, kMacAddress),
}};

// The windows' list of control names follows the table, row by row.
static_assert(
    [] {
      // Compares the sizes first, because the loop uses one index for both lists. All of this runs
      // at compile time, so a missing, extra or swapped name stops the build.
      if (kButtons.size() != form::ButtonCount) return false;
      for (std::size_t i = 0; i < kButtons.size(); ++i)
        if (kButtons[i].name != form::ButtonNames[i]) return false;
      return true;
    }(),
    "commands/FormButtons.h lists the buttons of kButtons, in its order");

// The commands of no button: in a group, but nowhere in the window.
constexpr std::array<Button, 2> kCommandsOfNoButton = {{
    InGroup(Group::Encode, {}, {}, 0, 0, 0, kEncodeCodes),
    InGroup(Group::Decode, {}, {}, 0, 0, 0, kDecodeCodes),
}};

}  // namespace

// The span refers to a constant of static storage, so it and pointers to its rows stay valid for
// the whole run.
std::span<const Button> Buttons() {
  return kButtons;
}

// Searches the window's buttons alone. Their names are all non-empty, so an empty name gives null,
// as an unknown one does.
const Button* FindButton(std::string_view name) {
  for (const Button& b : kButtons)
    if (b.name == name) return &b;
  return nullptr;
}

const Button* FindCliCommand(Group group, std::string_view cliName) {
  // About, Close and HomePage have empty words; without this test an empty word in the window's
  // group would find the first of them.
  if (cliName.empty()) return nullptr;
  // The spans in this list are temporary, but the rows they refer to are not, so a pointer to a
  // row may be returned. The group has to match too, since words repeat: "mime" is an encoder in
  // one group and a decoder in the other.
  for (const std::span<const Button> table : {Buttons(), CommandsOfNoButton()})
    for (const Button& b : table)
      if (b.group == group && b.cliName == cliName) return &b;
  return nullptr;
}

// Kept apart from Buttons() so that code laying out the window does not meet rows without a name,
// caption or size of place.
std::span<const Button> CommandsOfNoButton() {
  return kCommandsOfNoButton;
}

std::string_view Describe(const Button& button) {
  return button.operation ? button.operation->description : std::string_view{};
}

bool TakesBase(const Button& button) {
  return button.operation && button.operation->takesBase;
}

// Empty both for a button without an operation and for an operation that sets no such rule.
std::string_view SilentRule(const Button& button) {
  return button.operation ? button.operation->silentRule : std::string_view{};
}

bool IsChecked(const Button& button) {
  return button.operation && button.operation->Checked();
}

// True for the number bases and the two uu operations, which set decided; the streamed ones do
// not.
bool DecidesEarly(const Button& button) {
  return button.operation && button.operation->decided;
}

// DecidesEarly comes first since it guards both pointers used after it. Pass both texts, and call
// this for each piece in turn: the number bases look only at fresh, the uu operations only at
// read.
bool DecidedEarly(const Button& button, std::string_view read, std::string_view fresh) {
  return DecidesEarly(button) && button.operation->decided(read, fresh);
}

// Fills in just the two keys. The other settings, such as codesBase and adapters, stay as Settings
// leaves them, for the caller to set.
Settings BuildSettings() {
  Settings s;
  s.rc4Key = config::Rc4Key;
  s.xorKey = config::XorKey;
  return s;
}

CommandLayer::CommandLayer(const Settings& settings) : settings_(settings) {}

Outcome CommandLayer::Run(const Button& button, std::string_view text) {
  // Also guards the dereference below: the rows with a null operation are those of About, Close
  // and HomePage, and none of them has Action::Command. They give a default Outcome.
  if (button.action != Action::Command) return {};
  // Takes the target area from the button rather than the operation, because only the button knows
  // its group.
  return pipeline::RunWhole(*button.operation, button.writes, settings_, text);
}

}  // namespace morvane
