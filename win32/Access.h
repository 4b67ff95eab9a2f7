// What the Windows window and its About box do for screen readers, keyboard users and colour
// schemes: the colours of their texts and backgrounds, the focus frame of the text areas, the
// arrow keys between the buttons, and the words said when a press writes an area.
#pragma once

#include <windows.h>

#include <string>

namespace morvane {

// Whether the user runs a high-contrast scheme.
bool HighContrast();

// A background and the colours drawn on it.
struct Colours {
  COLORREF background;
  COLORREF text;
  COLORREF brand;  // the About box's brand line
  COLORREF link;   // the About box's address
  // The system's window colours stand in for the usual ones: a visual style's own caption
  // colours would not be read on them.
  bool windowPair;
};
// The main window: the light 3-D shade with the button text, which belongs to it; in a
// high-contrast scheme, or where that text cannot be read on the shade, the system's window
// colours.
Colours WindowColours();
// The About box: white with the window text, the brand line in green and the address in the
// system's link colour where each can be read there; in a high-contrast scheme, or where the
// window text cannot be read on white, the system's window colours, on which the brand line and
// the address take the window text where their own colours cannot be read.
Colours AboutBoxColours();

// A solid brush of the colour, kept until the next call with another colour for the same slot.
class SolidBrush {
 public:
  SolidBrush() = default;
  ~SolidBrush();
  SolidBrush(const SolidBrush&) = delete;
  SolidBrush& operator=(const SolidBrush&) = delete;
  HBRUSH Of(COLORREF colour);

 private:
  HBRUSH brush_ = nullptr;
  COLORREF colour_ = 0;
};

// Has the group box draw its caption itself, in the colours its parent gives it for a static
// control, when plain is true (not every system's group box draws its caption in them).
void DrawCaptionPlainly(HWND group, bool plain);

// Draws the frame that shows a text area has the focus over its edge, in the highlight colour.
void DrawFocusFrame(HWND area);

// The arrow keys' direction, or -1 for any other key; a Direction of commands/Accessibility.h.
int ArrowDirection(WPARAM key);
// The button that the arrow moves the focus to from the button with identifier id, or null.
HWND NeighbourOf(HWND window, int id, int direction);

// Says words to a screen reader without moving the focus: a hidden alert object whose name they
// are (raised as an alert to every reader that listens to the system's accessibility events),
// and a notification of the user interface automation where the system offers it.
class Announcer {
 public:
  // The hidden object becomes a child of window with the given identifier.
  void Create(HWND window, int id);
  // Says the words about control, the area that was written.
  void Announce(HWND control, const std::u16string& words);

 private:
  HWND label_ = nullptr;
};

}  // namespace morvane
