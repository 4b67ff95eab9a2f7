// Writes the code page's lookup tables (CodePageTables.h) as a C++ source file, asking the
// platform's conversion (CodePagePlatform.h) once for every byte, byte pair and UTF-16 unit.
//
//   codepage_tablegen OUTPUT
//
// The file appears under its name only once it is whole.
#include <cstdio>
#include <string>

#include "codepage/CodePagePlatform.h"

namespace {

constexpr unsigned kPerLine = 16;

struct Tables {
  int single[256];
  unsigned pair[65536];
  unsigned ansi[65536];
};

// The same tables as CodePage.cpp built from the same calls before they were written out.
void Build(Tables& t) {
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    char16_t c;
    t.single[b] = morvane::platform::DecodeAnsiChar(&byte, 1, c) ? c : -1;
    for (unsigned trail = 0; trail < 256; ++trail) {
      t.pair[b << 8 | trail] = 0;
      if (t.single[b] >= 0) continue;
      const unsigned char bytes[2] = {byte, static_cast<unsigned char>(trail)};
      if (morvane::platform::DecodeAnsiChar(bytes, 2, c)) t.pair[b << 8 | trail] = c;
    }
  }
  for (unsigned u = 0; u < 65536; ++u) {
    t.ansi[u] = 0xFFFF;
    if (u >= 0xD800 && u < 0xE000) continue;
    unsigned char bytes[2];
    const std::size_t n = morvane::platform::EncodeAnsiChar(static_cast<char16_t>(u), bytes);
    if (n == 1) t.ansi[u] = bytes[0];
    if (n == 2) t.ansi[u] = static_cast<unsigned>(bytes[0] << 8 | bytes[1]);
  }
}

bool WriteArray(std::FILE* f, const char* declaration, const unsigned* values, unsigned n) {
  std::fprintf(f, "\n%s = {\n", declaration);
  for (unsigned i = 0; i < n; ++i)
    std::fprintf(f, "%s0x%04X,%s", i % kPerLine == 0 ? "    " : " ", values[i],
                 i % kPerLine == kPerLine - 1 ? "\n" : "");
  return std::fprintf(f, "};\n") > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: codepage_tablegen OUTPUT\n");
    return 64;
  }
  static Tables t;
  Build(t);
  const std::string path = argv[1], part = path + ".part";
  std::FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) {
    std::perror(part.c_str());
    return 1;
  }
  std::fprintf(f,
               "// Written by codepage_tablegen from the platform's conversion; not to be "
               "edited.\n#include \"codepage/CodePageTables.h\"\n\nnamespace morvane::detail {\n");
  std::fprintf(f, "\nconst std::int32_t kAnsiSingle[256] = {\n");
  for (unsigned b = 0; b < 256; ++b)
    std::fprintf(f, "%s%d,%s", b % kPerLine == 0 ? "    " : " ", t.single[b],
                 b % kPerLine == kPerLine - 1 ? "\n" : "");
  std::fprintf(f, "};\n");
  bool ok = WriteArray(f, "const char16_t kAnsiPair[65536]", t.pair, 65536) &&
            WriteArray(f, "const std::uint16_t kAnsiOf[65536]", t.ansi, 65536) &&
            std::fprintf(f, "\n}  // namespace morvane::detail\n") > 0;
  ok = std::fclose(f) == 0 && ok;
#ifdef _WIN32
  if (ok) std::remove(path.c_str());  // rename does not replace a file there
#endif
  if (!ok || std::rename(part.c_str(), path.c_str()) != 0) {
    std::perror(path.c_str());
    std::remove(part.c_str());
    return 1;
  }
  return 0;
}
