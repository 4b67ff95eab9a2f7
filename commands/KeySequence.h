// The About box's hidden key sequence: where one key typed with exactly Ctrl and Alt held
// leaves it. Both windows' About boxes follow this one rule.
#pragma once

#include <cstddef>
#include <string_view>

namespace morvane {

// The letters of the sequence, in order.
inline constexpr std::string_view DeveloperKeys = "FERNW";
// What the box shows once the sequence is complete (UTF-8).
inline constexpr std::string_view DeveloperMessage = "개발자 : 나무별";

// Takes one key at the 1-based position index of sequence: the expected key moves the
// position on, or completes the sequence (true, and the position starts over); any other key
// starts it over without counting as its first key.
inline bool AdvanceKeySequence(int& index, std::string_view sequence, unsigned key) {
  const auto length = static_cast<int>(sequence.size());
  if (key != static_cast<unsigned char>(sequence[static_cast<std::size_t>(index - 1)])) {
    index = 1;
    return false;
  }
  if (index < length) {
    ++index;
    return false;
  }
  index = 1;
  return true;
}

}  // namespace morvane
