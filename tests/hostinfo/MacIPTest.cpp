/*
 * Tests how one adapter's hardware address is picked and written as text. A fake platform answers
 * from a table and logs its calls, so the cases check both the text and the exact order of
 * requests: list once, then reset and status for one adapter at a time. Other tests pin the format
 * and the numeric codes. The last two run on the real system, where the adapters are not known
 * beforehand, and so check only shape and numbering.
 */
#include "hostinfo/MacIP.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace morvane {
namespace {

struct Answer {
  std::uint8_t code;
  AdapterAddress address;
};

// Answers from a table and writes down every call; unknown adapter numbers fail.
class FakeAdapters final : public AdapterPlatform {
 public:
  FakeAdapters(std::vector<std::uint8_t> listed, std::map<std::uint8_t, Answer> answers)
      : listed_(std::move(listed)), answers_(std::move(answers)) {}

  std::vector<std::uint8_t> ListAdapters() override {
    log += "E ";
    return listed_;
  }
  void ResetAdapter(std::uint8_t lana) override { log += "R" + std::to_string(lana) + " "; }
  // The call is logged before the lookup, so failed requests show up as well. A known adapter
  // hands over its address even with a failure code, which exposes a caller that uses it without
  // looking at the code. For an unknown number the address is left alone.
  std::uint8_t AdapterStatus(std::uint8_t lana, AdapterAddress& address) override {
    log += "S" + std::to_string(lana) + " ";
    const auto found = answers_.find(lana);
    if (found == answers_.end()) return kNrcBridge;
    address = found->second.address;
    return found->second.code;
  }

  std::string log;

 private:
  std::vector<std::uint8_t> listed_;
  std::map<std::uint8_t, Answer> answers_;
};

const AdapterAddress kZero{};
const AdapterAddress kReal{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
const AdapterAddress kOther{0xF0, 0x0D, 0xCA, 0xFE, 0x0A, 0xFF};

struct Case {
  const char* name;
  std::vector<std::uint8_t> listed;
  std::map<std::uint8_t, Answer> answers;
  std::string result;
  // Expected log: E for listing, R and S with the adapter number for reset and status. The blank
  // after each entry, the last included, is part of the comparison.
  std::string calls;
};

// If the first adapter fails, the result is empty and the search ends, but once zeros have been
// read a failure is passed over. With 1, 2 and 3 answering zeros, code 5 and a real address, the
// text starts as zeros, keeps them past 2 and ends as the address of 3.
TEST(ReadAdapterAddress, SelectionThroughFakeBackend) {
  const Case cases[] = {
      {"no adapters listed: adapter 0 asked once",
       {},
       {{0, {kNrcGoodRet, kReal}}},
       "00:1A:2B:3C:4D:5E",
       "E R0 S0 "},
      {"no adapters listed, adapter 0 fails", {}, {}, "", "E R0 S0 "},
      {"no adapters listed, adapter 0 all zero",
       {},
       {{0, {kNrcGoodRet, kZero}}},
       "00:00:00:00:00:00",
       "E R0 S0 "},
      {"all-zero adapter then a real one",
       {3, 5},
       {{3, {kNrcGoodRet, kZero}}, {5, {kNrcGoodRet, kReal}}},
       "00:1A:2B:3C:4D:5E",
       "E R3 S3 R5 S5 "},
      {"first status fails: empty, nothing further asked",
       {3, 5},
       {{3, {0x01, kOther}}, {5, {kNrcGoodRet, kReal}}},
       "",
       "E R3 S3 "},
      {"first real address ends the search",
       {3, 5},
       {{3, {kNrcGoodRet, kOther}}, {5, {kNrcGoodRet, kReal}}},
       "F0:0D:CA:FE:0A:FF",
       "E R3 S3 "},
      {"incomplete answer is read like success",
       {2},
       {{2, {kNrcIncomp, kReal}}},
       "00:1A:2B:3C:4D:5E",
       "E R2 S2 "},
      {"incomplete all-zero answer goes on",
       {2, 4},
       {{2, {kNrcIncomp, kZero}}, {4, {kNrcIncomp, kOther}}},
       "F0:0D:CA:FE:0A:FF",
       "E R2 S2 R4 S4 "},
      {"failure after all zero keeps zeros and goes on",
       {1, 2, 3},
       {{1, {kNrcGoodRet, kZero}}, {2, {0x05, kOther}}, {3, {kNrcGoodRet, kReal}}},
       "00:1A:2B:3C:4D:5E",
       "E R1 S1 R2 S2 R3 S3 "},
      {"every adapter all zero or failing",
       {1, 2, 3},
       {{1, {kNrcGoodRet, kZero}}, {2, {kNrcGoodRet, kZero}}, {3, {0xFF, kReal}}},
       "00:00:00:00:00:00",
       "E R1 S1 R2 S2 R3 S3 "},
      {"a listed adapter number may repeat",
       {7, 7},
       {{7, {kNrcGoodRet, kZero}}},
       "00:00:00:00:00:00",
       "E R7 S7 R7 S7 "},
  };
  for (const Case& c : cases) {
    FakeAdapters fake(c.listed, c.answers);
    EXPECT_EQ(ReadAdapterAddress(fake), c.result) << c.name;
    EXPECT_EQ(fake.log, c.calls) << c.name;
  }
}

TEST(ReadAdapterAddress, EveryOtherCodeLeavesTheText) {
  for (int code = 0; code < 256; ++code) {
    // Adapter 1 answers zeros so that the search goes on to adapter 2, whose code varies. Only
    // 0x00 and 0x06 let its address through; the other 254 codes leave the zeros of adapter 1.
    FakeAdapters fake({1, 2},
                      {{1, {kNrcGoodRet, kZero}}, {2, {static_cast<std::uint8_t>(code), kReal}}});
    const bool read = code == kNrcGoodRet || code == kNrcIncomp;
    EXPECT_EQ(ReadAdapterAddress(fake), read ? "00:1A:2B:3C:4D:5E" : "00:00:00:00:00:00")
        << "code " << code;
  }
}

TEST(ReadAdapterAddress, UsesAtMost255ListedNumbers) {
  // Zero answers keep the search from ending early, so the count of S9 entries shows the limit: 45
  // of the 300 numbers are not asked.
  std::vector<std::uint8_t> listed(300, 9);
  FakeAdapters fake(listed, {{9, {kNrcGoodRet, kZero}}});
  EXPECT_EQ(ReadAdapterAddress(fake), "00:00:00:00:00:00");
  std::size_t asked = 0;
  for (std::size_t at = fake.log.find("S9"); at != std::string::npos;
       at = fake.log.find("S9", at + 1)) {
    ++asked;
  }
  EXPECT_EQ(asked, 255u);
}

TEST(FormatAdapterAddress, UpperCasePairsWithColonsBetween) {
  EXPECT_EQ(FormatAdapterAddress(kReal), "00:1A:2B:3C:4D:5E");
  EXPECT_EQ(FormatAdapterAddress(kZero), "00:00:00:00:00:00");
  EXPECT_EQ(FormatAdapterAddress({0xFF, 0xAB, 0x01, 0x10, 0xC0, 0x0F}), "FF:AB:01:10:C0:0F");
}

// Tests that use these names on both sides could follow a changed value without failing, so the
// numbers are pinned here.
TEST(CommandCodes, KeepTheirValues) {
  EXPECT_EQ(kNrcGoodRet, 0x00);
  EXPECT_EQ(kNrcIncomp, 0x06);
  EXPECT_EQ(kNcbEnum, 0x37);
  EXPECT_EQ(kNcbReset, 0x32);
  EXPECT_EQ(kNcbAStat, 0x33);
}

const std::regex kWellFormed("^([0-9A-F]{2}:){5}[0-9A-F]{2}$");

TEST(SystemBackend, GivesOneOfTheThreeForms) {
  const std::string text = ReadAdapterAddress();
  EXPECT_TRUE(text.empty() || std::regex_match(text, kWellFormed)) << '"' << text << '"';
}

TEST(SystemBackend, NumbersAdaptersFromZeroAndRejectsOthers) {
  const auto platform = MakeSystemAdapterPlatform();
  const std::vector<std::uint8_t> listed = platform->ListAdapters();
  // Also keeps the cast of the size below from wrapping: 256 would become 0, a number that is in
  // use.
  ASSERT_LE(listed.size(), 255u);
  for (std::size_t k = 0; k < listed.size(); ++k) {
    EXPECT_EQ(listed[k], k);
    platform->ResetAdapter(listed[k]);
    AdapterAddress address{};
    EXPECT_EQ(platform->AdapterStatus(listed[k], address), kNrcGoodRet) << "adapter " << k;
  }
  AdapterAddress address{};
  // Numbers run from 0, so the count is the first number not in use.
  const auto past = static_cast<std::uint8_t>(listed.size());
  if (listed.size() < 255) {
    EXPECT_NE(platform->AdapterStatus(past, address), kNrcGoodRet);
  }
}

}  // namespace
}  // namespace morvane
