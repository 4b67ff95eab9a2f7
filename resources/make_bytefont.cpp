// Writes the byte-box font of the characters that always get a box (fonts/ByteBoxes.h): the
// control characters, the placeholders of bytes the code page has no character for, and the code
// page's characters that the window's fonts draw as nothing, its user-defined characters and the
// Hangul filler.
//
//   morvane_make_bytefont FONT.ttf SOURCE.cpp
//
// FONT.ttf is the font itself; SOURCE.cpp holds the same bytes as morvane::ByteFontData() for the
// window to load at start-up. The output depends on nothing but the sources, so every build
// writes the same bytes.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "fonts/ByteBoxes.h"

namespace {

bool WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  out.close();
  return static_cast<bool>(out);
}

std::string AsSource(const std::string& font) {
  std::string s =
      "// Written by morvane_make_bytefont; do not edit.\n"
      "#include <cstddef>\n#include <string_view>\n\n"
      "namespace morvane {\nnamespace {\nconst unsigned char Data[] = {";
  char number[8];
  for (std::size_t i = 0; i < font.size(); ++i) {
    if (i % 16 == 0) s += "\n   ";
    std::snprintf(number, sizeof number, " %u,", static_cast<unsigned char>(font[i]));
    s += number;
  }
  s += "\n};\n}  // namespace\n\n"
       "std::string_view ByteFontData() {\n"
       "  return {reinterpret_cast<const char*>(Data), sizeof Data};\n}\n\n"
       "}  // namespace morvane\n";
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: morvane_make_bytefont FONT.ttf SOURCE.cpp\n";
    return 64;
  }
  const std::string font = morvane::fonts::ByteBoxFont(morvane::fonts::FixedByteBoxes());
  if (!WriteFile(argv[1], font) || !WriteFile(argv[2], AsSource(font))) {
    std::cerr << "morvane_make_bytefont: cannot write the output\n";
    return 74;
  }
  return 0;
}
