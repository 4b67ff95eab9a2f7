#include "qt/ByteFont.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace morvane {

namespace {

// ---- Reading and writing the font's tables ----------------------------------------------------

unsigned ReadU16(const QByteArray& d, qsizetype at) {
  if (at < 0 || at + 2 > d.size()) return 0;
  return (static_cast<unsigned char>(d[at]) << 8) | static_cast<unsigned char>(d[at + 1]);
}
std::uint32_t ReadU32(const QByteArray& d, qsizetype at) {
  return (static_cast<std::uint32_t>(ReadU16(d, at)) << 16) | ReadU16(d, at + 2);
}
void WriteU16(QByteArray& d, qsizetype at, unsigned v) {
  d[at] = static_cast<char>((v >> 8) & 0xFF);
  d[at + 1] = static_cast<char>(v & 0xFF);
}
void WriteU32(QByteArray& d, qsizetype at, std::uint32_t v) {
  WriteU16(d, at, v >> 16);
  WriteU16(d, at + 2, v & 0xFFFF);
}

struct Table {
  qsizetype offset = -1, length = 0, record = -1;
};

Table FindTable(const QByteArray& font, const char* tag) {
  const unsigned count = ReadU16(font, 4);
  for (unsigned i = 0; i < count; ++i) {
    const qsizetype record = 12 + 16 * static_cast<qsizetype>(i);
    if (record + 16 > font.size()) break;
    if (font.mid(record, 4) == QByteArray(tag, 4)) {
      const auto offset = static_cast<qsizetype>(ReadU32(font, record + 8));
      const auto length = static_cast<qsizetype>(ReadU32(font, record + 12));
      if (offset + length > font.size()) break;
      return {offset, length, record};
    }
  }
  return {};
}

std::uint32_t Checksum(const QByteArray& d, qsizetype offset, qsizetype length) {
  std::uint32_t sum = 0;
  for (qsizetype i = 0; i < length; i += 4) {
    std::uint32_t word = 0;
    for (qsizetype k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < length ? static_cast<unsigned char>(d[offset + i + k]) : 0u);
    sum += word;
  }
  return sum;
}

// Gives the byte-box font the line of another font as the window draws it (ascent, descent and
// leading in pixels at pixelSize), in the byte-box font's own units, and brings the checksums up
// to date. Taken from the drawn font rather than from its tables, since a font with bitmaps for
// small sizes has the bitmaps' line there.
QByteArray FittedTo(QByteArray font, const QFontMetricsF& text, qreal pixelSize) {
  const Table head = FindTable(font, "head");
  const Table hhea = FindTable(font, "hhea");
  const Table os2 = FindTable(font, "OS/2");
  if (head.length < 54 || hhea.length < 36 || os2.length < 78 || pixelSize <= 0) return font;
  const qreal unitsPerPixel = ReadU16(font, head.offset + 18) / pixelSize;
  const auto units = [unitsPerPixel](qreal pixels) {
    return static_cast<unsigned>(std::lround(pixels * unitsPerPixel)) & 0xFFFF;
  };
  const unsigned ascent = units(text.ascent());
  const unsigned descent = units(text.descent());
  const unsigned negativeDescent = units(-text.descent());
  const unsigned leading = units(text.leading());
  WriteU16(font, hhea.offset + 4, ascent);
  WriteU16(font, hhea.offset + 6, negativeDescent);
  WriteU16(font, hhea.offset + 8, leading);
  WriteU16(font, os2.offset + 68, ascent);
  WriteU16(font, os2.offset + 70, negativeDescent);
  WriteU16(font, os2.offset + 72, leading);
  WriteU16(font, os2.offset + 74, ascent);
  WriteU16(font, os2.offset + 76, descent);
  for (const Table& t : {hhea, os2})
    WriteU32(font, t.record + 4, Checksum(font, t.offset, t.length));
  WriteU32(font, head.offset + 8, 0);
  WriteU32(font, head.record + 4, Checksum(font, head.offset, head.length));
  WriteU32(font, head.offset + 8, 0xB1B0AFBAu - Checksum(font, 0, font.size()));
  return font;
}

}  // namespace

QString ByteFontFamily() {
  return QStringLiteral("Morvane Bytes");
}

bool ContainsByteBoxes(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return IsByteBox(c); });
}

bool ContainsByteBoxes(const QString& text) {
  return ContainsByteBoxes(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                               static_cast<std::size_t>(text.size())));
}

bool LoadByteFont(const QFont& text) {
  static const bool loaded = [&text] {
    const std::string_view data = ByteFontData();
    QByteArray font(data.data(), static_cast<qsizetype>(data.size()));
    const qreal pixels = text.pixelSize() > 0 ? text.pixelSize() : QFontInfo(text).pixelSize();
    font = FittedTo(font, QFontMetricsF(text), pixels);
    return QFontDatabase::addApplicationFontFromData(font) >= 0;
  }();
  return loaded;
}

QFont WithByteBoxes(const QFont& text) {
  QFont font = text;
  QStringList families = text.families();
  if (families.isEmpty()) families.append(text.family());
  families.prepend(ByteFontFamily());
  font.setFamilies(families);
  return font;
}

}  // namespace morvane
