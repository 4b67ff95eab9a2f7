/*
 * Finishes an exception's message while it is still ANSI bytes, then converts it.
 */
#include "commands/Basics.h"

#include "codepage/CodePage.h"

namespace morvane {

std::string ErrorText(std::string_view message) {
  std::string text(message);
  // Compared unsigned, so a last byte of 0x80 or more also gets the full stop.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
    text += '.';
  return AnsiToUtf8(text);
}

}  // namespace morvane
