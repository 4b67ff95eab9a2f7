// The fonts that the window and the tests write for themselves, read back by the toolkit: every
// character maps to its own glyph with its advance, also where the map has too many runs for
// the 16-bit table or a character lies beyond the Basic Multilingual Plane.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <vector>

#include "fonts/TrueType.h"

namespace morvane {
namespace {

QRawFont Read(const fonts::Face& face, qreal pixels) {
  const std::string data = fonts::WriteTrueType(face);
  return QRawFont(QByteArray(data.data(), static_cast<qsizetype>(data.size())), pixels);
}

TEST(TrueTypeTest, EveryCharacterHasItsGlyph) {
  struct Case {
    const char* name;
    std::vector<char32_t> chars;
  };
  std::vector<char32_t> scattered;  // 9,000 runs of one character
  for (char32_t c = 0x4E00; scattered.size() < 9000; c += 2) scattered.push_back(c);
  const std::vector<Case> cases = {
      {"one run", {U'A', U'B', U'C'}},
      {"more runs than the 16-bit map holds", scattered},
      {"beyond the Basic Multilingual Plane", {U'A', U'\U0001F600', U'\U0010FFFD'}},
      {"glyphs out of code point order", {U'z', U'a', U'\uAC00', U'm'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fonts::Face face;
    face.family = "Morvane Test Map";
    face.unitsPerEm = 1000;
    for (std::size_t i = 0; i < c.chars.size(); ++i) {
      // Widths that tell the glyphs apart, and an outline on every other one.
      const int advance = 100 + static_cast<int>(i % 700);
      std::vector<fonts::Contour> contours;
      if (i % 2 == 0) contours.push_back(fonts::Filled(10, 0, advance - 10, 500));
      face.glyphs.push_back({c.chars[i], advance, contours});
    }
    const QRawFont font = Read(face, 1000);
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(font.familyName(), QStringLiteral("Morvane Test Map"));
    for (std::size_t i = 0; i < c.chars.size(); ++i) {
      const char32_t ch = c.chars[i];
      ASSERT_TRUE(font.supportsCharacter(static_cast<uint>(ch))) << std::hex << unsigned(ch);
      const QString text = QString::fromUcs4(&ch, 1);
      const QList<quint32> glyphs = font.glyphIndexesForString(text);
      ASSERT_EQ(glyphs.size(), 1);
      EXPECT_EQ(glyphs[0], i + 1);
      const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
      EXPECT_NEAR(advances.value(0).x(), 100 + static_cast<int>(i % 700), 0.5);
    }
    // Characters between the ones it has are not in the font.
    if (c.chars == scattered) {
      EXPECT_FALSE(font.supportsCharacter(0x4E01u));
      EXPECT_FALSE(font.supportsCharacter(0x4E00u + 2 * 9000));
    }
  }
}

}  // namespace
}  // namespace morvane
