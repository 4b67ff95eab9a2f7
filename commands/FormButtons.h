// The main window's buttons as both windows name them: one list of the controls' names, in the
// order of Buttons(), from which each window's TForm1 gets its button fields, its click
// handlers and the table that ties the two to the button of the command layer.
//
// Adding a button touches Buttons() and this list; a list out of step with the table does not
// compile (Commands.cpp checks every name against its row).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "commands/Commands.h"

// Every button of Buttons(), in the table's order: PRESSED(name) for a button whose click
// handler is nameClick, INERT(name) for a button without a handler.
#define MORVANE_FORM_BUTTONS(PRESSED, INERT) \
  PRESSED(btnEnBase8)                        \
  PRESSED(btnEnBase16)                       \
  PRESSED(btnEnBase32)                       \
  PRESSED(btnEnBase64)                       \
  PRESSED(btnEnUUEncode)                     \
  PRESSED(btnEnBinary)                       \
  PRESSED(btnEnOctal)                        \
  PRESSED(btnEnHexa)                         \
  PRESSED(btnEnCRC32)                        \
  PRESSED(btnEnURL)                          \
  PRESSED(btnEnRC4)                          \
  PRESSED(btnEnMD5)                          \
  PRESSED(btnEnUTF8)                         \
  PRESSED(btnEnSeed128)                      \
  PRESSED(btnEnNotHex)                       \
  PRESSED(btnEnXX)                           \
  PRESSED(btnEnMIMEB64)                      \
  PRESSED(btnEnXORKeyHex)                    \
  PRESSED(btnDeBase8)                        \
  PRESSED(btnDeBase16)                       \
  PRESSED(btnDeBase32)                       \
  PRESSED(btnDeBase64)                       \
  INERT(btnDeReserved)                       \
  PRESSED(btnDeBinary)                       \
  PRESSED(btnDeOctal)                        \
  PRESSED(btnDeHexa)                         \
  PRESSED(btnDeXORKeyHex)                    \
  PRESSED(btnDeURL)                          \
  PRESSED(btnDeRC4)                          \
  PRESSED(btnDe)                             \
  PRESSED(btnDeUTF8)                         \
  PRESSED(btnDeSeed128)                      \
  PRESSED(btnDeUUDecode)                     \
  PRESSED(btnDeXXDecode)                     \
  PRESSED(btnDeMIMEDecode)                   \
  PRESSED(btnDeNotHex)                       \
  PRESSED(BitBtn15)                          \
  PRESSED(BitBtn16)                          \
  PRESSED(BitBtn17)                          \
  PRESSED(BitBtn18)

#define MORVANE_FORM_NOTHING_(name)
#define MORVANE_FORM_FIELD_(name) Control name{};
#define MORVANE_FORM_CLICK_DECLARATION_(name) void name##Click();
#define MORVANE_FORM_CLICK_DEFINITION_(name)                              \
  void MORVANE_FORM_CLASS_::name##Click() {                               \
    Press(::morvane::form::ButtonAt(::morvane::form::ButtonIndex::name)); \
  }

// Inside the form's class: a field for every button's control, of type Control (a name the
// class defines), empty (null) until the window builds the control.
#define MORVANE_FORM_BUTTON_FIELDS() MORVANE_FORM_BUTTONS(MORVANE_FORM_FIELD_, MORVANE_FORM_FIELD_)
// Inside the form's class: the click handlers, void nameClick().
#define MORVANE_FORM_CLICK_HANDLERS() \
  MORVANE_FORM_BUTTONS(MORVANE_FORM_CLICK_DECLARATION_, MORVANE_FORM_NOTHING_)
// In the form's source, with MORVANE_FORM_CLASS_ defined as the class: every click handler
// presses its own button of the table through the form's Press(const Button&).
#define MORVANE_FORM_DEFINE_CLICK_HANDLERS() \
  MORVANE_FORM_BUTTONS(MORVANE_FORM_CLICK_DEFINITION_, MORVANE_FORM_NOTHING_)

namespace morvane::form {

#define MORVANE_FORM_INDEX_(name) name,
// A button's place in Buttons(), by its control's name.
enum class ButtonIndex : std::size_t {
  MORVANE_FORM_BUTTONS(MORVANE_FORM_INDEX_, MORVANE_FORM_INDEX_) Count
};
#undef MORVANE_FORM_INDEX_

inline constexpr std::size_t ButtonCount = static_cast<std::size_t>(ButtonIndex::Count);

#define MORVANE_FORM_NAME_(name) std::string_view(#name),
// The controls' names, in the table's order.
inline constexpr std::array<std::string_view, ButtonCount> ButtonNames = {
    {MORVANE_FORM_BUTTONS(MORVANE_FORM_NAME_, MORVANE_FORM_NAME_)}};
#undef MORVANE_FORM_NAME_

// The button of the table at a place of the list.
inline const Button& ButtonAt(ButtonIndex index) {
  return Buttons()[static_cast<std::size_t>(index)];
}

// The place of a button of Buttons() in the list (and the table).
inline std::size_t IndexOf(const Button& button) {
  return static_cast<std::size_t>(&button - Buttons().data());
}

// What a form holds of one button: the field of its control and its click handler (null for
// an inert button).
template <class Form, class Control>
struct Part {
  Control Form::*field;
  void (Form::*click)();
};

// Every button's part of the form, in the table's order.
template <class Form, class Control>
constexpr std::array<Part<Form, Control>, ButtonCount> Parts() {
#define MORVANE_FORM_PRESSED_PART_(name) Part<Form, Control>{&Form::name, &Form::name##Click},
#define MORVANE_FORM_INERT_PART_(name) Part<Form, Control>{&Form::name, nullptr},
  return {{MORVANE_FORM_BUTTONS(MORVANE_FORM_PRESSED_PART_, MORVANE_FORM_INERT_PART_)}};
#undef MORVANE_FORM_PRESSED_PART_
#undef MORVANE_FORM_INERT_PART_
}

}  // namespace morvane::form
