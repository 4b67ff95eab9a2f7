/*
 * Builds the spoken texts for areas and groups, finds a button's neighbour by its grid position,
 * and picks text colours by contrast. An announcement given in ANSI is first converted with
 * AnsiToArea, then worded by the UTF-16 overload. ReadableOn relies on ContrastRatio, which weighs
 * the linearised channels of each colour. Nothing here keeps state between calls.
 */
#include "commands/Accessibility.h"

#include <algorithm>
#include <cmath>

#include "codepage/CodePage.h"

namespace morvane {

std::string_view AreaAccessibleName(Area area) {
  switch (area) {
    case Area::Encode:
      return "Upper area: text to encode";
    case Area::Decode:
      return "Lower area: text to decode";
    case Area::None:
      break;
  }
  return {};
}

std::string_view GroupButtonDescription(Group group) {
  switch (group) {
    case Group::Encode:
      return "encodes the upper area into the lower";
    case Group::Decode:
      return "decodes the lower area into the upper";
    case Group::Window:
      break;
  }
  return {};
}

std::u16string WrittenAnnouncement(Area area, std::string_view ansi) {
  return WrittenAnnouncement(area, std::u16string_view(AnsiToArea(ansi)));
}

std::u16string WrittenAnnouncement(Area area, std::u16string_view text) {
  std::u16string said = area == Area::Encode ? u"Upper area: " : u"Lower area: ";
  if (text.empty()) return said + u"empty";
  const std::size_t shown = std::min(text.size(), MaxAnnouncedCharacters);
  for (std::size_t i = 0; i < shown; ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      // A run of breaks gives one space, so "a\r\nb" is said as "a b"; breaks at the start add
      // none, because the prefix already ends in a space.
      if (said.back() != u' ') said += u' ';
    } else {
      said += c;
    }
  }
  if (shown < text.size()) {
    // Counts UTF-16 units of the whole text, line breaks included, not what was said.
    const std::string count = std::to_string(text.size());
    said += u"… (";
    said.append(count.begin(), count.end());
    said += u" characters)";
  }
  return said;
}

const Button* NeighbourButton(const Button& from, Direction direction) {
  const Button* best = nullptr;
  int bestDistance = 0;
  for (const Button& other : Buttons()) {
    if (&other == &from || other.group != from.group) continue;
    int distance = 0;
    switch (direction) {
      case Direction::Left:
        distance = other.top == from.top ? from.left - other.left : 0;
        break;
      case Direction::Right:
        distance = other.top == from.top ? other.left - from.left : 0;
        break;
      case Direction::Up:
        distance = other.left == from.left ? from.top - other.top : 0;
        break;
      case Direction::Down:
        distance = other.left == from.left ? other.top - from.top : 0;
        break;
    }
    // Zero means another row or column, negative the opposite side; both are passed over. On equal
    // distances the earlier button in Buttons() stays.
    if (distance > 0 && (!best || distance < bestDistance)) {
      best = &other;
      bestDistance = distance;
    }
  }
  return best;
}

namespace {

double Linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(Rgb colour) {
  return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) + 0.0722 * Linear(colour.blue);
}

}  // namespace

double ContrastRatio(Rgb a, Rgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  // The order of the colours does not matter: black and white give 1.05 / 0.05 = 21, equal colours
  // 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb ReadableOn(Rgb background, std::initializer_list<Rgb> candidates) {
  for (const Rgb candidate : candidates)
    if (ContrastRatio(candidate, background) >= MinimumTextContrast) return candidate;
  // This fallback still meets the minimum: at the worst background luminance, about 0.18, black
  // and white both reach about 4.58.
  constexpr Rgb black{0, 0, 0}, white{255, 255, 255};
  return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

}  // namespace morvane
