// The main window's layout: every control's class, parent, place, size, caption and tab order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <map>
#include <string>
#include <vector>

#include "qt/Main.h"
#include "tests/qt/Recorders.h"

namespace morvane {
namespace {

struct Control {
  const char* name;
  const char* className;
  const char* parent;
  int left, top, width, height;
  const char* caption;  // UTF-8; the title of a group box, the text of a button
};

// In focus order: each group's area, its buttons in tab order; then the window's buttons.
const std::vector<Control>& Controls() {
  static const std::vector<Control> controls = {
      {"mmEncode", "morvane::TextArea", "grbEncode", 272, 24, 401, 185, ""},
      {"btnEnBase8", "QPushButton", "grbEncode", 16, 24, 75, 25, "Base8"},
      {"btnEnBase16", "QPushButton", "grbEncode", 16, 56, 75, 25, "Base16"},
      {"btnEnBase32", "QPushButton", "grbEncode", 16, 88, 75, 25, "Base32"},
      {"btnEnBase64", "QPushButton", "grbEncode", 16, 120, 75, 25, "Base64"},
      {"btnEnUUEncode", "QPushButton", "grbEncode", 96, 184, 75, 25, "UUEncode"},
      {"btnEnBinary", "QPushButton", "grbEncode", 96, 24, 75, 25, "Binary"},
      {"btnEnOctal", "QPushButton", "grbEncode", 96, 56, 75, 25, "Octal"},
      {"btnEnHexa", "QPushButton", "grbEncode", 96, 88, 75, 25, "Hexa"},
      {"btnEnCRC32", "QPushButton", "grbEncode", 96, 120, 75, 25, "CRC32"},
      {"btnEnURL", "QPushButton", "grbEncode", 176, 24, 75, 25, "URL"},
      {"btnEnRC4", "QPushButton", "grbEncode", 96, 152, 75, 25, "RC4"},
      {"btnEnMD5", "QPushButton", "grbEncode", 176, 184, 75, 25, "MD5"},
      {"btnEnUTF8", "QPushButton", "grbEncode", 176, 56, 75, 25, "UTF8"},
      {"btnEnSeed128", "QPushButton", "grbEncode", 16, 152, 75, 25, "Seed128"},
      {"btnEnNotHex", "QPushButton", "grbEncode", 176, 88, 75, 25, "NOT(hex)"},
      {"btnEnXX", "QPushButton", "grbEncode", 176, 152, 75, 25, "XOR Key(B64)"},
      {"btnEnMIMEB64", "QPushButton", "grbEncode", 16, 184, 75, 25, "MIMEEncode"},
      {"btnEnXORKeyHex", "QPushButton", "grbEncode", 176, 120, 75, 25, "XOR Key(hex)"},
      {"mmDecode", "morvane::TextArea", "grbDecode", 272, 24, 401, 185, ""},
      {"btnDeBase8", "QPushButton", "grbDecode", 16, 24, 75, 25, "Base8"},
      {"btnDeBase16", "QPushButton", "grbDecode", 16, 56, 75, 25, "Base16"},
      {"btnDeBase32", "QPushButton", "grbDecode", 16, 88, 75, 25, "Base32"},
      {"btnDeBase64", "QPushButton", "grbDecode", 16, 120, 75, 25, "Base64"},
      {"btnDeReserved", "QPushButton", "grbDecode", 96, 120, 75, 25, "Reserved"},
      {"btnDeBinary", "QPushButton", "grbDecode", 96, 24, 75, 25, "Binary"},
      {"btnDeOctal", "QPushButton", "grbDecode", 96, 56, 75, 25, "Octal"},
      {"btnDeHexa", "QPushButton", "grbDecode", 96, 88, 75, 25, "Hexa"},
      {"btnDeXORKeyHex", "QPushButton", "grbDecode", 176, 120, 75, 25, "XOR Key(hex)"},
      {"btnDeURL", "QPushButton", "grbDecode", 176, 24, 75, 25, "URL"},
      {"btnDeRC4", "QPushButton", "grbDecode", 96, 152, 75, 25, "RC4"},
      {"btnDe", "QPushButton", "grbDecode", 176, 152, 75, 25, "XOR Key(B64)"},
      {"btnDeUTF8", "QPushButton", "grbDecode", 176, 56, 75, 25, "UTF8"},
      {"btnDeSeed128", "QPushButton", "grbDecode", 16, 152, 75, 25, "Seed128"},
      {"btnDeUUDecode", "QPushButton", "grbDecode", 96, 184, 75, 25, "UUDecode"},
      {"btnDeXXDecode", "QPushButton", "grbDecode", 176, 184, 75, 25, "XXDecode"},
      {"btnDeMIMEDecode", "QPushButton", "grbDecode", 16, 184, 75, 25, "MIMEDecode"},
      {"btnDeNotHex", "QPushButton", "grbDecode", 176, 88, 75, 25, "NOT(hex)"},
      {"BitBtn15", "QPushButton", "Form1", 536, 488, 75, 25, "About"},
      {"BitBtn16", "QPushButton", "Form1", 616, 488, 75, 25, "종 료"},
      {"BitBtn17", "QPushButton", "Form1", 456, 488, 75, 25, "홈페이지"},
      {"BitBtn18", "QPushButton", "Form1", 376, 488, 75, 25, "Mac Address"},
  };
  return controls;
}

class LayoutTest : public ::testing::Test {
 protected:
  testing::RecordingDialogs dialogs;
  testing::RecordingOpener opener;
  TForm1 form{dialogs, opener};
};

TEST_F(LayoutTest, WindowCaptionPlaceAndSize) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Morvane v1.0 - Fernwick"));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The offscreen platform draws no frame, so the client area is the whole outer size.
  const QMargins margins = form.windowHandle()->frameMargins();
  EXPECT_EQ(form.frameGeometry(), QRect(537, 134, 740, 561));
  EXPECT_EQ(form.size(),
            QSize(740 - margins.left() - margins.right(), 561 - margins.top() - margins.bottom()));
  // The frame stays sizable.
  EXPECT_NE(form.minimumSize(), form.maximumSize());
}

TEST_F(LayoutTest, GroupBoxes) {
  struct Group {
    QGroupBox* box;
    const char* name;
    QRect place;
    const char* title;
  };
  for (const Group& g :
       {Group{form.grbEncode, "grbEncode", {16, 16, 689, 225}, "plan text to be encoded"},
        Group{form.grbDecode, "grbDecode", {16, 256, 689, 225}, "plain text to be decoded"}}) {
    SCOPED_TRACE(g.name);
    ASSERT_NE(g.box, nullptr);
    EXPECT_EQ(g.box->objectName(), QString::fromLatin1(g.name));
    EXPECT_EQ(g.box->parentWidget(), &form);
    EXPECT_EQ(g.box->geometry(), g.place);
    EXPECT_EQ(g.box->title(), QString::fromUtf8(g.title));
  }
}

TEST_F(LayoutTest, EveryControlAtItsPlaceWithItsCaption) {
  for (const Control& c : Controls()) {
    SCOPED_TRACE(c.name);
    auto* widget = form.findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->metaObject()->className(), c.className);
    EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(c.parent));
    EXPECT_EQ(widget->geometry(), QRect(c.left, c.top, c.width, c.height));
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
      EXPECT_TRUE(button->icon().isNull());
      EXPECT_EQ(form.ButtonWidget(c.name), button);
    }
  }
  // The fields carry the same controls as the object names.
  EXPECT_EQ(form.btnEnMIMEB64->objectName(), QStringLiteral("btnEnMIMEB64"));
  EXPECT_EQ(form.btnDe->objectName(), QStringLiteral("btnDe"));
  EXPECT_EQ(form.BitBtn18->objectName(), QStringLiteral("BitBtn18"));
  EXPECT_EQ(form.mmEncode->parentWidget(), form.grbEncode);
  EXPECT_EQ(form.mmDecode->parentWidget(), form.grbDecode);
  // Nothing but the listed controls: 2 group boxes, 2 areas and 40 buttons.
  EXPECT_EQ(form.findChildren<QPushButton*>().size(), 40);
  EXPECT_EQ(form.findChildren<TextArea*>().size(), 2);
  EXPECT_EQ(form.findChildren<QGroupBox*>().size(), 2);
}

TEST_F(LayoutTest, TabKeyWalksTheControlsInTabOrder) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.mmEncode->setFocus();
  std::vector<QString> walked;
  for (std::size_t i = 0; i < Controls().size(); ++i) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    walked.push_back(focus->objectName());
    QTest::keyClick(focus, Qt::Key_Tab);
  }
  std::vector<QString> expected;
  for (const Control& c : Controls()) expected.push_back(QString::fromLatin1(c.name));
  EXPECT_EQ(walked, expected);
  // After the last window button the walk starts over at the upper area.
  EXPECT_EQ(QApplication::focusWidget(), form.mmEncode);
}

TEST_F(LayoutTest, ControlsStayInPlaceWhenTheWindowResizes) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.resize(900, 700);
  QApplication::processEvents();
  EXPECT_EQ(form.grbDecode->geometry(), QRect(16, 256, 689, 225));
  EXPECT_EQ(form.mmDecode->geometry(), QRect(272, 24, 401, 185));
  EXPECT_EQ(form.BitBtn16->geometry(), QRect(616, 488, 75, 25));
}

TEST_F(LayoutTest, ColoursAndFonts) {
  EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0xE3, 0xE3, 0xE3));
  EXPECT_TRUE(form.autoFillBackground());
  const QFontInfo font(form.font());
  EXPECT_EQ(form.font().pixelSize(), 11);
  if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) {
    EXPECT_EQ(font.family(), QStringLiteral("Tahoma"));
  } else if (QFontDatabase::hasFamily(QStringLiteral("NanumGothic"))) {
    EXPECT_EQ(font.family(), QStringLiteral("NanumGothic"));
  }
  // Korean captions are shown, not replaced by boxes.
  const QFontMetrics metrics(form.BitBtn17->font());
  for (QChar ch : form.BitBtn17->text())
    EXPECT_TRUE(metrics.inFontUcs4(ch.unicode())) << int(ch.unicode());
}

// Tahoma and MS Sans Serif come with the desktop compatibility fonts, outside the font search
// path; when they are there, the window draws its Latin captions in Tahoma and Hangul in a
// Korean font after it.
TEST_F(LayoutTest, TheNamedFontsFirstAndAKoreanFontAfter) {
  const QStringList families = form.font().families();
  ASSERT_GE(families.size(), 2);
  EXPECT_EQ(families[0], QStringLiteral("Tahoma"));
  EXPECT_EQ(families[1], QStringLiteral("MS Sans Serif"));
  const QString folder = QString::fromUtf8(CompatibilityFontFolder);
  if (QFileInfo::exists(folder + QStringLiteral("/tahoma.ttf"))) {
    EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Tahoma")));
    EXPECT_EQ(QFontInfo(form.font()).family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(QFontInfo(form.BitBtn17->font()).family(), QStringLiteral("Tahoma"));
  }
  if (QFileInfo::exists(folder + QStringLiteral("/ms_sans_serif.ttf"))) {
    EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif")));
  }
  // Hangul still has its glyphs: the captions of the Korean buttons are drawn, not boxes.
  for (QPushButton* button : {form.BitBtn16, form.BitBtn17}) {
    const QFontMetrics metrics(button->font());
    for (QChar ch : button->text())
      if (ch != u' ') {
        EXPECT_TRUE(metrics.inFontUcs4(ch.unicode())) << int(ch.unicode());
      }
  }
}

TEST_F(LayoutTest, TextAreasScrollBothWaysWithoutWrapping) {
  for (TextArea* area : {form.mmEncode, form.mmDecode}) {
    SCOPED_TRACE(area->objectName().toStdString());
    // A line far wider than the area stays one line, reached by scrolling sideways.
    area->setPlainText(QString(500, u'w'));
    EXPECT_EQ(area->blockCount(), 1);
    QTextCursor end = area->textCursor();
    end.setPosition(500);
    QTextCursor start = end;
    start.setPosition(0);
    EXPECT_EQ(area->cursorRect(end).top(), area->cursorRect(start).top());
    EXPECT_GT(area->horizontalScrollBar()->maximum(), 500 * 4 - area->viewport()->width());
    area->clear();
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(area->font().styleStrategy() & QFont::PreferNoShaping);
    EXPECT_TRUE(area->toPlainText().isEmpty());
  }
}

// Every button but "Reserved" has its click handler, named after the button.
TEST_F(LayoutTest, ClickHandlersNamedAfterTheButtons) {
  const QMetaObject* meta = form.metaObject();
  for (const Control& c : Controls()) {
    if (std::string(c.className) != "QPushButton") continue;
    const std::string slot = std::string(c.name) + "Click()";
    SCOPED_TRACE(slot);
    const bool expected = std::string(c.name) != "btnDeReserved";
    EXPECT_EQ(meta->indexOfSlot(slot.c_str()) >= 0, expected);
  }
}

// A window is kept where it is when it fits, else moved the least way into the work area, its
// size kept; one larger than the work area keeps its top left corner inside.
TEST(PlaceInsideTest, MovesTheWindowTheLeastWayIn) {
  struct Case {
    QRect frame, work;
    QPoint expected;
  };
  const QRect designed(537, 134, 740, 561);
  const std::vector<Case> cases = {
      {designed, QRect(0, 0, 1280, 1024), {537, 134}},       // fits
      {designed, QRect(0, 0, 1277, 695), {537, 134}},        // fits exactly
      {designed, QRect(0, 0, 1276, 695), {536, 134}},        // one pixel too narrow
      {designed, QRect(0, 0, 1024, 768), {284, 134}},        // a small screen
      {designed, QRect(0, 0, 853, 683), {113, 122}},         // 1280 x 1024 at 144 DPI
      {designed, QRect(0, 0, 800, 600), {60, 39}},           // smaller still
      {designed, QRect(0, 30, 1024, 738), {284, 134}},       // a panel at the top
      {designed, QRect(0, 0, 1280, 650), {537, 89}},         // a panel at the bottom
      {designed, QRect(600, 200, 1280, 1024), {600, 200}},   // a work area further on
      {designed, QRect(0, 0, 640, 480), {0, 0}},             // larger than the work area
      {designed, QRect(-1280, 0, 1280, 1024), {-740, 134}},  // a screen to the left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.work.width());
    EXPECT_EQ(PlaceInside(c.frame, c.work), c.expected)
        << c.work.x() << "," << c.work.y() << " " << c.work.width() << "x" << c.work.height();
  }
}

// The window as it opens on the screen of the test run (ctest runs this on the desktop, on a
// small screen and at 144 DPI): wholly inside the work area, at its full size, at the designed
// place when it fits there.
TEST(PlacementTest, TheWindowOpensWhollyInsideTheWorkArea) {
  testing::RecordingDialogs dialogs;
  testing::RecordingOpener opener;
  TForm1 form{dialogs, opener};
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QApplication::processEvents();
  const QScreen* screen = form.screen();
  ASSERT_NE(screen, nullptr);
  const QRect work = screen->availableGeometry();
  const QRect frame = form.frameGeometry();
  EXPECT_EQ(frame.size(), QSize(740, 561));
  EXPECT_TRUE(work.contains(frame))
      << frame.x() << "," << frame.y() << " in " << work.width() << "x" << work.height();
  // In logical pixels: the 144-DPI screen of 1280 x 1024 is 853 x 683 of them.
  const std::map<QString, QPoint> expected = {{QStringLiteral("desktop"), {537, 134}},
                                              {QStringLiteral("small"), {284, 134}},
                                              {QStringLiteral("dpi144"), {113, 122}}};
  if (const auto known = expected.find(screen->name()); known != expected.end()) {
    EXPECT_EQ(frame.topLeft(), known->second) << screen->name().toStdString();
  }
}

}  // namespace
}  // namespace morvane
