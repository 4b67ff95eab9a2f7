#include "qt/ByteFont.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "codepage/CodePage.h"
#include "fonts/ByteBoxes.h"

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

// What a character is to a font. Beside the boxes of IsByteBox, a character of the code page is
// Boxed when the font draws it without ink, which then puts the boxes on, and BoxedBeside when
// the font draws it without ink only once the boxes show (with shaping and full hinting, where a
// bitmap font may leave out a glyph that it draws without them).
enum Kind : unsigned char { Unseen, Looking, Plain, BoxedBeside, Boxed };

// The areas' font, and the same as the areas draw it once they show boxes.
struct Drawn {
  QFont plain, beside;
};

Drawn DrawnOf(const QFont& font) {
  QStringList families = font.families();
  if (families.isEmpty()) families.append(font.family());
  families.removeAll(ByteFontFamily());
  Drawn drawn{font, font};
  drawn.plain.setFamilies(families);
  drawn.beside.setFamilies(families);
  drawn.beside.setStyleStrategy(QFont::PreferDefault);
  drawn.beside.setHintingPreference(QFont::PreferFullHinting);
  return drawn;
}

// What each character of a font is, as far as it has been looked at.
struct Kinds {
  std::vector<unsigned char> of;
  // The characters beyond IsByteBox that get a box, in the order they were found.
  std::vector<fonts::ByteBox> found;
};

Kinds& KindsOf(const Drawn& drawn) {
  static std::map<QString, Kinds> kinds;
  Kinds& k = kinds[drawn.plain.key()];
  if (k.of.empty()) {
    k.of.assign(0x10000, Unseen);
    for (std::size_t c = 0; c < k.of.size(); ++c)
      if (IsByteBox(static_cast<char16_t>(c))) k.of[c] = Boxed;
  }
  return k;
}

// The code page bytes of c, one or two, or none when c is no character the code page decodes to
// (a line break is none either: the areas hold it as U+000A).
unsigned CodePageBytes(char16_t c) {
  const std::string bytes = AreaToAnsi(std::u16string_view(&c, 1));
  if (bytes.empty() || bytes.size() > 2 || AnsiToArea(bytes) != std::u16string(1, c)) return 0;
  if (bytes.size() == 1) return static_cast<unsigned char>(bytes[0]);
  return (static_cast<unsigned>(static_cast<unsigned char>(bytes[0])) << 8) |
         static_cast<unsigned char>(bytes[1]);
}

// The blanks of the code page, tab and the line break.
constexpr bool MeantBlank(char16_t c) {
  return c == u' ' || c == u'\u3000' || c == u'\t' || c == u'\n';
}

// True when the text layout draws c in font, with the fallbacks it takes, without any ink. The
// character is drawn, not its outline looked up: a bitmap font has none, and asking its engine for
// one can leave the engine drawing the glyph as nothing.
class InkProbe {
 public:
  bool DrawsNoInk(char16_t c, const QFont& font) {
    QTextLayout layout(QString(QChar(c)), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    bool glyphs = false;
    for (const QGlyphRun& run : layout.glyphRuns())
      glyphs = glyphs || !run.glyphIndexes().isEmpty();
    if (!glyphs) return true;
    // Room for what reaches beyond the character's cell on every side.
    const qreal margin = std::ceil(QFontMetricsF(font).height());
    const QSize size(static_cast<int>(std::ceil(line.naturalTextWidth() + 2 * margin)),
                     static_cast<int>(std::ceil(line.height() + 2 * margin)));
    if (picture_.width() < size.width() || picture_.height() < size.height())
      picture_ = QImage(size.expandedTo(picture_.size()), QImage::Format_RGB32);
    picture_.fill(Qt::white);
    {
      QPainter painter(&picture_);
      painter.setPen(Qt::black);
      layout.draw(&painter, QPointF(margin, margin));
    }
    for (int y = 0; y < size.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(picture_.constScanLine(y));
      for (int x = 0; x < size.width(); ++x)
        if ((row[x] & 0xFFFFFF) != 0xFFFFFF) return false;
    }
    return true;
  }

 private:
  QImage picture_;
};

// Looks at c in drawn, whose kinds are k.
Kind Look(char16_t c, const Drawn& drawn, Kinds& k, InkProbe& probe) {
  unsigned char& kind = k.of[c];
  if (kind != Unseen && kind != Looking) return static_cast<Kind>(kind);
  const unsigned bytes = MeantBlank(c) ? 0 : CodePageBytes(c);
  kind = Plain;
  if (bytes != 0 && probe.DrawsNoInk(c, drawn.plain))
    kind = Boxed;
  else if (bytes != 0 && probe.DrawsNoInk(c, drawn.beside))
    kind = BoxedBeside;
  if (kind != Plain) k.found.push_back({c, bytes});
  return static_cast<Kind>(kind);
}

// The byte-box font as registered: for which areas' font, and with how many of its found boxes.
struct Registered {
  bool tried = false;
  int id = -1;
  QString key;
  QFont areas;
  Drawn drawn;
  std::size_t found = 0;
};
Registered registered;

// Registers the byte-box font for the areas' font with every box found for it so far, in
// place of the one registered before.
bool Register(const Kinds& k) {
  QByteArray font;
  if (k.found.empty()) {
    const std::string_view data = ByteFontData();
    font = QByteArray(data.data(), static_cast<qsizetype>(data.size()));
  } else {
    std::vector<fonts::ByteBox> boxes = fonts::FixedByteBoxes();
    boxes.insert(boxes.end(), k.found.begin(), k.found.end());
    const std::string made = fonts::ByteBoxFont(boxes);
    font = QByteArray(made.data(), static_cast<qsizetype>(made.size()));
  }
  const QFont& text = registered.areas;
  const qreal pixels = text.pixelSize() > 0 ? text.pixelSize() : QFontInfo(text).pixelSize();
  font = FittedTo(font, QFontMetricsF(text), pixels);
  registered.found = k.found.size();
  // The new font first: where it cannot be had, the one before stays.
  const int id = QFontDatabase::addApplicationFontFromData(font);
  if (id < 0) return false;
  if (registered.id >= 0) QFontDatabase::removeApplicationFont(registered.id);
  registered.id = id;
  return true;
}

}  // namespace

QString ByteFontFamily() {
  return QString::fromLatin1(fonts::ByteFontFamilyName);
}

bool ContainsByteBoxes(std::u16string_view text) {
  if (!registered.tried)
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return IsByteBox(c); });
  Kinds& k = KindsOf(registered.drawn);
  bool any = false;
  std::vector<char16_t> unseen;
  for (const char16_t c : text) {
    unsigned char& kind = k.of[c];
    if (kind == Boxed) {
      any = true;
    } else if (kind == Unseen) {
      kind = Looking;
      unseen.push_back(c);
    }
  }
  InkProbe probe;
  for (const char16_t c : unseen) any = Look(c, registered.drawn, k, probe) == Boxed || any;
  if (k.found.size() != registered.found) Register(k);
  return any;
}

bool ContainsByteBoxes(const QString& text) {
  return ContainsByteBoxes(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                               static_cast<std::size_t>(text.size())));
}

bool LoadByteFont(const QFont& text) {
  const Drawn drawn = DrawnOf(text);
  if (registered.tried && registered.key == drawn.plain.key()) return registered.id >= 0;
  registered.tried = true;
  registered.key = drawn.plain.key();
  registered.areas = text;
  registered.drawn = drawn;
  return Register(KindsOf(drawn));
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
