// What both windows tell a screen reader and how they move between the buttons from the
// keyboard: the areas' names, the groups' descriptions, the words said when a press writes an
// area, the buttons' neighbours in their grid, and the contrast of a text colour on its
// background.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "commands/Commands.h"

namespace morvane {

// "Upper area: text to encode", "Lower area: text to decode" (UTF-8); empty for Area::None.
std::string_view AreaAccessibleName(Area area);
// What every button of a group does, said after its caption: "encodes the upper area into the
// lower", "decodes the lower area into the upper"; empty for the window's own buttons.
std::string_view GroupButtonDescription(Group group);

// The words a screen reader says when a press has written ansi into area: the area and what it
// holds now, its first MaxAnnouncedCharacters characters and, for a longer text, how many it
// holds in all ("Lower area: TWFu"; "Upper area: empty"). Line breaks are said as spaces.
inline constexpr std::size_t MaxAnnouncedCharacters = 200;
std::u16string WrittenAnnouncement(Area area, std::string_view ansi);
// The same for the area's text already converted, shown as AnsiToArea gives it.
std::u16string WrittenAnnouncement(Area area, std::u16string_view shown);

// The arrow keys move between the buttons of a group as they stand in its grid.
enum class Direction { Left, Right, Up, Down };
// The nearest button of the same group in that direction, in the same row (left, right) or the
// same column (up, down); null at the edge of the grid.
const Button* NeighbourButton(const Button& from, Direction direction);

// An sRGB colour, 8 bits a channel.
struct Rgb {
  std::uint8_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};
// The contrast ratio of two colours, 1 to 21, from their relative luminances.
double ContrastRatio(Rgb a, Rgb b);
// The least contrast a text must have on its background to be read easily.
inline constexpr double MinimumTextContrast = 4.5;
// The first of the candidates that has at least MinimumTextContrast on background; else
// black or white, whichever has the more.
Rgb ReadableOn(Rgb background, std::initializer_list<Rgb> candidates);

}  // namespace morvane
