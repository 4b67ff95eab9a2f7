/*
 * Holds a second, hand-written copy of the button table and compares it with Buttons() row by row,
 * so a change to a name, caption, position or check rule has to be made on both sides on purpose.
 * The later tests check rules that span rows: the sort order, the full grid of each group, and the
 * two lookups. The comparison goes by index, so an inserted or moved button shifts the rows after
 * it. The lookups are compared by address, which means they must hand back the table's own entry
 * and not a copy.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <set>
#include <string>
#include <tuple>

#include "commands/Commands.h"

namespace morvane {
namespace {

// The initialisers in kExpected are positional, so the order of these fields must not change
// without rewriting the rows.
struct Row {
  const char* name;
  const char* caption;
  Group group;
  int tab, left, top;
  // Unique only within a group: "base8" stands in both, so a lookup needs the group as well.
  // About, Close and HomePage have an empty one.
  const char* cli;
  Area reads, writes;
  Action action;
  // Independent of reads: the XOR and NOT buttons read an area and still have false, because an
  // empty area is valid input for them.
  bool emptyCheck;
  // Zero means no digit check, and then validMessage is empty. The encoders to Binary, Octal and
  // Hexa have 10 because their input is a decimal number; the decoders have the base they read.
  int validBase;
  const char* validMessage;
};

// Upper-group commands that read an area go from E to D, lower-group ones from D to E.
constexpr Group U = Group::Encode, L = Group::Decode, W = Group::Window;
constexpr Area E = Area::Encode, D = Area::Decode, N = Area::None;
constexpr Action C = Action::Command;

// Compared byte for byte with the table, so the spelling here has to stay identical to it.
const char* const Dec = "10진수 코드가 아닙니니다.";

// Every button in the order of Buttons(): upper group, lower group (each in tab order), then
// the window's own four.
const Row kExpected[] = {
    {"btnEnBase8", "Base8", U, 1, 16, 24, "base8", N, N, C, false, 0, ""},
    {"btnEnBase16", "Base16", U, 2, 16, 56, "base16", N, N, C, false, 0, ""},
    {"btnEnBase32", "Base32", U, 3, 16, 88, "base32", N, N, C, false, 0, ""},
    {"btnEnBase64", "Base64", U, 4, 16, 120, "base64", E, D, C, true, 0, ""},
    {"btnEnUUEncode", "UUEncode", U, 5, 96, 184, "uu", E, D, C, true, 0, ""},
    {"btnEnBinary", "Binary", U, 6, 96, 24, "binary", E, D, C, true, 10, Dec},
    {"btnEnOctal", "Octal", U, 7, 96, 56, "octal", E, D, C, true, 10, Dec},
    {"btnEnHexa", "Hexa", U, 8, 96, 88, "hexa", E, D, C, true, 10, Dec},
    {"btnEnCRC32", "CRC32", U, 9, 96, 120, "crc32", E, D, C, true, 0, ""},
    {"btnEnURL", "URL", U, 10, 176, 24, "url", E, D, C, true, 0, ""},
    {"btnEnRC4", "RC4", U, 11, 96, 152, "rc4", E, D, C, true, 0, ""},
    {"btnEnMD5", "MD5", U, 12, 176, 184, "md5", E, D, C, true, 0, ""},
    {"btnEnUTF8", "UTF8", U, 13, 176, 56, "utf8", E, D, C, true, 0, ""},
    {"btnEnSeed128", "Seed128", U, 14, 16, 152, "seed128", N, N, C, false, 0, ""},
    {"btnEnNotHex", "NOT(hex)", U, 15, 176, 88, "not-hex", E, D, C, false, 0, ""},
    {"btnEnXX", "XOR Key(B64)", U, 16, 176, 152, "xor-b64", E, D, C, false, 0, ""},
    {"btnEnMIMEB64", "MIMEEncode", U, 17, 16, 184, "mime", E, D, C, true, 0, ""},
    {"btnEnXORKeyHex", "XOR Key(hex)", U, 18, 176, 120, "xor-hex", E, D, C, false, 0, ""},
    {"btnDeBase8", "Base8", L, 1, 16, 24, "base8", N, N, C, false, 0, ""},
    {"btnDeBase16", "Base16", L, 2, 16, 56, "base16", N, N, C, false, 0, ""},
    {"btnDeBase32", "Base32", L, 3, 16, 88, "base32", N, N, C, false, 0, ""},
    {"btnDeBase64", "Base64", L, 4, 16, 120, "base64", D, E, C, true, 64,
     "Base64 코드가 아닙니니다."},
    {"btnDeReserved", "Reserved", L, 5, 96, 120, "reserved", N, N, Action::Nothing, false, 0, ""},
    {"btnDeBinary", "Binary", L, 6, 96, 24, "binary", D, E, C, true, 2, "2진수 코드가 아닙니니다."},
    {"btnDeOctal", "Octal", L, 7, 96, 56, "octal", D, E, C, true, 8, "8진수 코드가 아닙니니다."},
    {"btnDeHexa", "Hexa", L, 8, 96, 88, "hexa", D, E, C, true, 16, "16진수 코드가 아닙니니다."},
    {"btnDeXORKeyHex", "XOR Key(hex)", L, 9, 176, 120, "xor-hex", D, E, C, false, 0, ""},
    {"btnDeURL", "URL", L, 10, 176, 24, "url", D, E, C, true, 0, ""},
    {"btnDeRC4", "RC4", L, 11, 96, 152, "rc4", D, E, C, true, 0, ""},
    {"btnDe", "XOR Key(B64)", L, 12, 176, 152, "xor-b64", D, E, C, false, 0, ""},
    {"btnDeUTF8", "UTF8", L, 13, 176, 56, "utf8", D, E, C, true, 0, ""},
    {"btnDeSeed128", "Seed128", L, 14, 16, 152, "seed128", N, N, C, false, 0, ""},
    {"btnDeUUDecode", "UUDecode", L, 15, 96, 184, "uu", D, E, C, true, 0, ""},
    {"btnDeXXDecode", "XXDecode", L, 16, 176, 184, "xx", D, E, C, true, 0, ""},
    {"btnDeMIMEDecode", "MIMEDecode", L, 17, 16, 184, "mime", D, E, C, true, 0, ""},
    {"btnDeNotHex", "NOT(hex)", L, 18, 176, 88, "not-hex", D, E, C, false, 0, ""},
    {"BitBtn15", "About", W, 2, 536, 488, "", N, N, Action::About, false, 0, ""},
    {"BitBtn16", "종 료", W, 3, 616, 488, "", N, N, Action::Close, false, 0, ""},
    {"BitBtn17", "홈페이지", W, 4, 456, 488, "", N, N, Action::HomePage, false, 0, ""},
    {"BitBtn18", "Mac Address", W, 5, 376, 488, "mac-address", N, E, C, false, 0, ""},
};

TEST(CommandTable, MatchesTheWindowLayout) {
  const auto buttons = Buttons();
  // Has to stop the test on a mismatch, since the loop uses the same index for kExpected and a
  // longer table would run past its end.
  ASSERT_EQ(buttons.size(), std::size(kExpected));
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const Button& b = buttons[i];
    const Row& r = kExpected[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(b.name, r.name);
    EXPECT_EQ(b.caption, r.caption);
    EXPECT_EQ(b.group, r.group);
    EXPECT_EQ(b.tabOrder, r.tab);
    EXPECT_EQ(b.left, r.left);
    EXPECT_EQ(b.top, r.top);
    // Rows carry no size because it is the same for all buttons. With grid steps of 80 and 32 this
    // leaves gaps of 5 across and 7 down.
    EXPECT_EQ(b.width, 75);
    EXPECT_EQ(b.height, 25);
    EXPECT_EQ(b.cliName, r.cli);
    EXPECT_EQ(b.reads, r.reads);
    EXPECT_EQ(b.writes, r.writes);
    EXPECT_EQ(b.action, r.action);
    EXPECT_EQ(b.emptyCheck, r.emptyCheck);
    EXPECT_EQ(b.validBase, r.validBase);
    EXPECT_EQ(b.validMessage, r.validMessage);
  }
}

// Both windows build their tab chains in the table's order.
TEST(CommandTable, ListsTheButtonsInTabOrderGroupByGroup) {
  const auto buttons = Buttons();
  // Relies on the enum order Encode, Decode, Window. Equal tab numbers would pass here; for the
  // two grids the next test rules them out.
  EXPECT_TRUE(std::is_sorted(buttons.begin(), buttons.end(), [](const Button& a, const Button& b) {
    return a.group != b.group ? a.group < b.group : a.tabOrder < b.tabOrder;
  }));
}

TEST(CommandTable, EachGroupFillsItsEighteenPlacesOnce) {
  for (Group g : {Group::Encode, Group::Decode}) {
    // Sets drop duplicates, so two buttons sharing a place or a tab number would leave fewer than
    // 18 entries.
    std::set<std::pair<int, int>> places;
    std::set<int> tabs;
    for (const Button& b : Buttons())
      if (b.group == g) {
        places.insert({b.left, b.top});
        tabs.insert(b.tabOrder);
      }
    EXPECT_EQ(places.size(), 18u);
    EXPECT_EQ(tabs.size(), 18u);
    for (const auto& [left, top] : places) {
      EXPECT_TRUE(left == 16 || left == 96 || left == 176);
      // Gives the six rows 24, 56, 88, 120, 152 and 184. With three columns that is exactly 18
      // places, so 18 distinct ones leave no gap.
      EXPECT_TRUE(top >= 24 && top <= 184 && (top - 24) % 32 == 0);
    }
  }
}

TEST(CommandTable, FindsButtonsAndCommandNames) {
  for (const Button& b : Buttons()) {
    EXPECT_EQ(FindButton(b.name), &b);
    if (!b.cliName.empty()) {
      EXPECT_EQ(FindCliCommand(b.group, b.cliName), &b) << b.name;
    }
  }
  EXPECT_EQ(FindButton("btnEnXXDecode"), nullptr);
  EXPECT_EQ(FindButton(""), nullptr);
  EXPECT_EQ(FindCliCommand(Group::Encode, "xx"), nullptr);  // no XX encoder
  EXPECT_EQ(FindCliCommand(Group::Encode, "reserved"), nullptr);
  EXPECT_EQ(FindCliCommand(Group::Decode, "md5"), nullptr);
  EXPECT_EQ(FindCliCommand(Group::Decode, "mac-address"), nullptr);
  // Three window buttons have an empty command name, so a plain comparison would find About here;
  // an empty name must match nothing.
  EXPECT_EQ(FindCliCommand(Group::Window, ""), nullptr);
  EXPECT_EQ(FindCliCommand(Group::Encode, "Base64"), nullptr);  // names are lower case
}

}  // namespace
}  // namespace morvane
