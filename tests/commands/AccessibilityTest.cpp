// What the windows tell a screen reader and how the arrow keys move between the buttons.
#include "commands/Accessibility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/CodePage.h"

namespace morvane {
namespace {

TEST(Accessibility, NeighboursInTheGrid) {
  struct Case {
    const char* from;
    Direction direction;
    const char* to;  // null: none, the edge of the grid
  };
  const std::vector<Case> cases = {
      {"btnEnBase8", Direction::Right, "btnEnBinary"},
      {"btnEnBase8", Direction::Down, "btnEnBase16"},
      {"btnEnBase8", Direction::Up, nullptr},
      {"btnEnBase8", Direction::Left, nullptr},
      {"btnEnBinary", Direction::Right, "btnEnURL"},
      {"btnEnMD5", Direction::Up, "btnEnXX"},
      {"btnEnMD5", Direction::Left, "btnEnUUEncode"},
      {"btnEnMD5", Direction::Down, nullptr},
      {"btnEnMD5", Direction::Right, nullptr},
      // The lower group has a grid of its own; nothing crosses into the upper one.
      {"btnDeBase8", Direction::Up, nullptr},
      {"btnDeReserved", Direction::Up, "btnDeHexa"},
      {"btnDeReserved", Direction::Down, "btnDeRC4"},
      {"btnDeReserved", Direction::Left, "btnDeBase64"},
      {"btnDeReserved", Direction::Right, "btnDeXORKeyHex"},
      {"btnDeMIMEDecode", Direction::Down, nullptr},
      // The window's buttons stand in one row: Mac Address, 홈페이지, About, 종 료.
      {"BitBtn18", Direction::Right, "BitBtn17"},
      {"BitBtn17", Direction::Right, "BitBtn15"},
      {"BitBtn15", Direction::Right, "BitBtn16"},
      {"BitBtn16", Direction::Right, nullptr},
      {"BitBtn16", Direction::Left, "BitBtn15"},
      {"BitBtn18", Direction::Left, nullptr},
      {"BitBtn15", Direction::Up, nullptr},
      {"BitBtn15", Direction::Down, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + std::to_string(static_cast<int>(c.direction)));
    const Button* from = FindButton(c.from);
    ASSERT_NE(from, nullptr);
    const Button* to = NeighbourButton(*from, c.direction);
    if (!c.to) {
      EXPECT_EQ(to, nullptr) << to->name;
    } else {
      ASSERT_NE(to, nullptr);
      EXPECT_EQ(to->name, c.to);
    }
  }
}

// Each group's buttons fill a grid of three columns and six rows: every step can be taken back,
// and every button is reached from the first by the arrows.
TEST(Accessibility, EveryStepInTheGridCanBeTakenBack) {
  const std::pair<Direction, Direction> opposite[] = {{Direction::Left, Direction::Right},
                                                      {Direction::Right, Direction::Left},
                                                      {Direction::Up, Direction::Down},
                                                      {Direction::Down, Direction::Up}};
  for (const Button& button : Buttons()) {
    SCOPED_TRACE(std::string(button.name));
    int neighbours = 0;
    for (const auto& [there, back] : opposite) {
      const Button* next = NeighbourButton(button, there);
      if (!next) continue;
      ++neighbours;
      EXPECT_EQ(next->group, button.group);
      EXPECT_EQ(NeighbourButton(*next, back), &button);
    }
    EXPECT_GE(neighbours, 1);
  }
}

TEST(Accessibility, NamesAndDescriptions) {
  EXPECT_EQ(AreaAccessibleName(Area::Encode), "Upper area: text to encode");
  EXPECT_EQ(AreaAccessibleName(Area::Decode), "Lower area: text to decode");
  EXPECT_EQ(GroupButtonDescription(Group::Encode), "encodes the upper area into the lower");
  EXPECT_EQ(GroupButtonDescription(Group::Decode), "decodes the lower area into the upper");
  EXPECT_TRUE(GroupButtonDescription(Group::Window).empty());
}

TEST(Accessibility, WhatIsSaidWhenAnAreaIsWritten) {
  struct Case {
    Area area;
    std::string ansi;
    std::u16string said;
  };
  const std::string long250(250, 'x');
  const std::vector<Case> cases = {
      {Area::Decode, "TWFu", u"Lower area: TWFu"},
      {Area::Encode, "", u"Upper area: empty"},
      {Area::Encode, "a\r\nb\r\n\r\nc", u"Upper area: a b c"},
      // Code page text is said as its characters.
      {Area::Encode, "\xC7\xD1\xB1\xDB", u"Upper area: 한글"},
      {Area::Decode, long250, u"Lower area: " + std::u16string(200, u'x') + u"… (250 characters)"},
      {Area::Decode, std::string(200, 'y'), u"Lower area: " + std::u16string(200, u'y')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ansi.substr(0, 20));
    EXPECT_TRUE(WrittenAnnouncement(c.area, c.ansi) == c.said);
    // The window hands over the text it has converted already: the same words.
    EXPECT_TRUE(WrittenAnnouncement(c.area, std::u16string_view(AnsiToArea(c.ansi))) == c.said);
  }
}

TEST(Accessibility, ContrastRatios) {
  constexpr Rgb black{0, 0, 0}, white{255, 255, 255}, light{0xE3, 0xE3, 0xE3};
  EXPECT_DOUBLE_EQ(ContrastRatio(black, white), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(white, black), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(light, light), 1.0);
  // White captions on the light 3-D shade.
  EXPECT_NEAR(ContrastRatio(white, light), 1.28, 0.01);
  // The About box's green brand line on white.
  EXPECT_NEAR(ContrastRatio({0, 0x80, 0}, white), 5.14, 0.01);

  EXPECT_EQ(ReadableOn(light, {white, black}), black);
  EXPECT_EQ(ReadableOn(light, {{0, 0, 0x80}}), (Rgb{0, 0, 0x80}));
  EXPECT_EQ(ReadableOn({0x20, 0x20, 0x20}, {{0, 0x80, 0}}), white);
  EXPECT_EQ(ReadableOn(light, {}), black);
}

}  // namespace
}  // namespace morvane
