// The words every part of the command layer speaks: the groups and areas of the window, the
// outcome of a command, the keys it runs under, and the texts of its messages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace morvane {

// grbEncode (upper group), grbDecode (lower group), or the window's own four buttons.
enum class Group { Encode, Decode, Window };
// mmEncode is the upper area, mmDecode the lower one.
enum class Area { None, Encode, Decode };

struct Outcome {
  enum class Kind { Nothing, Write, Message, Error };
  Kind kind = Kind::Nothing;
  Area target = Area::None;  // the area written, for Write
  // Write: the new text of the target area, in ANSI (code page 949) bytes.
  // Message and Error: the text of the box, in UTF-8.
  std::string text;
};

class AdapterPlatform;  // hostinfo/MacIP.h

// The keys a command runs under, the base of the character-code commands, and where the
// adapter address comes from.
struct Settings {
  std::array<std::uint8_t, 5> rc4Key{};
  std::uint16_t xorKey = 0;
  std::uint8_t codesBase = 64;          // 8, 16, 32 or 64
  AdapterPlatform* adapters = nullptr;  // null: the system's adapters
};

inline constexpr std::string_view InputMissingMessage = "유효한 입력값을 입력해주세요";
inline constexpr std::string_view NotReadyMessage = "준비중입니다.";

// The error box's text for an exception message: "." added when the last byte sorts after ".",
// then converted from ANSI to UTF-8.
std::string ErrorText(std::string_view message);

inline Outcome WriteOutcome(Area target, std::string text) {
  return Outcome{Outcome::Kind::Write, target, std::move(text)};
}
inline Outcome MessageOutcome(std::string_view text) {
  return Outcome{Outcome::Kind::Message, Area::None, std::string(text)};
}
// The error box of an exception message (ErrorText).
inline Outcome ErrorOutcome(std::string_view message) {
  return Outcome{Outcome::Kind::Error, Area::None, ErrorText(message)};
}

}  // namespace morvane
