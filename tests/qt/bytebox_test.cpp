// The areas draw every character that would otherwise show as nothing as a visible box, and
// still hold and read back exactly the same bytes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <functional>
#include <string>
#include <vector>

#include "codepage/CodePage.h"
#include "fonts/ByteBoxes.h"
#include "qt/ByteFont.h"
#include "qt/Main.h"
#include "tests/qt/Recorders.h"
#include "tests/support/TestFonts.h"

namespace morvane {
namespace {

// Every character the boxes are for, by the rule written out once more.
std::vector<char16_t> BoxedCharacters() {
  std::vector<char16_t> chars;
  for (char16_t c = 0x01; c < 0x20; ++c)
    if (c != u'\t' && c != u'\n' && c != u'\r') chars.push_back(c);
  for (char16_t c = 0x7F; c <= 0x9F; ++c) chars.push_back(c);
  // The Hangul filler and the user-defined characters, which the window's fonts leave blank.
  chars.push_back(0x3164);
  for (char16_t c = 0xE000; c <= 0xE0BB; ++c) chars.push_back(c);
  for (char16_t c = AreaPlaceholderBase + 0x80; c <= AreaPlaceholderBase + 0xFF; ++c)
    chars.push_back(c);
  return chars;
}

// Where character i of the area's first line is drawn, in viewport pixels, after scrolling it
// into view.
QRect CharRect(TextArea* area, int i) {
  QTextCursor cursor(area->document());
  QApplication::processEvents();
  for (int at : {i + 1, i}) {
    cursor.setPosition(at);
    area->setTextCursor(cursor);
    area->ensureCursorVisible();
  }
  QApplication::processEvents();
  const QRect left = area->cursorRect(cursor);
  cursor.setPosition(i + 1);
  const QRect right = area->cursorRect(cursor);
  return QRect(left.left(), left.top(), right.left() - left.left(), left.height());
}

// The dark pixels that the area shows inside rect.
int InkIn(TextArea* area, const QRect& rect) {
  const QImage image = area->viewport()->grab().toImage();
  int ink = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left() + 1; x < rect.right(); ++x)
      if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 128) ++ink;
  return ink;
}

class ByteBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  // Every character of the first line that IsByteBox names is at least a digit wide and shows
  // ink. The one exception is form feed, which the toolkit's text layout always lays out as
  // nothing, whatever the font.
  void ExpectBoxesVisible(TextArea* area) {
    const QString text = area->document()->firstBlock().text();
    for (int i = 0; i < text.size(); ++i) {
      if (!IsByteBox(text[i].unicode()) || text[i] == u'\f') continue;
      SCOPED_TRACE(int(text[i].unicode()));
      const QRect rect = CharRect(area, i);
      EXPECT_GE(rect.width(), 8);
      EXPECT_GT(InkIn(area, rect), 10);
    }
  }

  testing::RecordingDialogs dialogs;
  testing::RecordingOpener opener;
  TForm1 form{dialogs, opener};
};

TEST_F(ByteBoxTest, TheFontCoversExactlyTheBoxedCharacters) {
  const std::vector<char16_t> expected = BoxedCharacters();
  std::vector<char16_t> boxed;
  for (char32_t c = 0; c < 0x10000; ++c)
    if (IsByteBox(static_cast<char16_t>(c))) boxed.push_back(static_cast<char16_t>(c));
  EXPECT_EQ(boxed, expected);
  // The font stands first in an area's families while the area holds such characters, and is
  // not there otherwise.
  for (Area which : {Area::Encode, Area::Decode}) {
    TextArea* area = form.AreaWidget(which);
    EXPECT_FALSE(area->font().families().contains(ByteFontFamily()));
    form.WriteArea(which, "A\x01");
    EXPECT_EQ(area->font().families().value(0), ByteFontFamily());
    EXPECT_EQ(area->font().families().mid(1), form.font().families());
    form.WriteArea(which, "A");
    EXPECT_EQ(area->font().families(), form.font().families());
    EXPECT_TRUE(area->font().styleStrategy() & QFont::PreferNoShaping);
  }
  const QRawFont font = QRawFont::fromFont(QFont(ByteFontFamily()));
  ASSERT_EQ(font.familyName(), ByteFontFamily());
  for (char16_t c : expected) EXPECT_TRUE(font.supportsCharacter(c)) << int(c);
  for (char16_t c : {u' ', u'A', u'0', u'\t', u'\n', u'\u00a0', u'\uac00', u'\uf77f', u'\uf800'})
    EXPECT_FALSE(font.supportsCharacter(c)) << int(c);
}

// The font in front changes no line: the areas' line metrics are those of the window's font.
TEST_F(ByteBoxTest, LinesKeepTheWindowFontsHeight) {
  const auto lineHeights = [this](const std::string& text) {
    form.WriteArea(Area::Encode, text);
    QApplication::processEvents();
    // Each line as high as the distance from its top to the next line's top.
    std::vector<qreal> heights;
    QTextCursor cursor = form.mmEncode->textCursor();
    for (QTextBlock block = form.mmEncode->document()->begin(); block.isValid();
         block = block.next()) {
      cursor.setPosition(block.position());
      const QRect line = form.mmEncode->cursorRect(cursor);
      if (block.next().isValid()) {
        cursor.setPosition(block.next().position());
        EXPECT_EQ(form.mmEncode->cursorRect(cursor).top() - line.top(), line.height());
      }
      heights.push_back(line.height());
    }
    return heights;
  };
  const std::vector<qreal> plain = lineHeights("Base8\r\n\r\nx");
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[0], plain[1]);
  // With boxes: a line of boxes, an empty line and a line of letters, all as high as before.
  const std::vector<qreal> boxed = lineHeights("\x01\x7F\x80\r\n\r\nBase8");
  ASSERT_EQ(form.mmEncode->font().families().value(0), ByteFontFamily());
  EXPECT_EQ(boxed, std::vector<qreal>(3, plain[0]));
  const QFontMetricsF window(form.font());
  const QFontMetricsF area(form.mmEncode->font());
  EXPECT_EQ(area.ascent(), window.ascent());
  EXPECT_EQ(area.descent(), window.descent());
}

// Every byte value but zero and the line breaks, alone between two dots: the bytes the code
// page shows as nothing are boxes, and the area reads back the same bytes.
TEST_F(ByteBoxTest, EveryInvisibleByteShowsAsABox) {
  std::string bytes;
  for (int b = 1; b < 256; ++b) {
    if (b == '\n' || b == '\r') continue;
    bytes += '.';
    bytes += static_cast<char>(b);
  }
  for (Area which : {Area::Encode, Area::Decode}) {
    TextArea* area = form.AreaWidget(which);
    form.WriteArea(which, bytes);
    EXPECT_EQ(form.ReadArea(which), bytes);
    const QString shown = area->toPlainText();
    int boxes = 0;
    for (QChar c : shown) boxes += IsByteBox(c.unicode());
    // 1 to 31 but tab and the breaks, DEL, and 0x80 to 0xFF.
    EXPECT_EQ(boxes, 28 + 1 + 128);
    ExpectBoxesVisible(area);
  }
}

// Typed or pasted, as the user may bring them in: C1 controls that no byte stands for too.
TEST_F(ByteBoxTest, TypedCharactersShowAsBoxes) {
  QString text;
  for (char16_t c : BoxedCharacters()) {
    text += QChar(u'x');
    text += QChar(c);
  }
  form.mmDecode->setPlainText(text);
  EXPECT_EQ(form.mmDecode->toPlainText(), text);
  ExpectBoxesVisible(form.mmDecode);
  // Emptied, the area draws without shaping again.
  form.mmDecode->clear();
  QApplication::processEvents();
  EXPECT_TRUE(form.mmDecode->font().styleStrategy() & QFont::PreferNoShaping);
}

// Decoded bytes that are no character: "AB", the Hangul pair B0 A1, 80 80 FF, "C".
TEST_F(ByteBoxTest, DecodedBytesAreNotHidden) {
  form.WriteArea(Area::Decode, "QUKwoYCA/0M=");
  form.ButtonWidget("btnDeMIMEDecode")->click();
  EXPECT_EQ(form.ReadArea(Area::Encode), std::string("AB\xB0\xA1\x80\x80\xFF"
                                                     "C"));
  const QString shown = form.mmEncode->toPlainText();
  ASSERT_EQ(shown.size(), 7);
  EXPECT_EQ(shown.left(3), QString::fromUtf8("AB가"));
  for (int i = 3; i < 6; ++i) EXPECT_TRUE(IsByteBox(shown[i].unicode())) << i;
  ExpectBoxesVisible(form.mmEncode);

  form.WriteArea(Area::Decode, "QUKwAUM=");
  form.ButtonWidget("btnDeMIMEDecode")->click();
  EXPECT_EQ(form.ReadArea(Area::Encode), std::string("AB\xB0\x01"
                                                     "C"));
  ExpectBoxesVisible(form.mmEncode);
  EXPECT_EQ(form.mmEncode->toPlainText().size(), 5);
  // A result without such bytes is drawn without shaping, as before.
  form.WriteArea(Area::Decode, "TWFu");
  form.ButtonWidget("btnDeMIMEDecode")->click();
  EXPECT_TRUE(form.mmEncode->font().styleStrategy() & QFont::PreferNoShaping);
  EXPECT_TRUE(dialogs.boxes.empty());
}

// The code page's user-defined characters (C9A1-C9FE, FEA1-FEFE) and its Hangul filler (A4D4)
// have no ink in the window's fonts: each shows as a box twice as wide, with the four digits of
// its pair of bytes, and reads back as the same pair.
TEST_F(ByteBoxTest, UserDefinedCharactersAndTheHangulFillerAreBoxes) {
  std::string bytes;
  for (const char* pair : {"\xC9\xA1", "\xC9\xFE", "\xFE\xA1", "\xFE\xFE", "\xA4\xD4"}) {
    bytes += '.';
    bytes += pair;
  }
  form.WriteArea(Area::Encode, bytes);
  EXPECT_EQ(form.ReadArea(Area::Encode), bytes);
  const QString shown = form.mmEncode->toPlainText();
  ASSERT_EQ(shown, QString::fromUtf16(u".\uE000.\uE05D.\uE05E.\uE0BB.\u3164"));
  ExpectBoxesVisible(form.mmEncode);
  // The box of a pair is wider than that of a byte.
  form.WriteArea(Area::Encode, "\xC9\xA1\x01");
  QApplication::processEvents();
  EXPECT_GT(CharRect(form.mmEncode, 0).width(), CharRect(form.mmEncode, 1).width() * 3 / 2);
}

// The byte-box font that the window makes at run time for the characters that always get a box
// is the one written at build time.
TEST(ByteBoxFontTest, MadeAtRunTimeAsAtBuildTime) {
  const std::string made = fonts::ByteBoxFont(fonts::FixedByteBoxes());
  EXPECT_TRUE(made == ByteFontData());
}

// An area whose font draws some characters of the code page without ink: a small font of the
// test's own, first in the areas' families, in which the Hangul syllable GA (B0A1) and the letter
// Q have no outline, and GAG (B0A2) and R are solid blocks.
class BlankFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string data = testing::BlankTestFont();
    fontId = QFontDatabase::addApplicationFontFromData(
        QByteArray(data.data(), static_cast<qsizetype>(data.size())));
    ASSERT_GE(fontId, 0);
    for (TextArea* area : {form.mmEncode, form.mmDecode}) {
      QFont font = area->font();
      QStringList families = font.families();
      families.prepend(QString::fromLatin1(testing::BlankTestFamily));
      font.setFamilies(families);
      area->setFont(font);
      // As the window does for the font it gives its areas.
      ASSERT_TRUE(LoadByteFont(font));
    }
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  void TearDown() override { QFontDatabase::removeApplicationFont(fontId); }

  static bool ShowsBoxes(TextArea* area) {
    return area->font().families().contains(ByteFontFamily());
  }

  int fontId = -1;
  testing::RecordingDialogs dialogs;
  testing::RecordingOpener opener;
  TForm1 form{dialogs, opener};
};

// However the characters come into the area, each shows as a box of a digit's width or more with
// ink, and the area still holds and reads back the same characters.
TEST_F(BlankFontTest, CharactersWithoutInkInTheAreasFontAreBoxes) {
  const QString blanks = QString::fromUtf16(u".\uAC00.Q.");
  struct Case {
    const char* name;
    std::function<void(TextArea*, Area)> put;
    QString shown;
    std::string bytes;
  };
  const auto insertAtStart = [&blanks](TextArea* area) {
    QTextCursor cursor(area->document());
    cursor.insertText(blanks);
    QApplication::processEvents();
  };
  // The first case comes first: the font has seen none of the characters yet.
  const std::vector<Case> cases = {
      {"typed while the area shows boxes",
       [this, insertAtStart](TextArea* area, Area which) {
         form.WriteArea(which, "\x01");
         ASSERT_TRUE(ShowsBoxes(area));
         insertAtStart(area);
       },
       blanks + QChar(u'\x01'), ".\xB0\xA1.Q.\x01"},
      {"written as a result",
       [this](TextArea*, Area which) { form.WriteArea(which, ".\xB0\xA1.Q."); }, blanks,
       ".\xB0\xA1.Q."},
      {"typed into an empty area",
       [&blanks](TextArea* area, Area) {
         area->setPlainText(blanks);
         QApplication::processEvents();
       },
       blanks, ".\xB0\xA1.Q."},
      {"typed before plain text",
       [this, insertAtStart](TextArea* area, Area which) {
         form.WriteArea(which, "x");
         insertAtStart(area);
       },
       blanks + u'x', ".\xB0\xA1.Q.x"},
  };
  for (const Case& c : cases) {
    for (Area which : {Area::Encode, Area::Decode}) {
      SCOPED_TRACE(c.name);
      TextArea* area = form.AreaWidget(which);
      form.WriteArea(which, "");
      QApplication::processEvents();
      c.put(area, which);
      EXPECT_EQ(area->toPlainText(), c.shown);
      EXPECT_EQ(form.ReadArea(which), c.bytes);
      EXPECT_TRUE(ShowsBoxes(area));
      for (int i : {1, 3}) {
        SCOPED_TRACE(i);
        const QRect rect = CharRect(area, i);
        EXPECT_GE(rect.width(), 8);
        EXPECT_GT(InkIn(area, rect), 10);
      }
    }
  }
}

// Characters the font draws with ink are drawn by it, and the blanks of the code page, the space
// and the ideographic space (A1A1), stay blank: no box for any of them.
TEST_F(BlankFontTest, InkAndMeantBlanksGetNoBox) {
  TextArea* area = form.mmEncode;
  form.WriteArea(Area::Encode, ".\xB0\xA2.R.");
  EXPECT_EQ(area->toPlainText(), QString::fromUtf16(u".\uAC01.R."));
  EXPECT_FALSE(ShowsBoxes(area));
  // The solid blocks of the test's font: as wide as the font has them, and all ink.
  for (int i : {1, 3}) {
    const QRect rect = CharRect(area, i);
    EXPECT_GT(InkIn(area, rect), rect.width() * 4) << i;
  }
  form.WriteArea(Area::Encode, " \xA1\xA1 ");
  EXPECT_EQ(area->toPlainText(), QString::fromUtf16(u" \u3000 "));
  EXPECT_FALSE(ShowsBoxes(area));
  QApplication::processEvents();
  EXPECT_EQ(InkIn(area, QRect(CharRect(area, 0).topLeft(), CharRect(area, 2).bottomRight())), 0);
}

// The boxes follow the areas' font: with the window's own font again, GA and Q have ink and get
// none.
TEST_F(BlankFontTest, AnotherFontHasOtherBoxes) {
  QFont font = form.mmEncode->font();
  QStringList families = font.families();
  families.removeAll(QString::fromLatin1(testing::BlankTestFamily));
  families.removeAll(ByteFontFamily());
  font.setFamilies(families);
  form.mmEncode->setFont(font);
  ASSERT_TRUE(LoadByteFont(font));
  form.WriteArea(Area::Encode, ".\xB0\xA1.Q.");
  EXPECT_FALSE(ShowsBoxes(form.mmEncode));
  const QRawFont boxes = QRawFont::fromFont(QFont(ByteFontFamily()));
  EXPECT_FALSE(boxes.supportsCharacter(QChar(u'\uAC00')));
  EXPECT_FALSE(boxes.supportsCharacter(QChar(u'Q')));
}

}  // namespace
}  // namespace morvane
