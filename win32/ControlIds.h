// The identifiers of the windows' child controls, by which the window finds the button a click
// came from and its tests find the controls they drive.
#pragma once

#include <cstddef>
#include <string_view>

#include "commands/Commands.h"

namespace morvane::controls {

// Main window.
inline constexpr int GroupEncode = 10;
inline constexpr int GroupDecode = 11;
inline constexpr int AreaEncode = 12;
inline constexpr int AreaDecode = 13;
// The hidden labels that name the areas to a screen reader, each right before its area, and
// the hidden object that says what a press wrote.
inline constexpr int LabelEncode = 14;
inline constexpr int LabelDecode = 15;
inline constexpr int Announcement = 16;
inline constexpr int FirstButton = 100;

// About box.
inline constexpr int Label2 = 20;
inline constexpr int Image1 = 21;
inline constexpr int Label1 = 22;

// A button's identifier: FirstButton plus its place in Buttons().
inline int ButtonIdAt(std::size_t index) {
  return FirstButton + static_cast<int>(index);
}

// The identifier of the button of that name; 0 for a name of no button.
inline int ButtonId(std::string_view name) {
  int id = FirstButton;
  for (const Button& button : Buttons()) {
    if (button.name == name) return id;
    ++id;
  }
  return 0;
}

// The button of an identifier, or null.
inline const Button* ButtonOfId(int id) {
  const auto buttons = Buttons();
  if (id < FirstButton || id >= FirstButton + static_cast<int>(buttons.size())) return nullptr;
  return &buttons[static_cast<std::size_t>(id - FirstButton)];
}

}  // namespace morvane::controls
