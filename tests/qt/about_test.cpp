// The About box: its layout, the picture, the link and the hidden key sequence.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>
#include <string>
#include <vector>

#include "qt/About.h"
#include "qt/Main.h"
#include "tests/qt/Recorders.h"

namespace morvane {
namespace {

using testing::Box;

constexpr Qt::KeyboardModifiers CtrlAlt = Qt::ControlModifier | Qt::AltModifier;
const Box Developer{Box::Message, QStringLiteral("개발자 : 나무별")};

class AboutTest : public ::testing::Test {
 protected:
  // Letters must be upper case, as Qt's key codes for letters equal the upper-case ASCII codes.
  // The keys go to the fixture's box, shown or not.
  void Type(const char* letters, Qt::KeyboardModifiers modifiers) {
    for (const char* c = letters; *c; ++c) QTest::keyClick(&about, Qt::Key(*c), modifiers);
  }

  testing::RecordingDialogs dialogs;
  testing::RecordingOpener opener;
  TForm1 form{dialogs, opener};
  // Declared last, so destroyed first: the box is gone before the form it was given, and both are
  // gone before the recorders.
  TfrmAbout about{dialogs, opener, &form};
};

TEST_F(AboutTest, Layout) {
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
  EXPECT_EQ(about.size(), QSize(225, 196));
  // Equal minimum and maximum sizes are what keeps the box from being resized.
  EXPECT_EQ(about.minimumSize(), about.maximumSize());
  EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(about.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(about.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_FALSE(about.isVisible());

  EXPECT_EQ(about.Label2->geometry(), QRect(16, 8, 193, 17));
  EXPECT_EQ(about.Label2->text(), QStringLiteral("Fernwick Brennix"));
  EXPECT_TRUE(about.Label2->font().bold());
  EXPECT_EQ(about.Label2->font().pixelSize(), 12);
  EXPECT_EQ(about.Label2->palette().color(QPalette::WindowText), QColor(0, 0x80, 0));
  EXPECT_TRUE(about.Label2->alignment() & Qt::AlignHCenter);

  EXPECT_EQ(about.Image1->geometry(), QRect(24, 32, 180, 130));
  // Scaling fits the 256 x 256 picture into 180 x 130, so its proportions change.
  EXPECT_TRUE(about.Image1->hasScaledContents());

  EXPECT_EQ(about.Label1->geometry(), QRect(24, 168, 177, 16));
  EXPECT_EQ(about.Label1->text(), HomePageUrl().toString());
  EXPECT_EQ(about.Label1->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(about.Label1->font().pixelSize(), 13);
  EXPECT_TRUE(about.Label1->alignment() & Qt::AlignHCenter);
}

TEST_F(AboutTest, TheEmblemIsA256PixelTrueColourPicture) {
  const QImage emblem = Emblem();
  ASSERT_FALSE(emblem.isNull());
  EXPECT_EQ(emblem.size(), QSize(256, 256));
  // Counts colour and alpha bits, not storage: a 32-bit format without alpha still reports 24
  // planes.
  EXPECT_EQ(emblem.bitPlaneCount(), 24);
  EXPECT_FALSE(emblem.hasAlphaChannel());
  // A picture, not a flat fill: it holds many colours.
  std::vector<QRgb> colours;
  // Every eighth pixel each way gives 32 x 32 = 1024 samples. They are sorted afterwards because
  // std::unique drops only neighbouring duplicates.
  for (int y = 0; y < 256; y += 8)
    for (int x = 0; x < 256; x += 8) colours.push_back(emblem.pixel(x, y));
  std::sort(colours.begin(), colours.end());
  EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 100);
  EXPECT_EQ(about.Image1->pixmap().size(), QSize(256, 256));
}

TEST_F(AboutTest, ShownCentredOverTheMainWindow) {
  form.move(100, 80);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The owner moves while the box is hidden, so the second showing passes only if the position is
  // worked out again. Two pixels are allowed for rounding.
  for (int showing = 0; showing < 2; ++showing) {
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_LE((about.frameGeometry().center() - form.frameGeometry().center()).manhattanLength(),
              2);
    about.hide();
    form.move(300, 200);
  }
}

// Centred with its frame: the frame that a window manager adds is counted, whatever its shape.
TEST(AboutPlacementTest, TheFrameIsCentredOnTheOwner) {
  // The placement is worked out from numbers alone, so frame shapes can be tried whatever the
  // platform's own windows have.
  const QRect owner(537, 134, 740, 561);
  for (const QMargins& frame : {QMargins(), QMargins(1, 20, 1, 1), QMargins(4, 30, 4, 4)}) {
    const QSize client(TfrmAbout::ClientWidth, TfrmAbout::ClientHeight);
    const QPoint at = CentredClientPosition(owner, client, frame);
    // Puts the margins back around the client area: with 225 x 196 and margins 1, 20, 1, 1 the
    // outer rectangle is 227 x 217, and its centre has to meet the owner's within one pixel.
    const QRect outer = QRect(at, client).marginsAdded(frame);
    EXPECT_LE((outer.center() - owner.center()).manhattanLength(), 1)
        << frame.top() << " " << frame.bottom();
  }
}

TEST_F(AboutTest, FontsNamedFirstAndKoreanAfter) {
  const QStringList families = about.font().families();
  ASSERT_GE(families.size(), 2);
  EXPECT_EQ(families[0], QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(families[1], QStringLiteral("Tahoma"));
  EXPECT_EQ(about.font().pixelSize(), 11);
  // Font matching may substitute another family, so the resolved name is checked only where this
  // one is installed.
  if (QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"))) {
    EXPECT_EQ(QFontInfo(about.font()).family(), QStringLiteral("MS Sans Serif"));
  }
}

// Escape closes the box, and the key sequence goes on across it: Escape is none of its keys.
TEST_F(AboutTest, EscapeClosesTheBox) {
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  Type("FE", CtrlAlt);
  QTest::keyClick(&about, Qt::Key_Escape);
  EXPECT_FALSE(about.isVisible());
  EXPECT_EQ(about.result(), QDialog::Rejected);
  // KeyIndex counts from 1 and tells which letter is awaited: after F and E it is 3, for R.
  // Escape, sent without modifiers, leaves it there.
  EXPECT_EQ(about.KeyIndex(), 3);
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  Type("RNW", CtrlAlt);
  EXPECT_EQ(dialogs.boxes, std::vector<Box>{Developer});
  about.hide();
}

TEST_F(AboutTest, PictureClickClosesTheBox) {
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  QTest::mouseClick(about.Image1, Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
  EXPECT_EQ(about.result(), QDialog::Rejected);
}

TEST_F(AboutTest, LinkOpensTheHomePageAndLeavesTheBoxOpen) {
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  QTest::mouseClick(about.Label1, Qt::LeftButton);
  EXPECT_TRUE(about.isVisible());
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0], HomePageUrl());
  EXPECT_TRUE(dialogs.boxes.empty());
  // A click on the brand line does nothing.
  QTest::mouseClick(about.Label2, Qt::LeftButton);
  EXPECT_EQ(opener.opened.size(), 1u);
  EXPECT_TRUE(about.isVisible());
}

struct KeyCase {
  const char* name;
  // Runs of letters, typed in order, each with the modifiers that go with its letters.
  std::vector<std::pair<const char*, Qt::KeyboardModifiers>> typed;
  std::size_t messages;
  int keyIndexAfter;
};

// QTest presses and releases the modifier keys around every letter, as a user who types each
// letter as a chord does.
TEST_F(AboutTest, KeySequence) {
  // Keys without Ctrl and Alt are passed over and leave the index alone, while a wrong letter with
  // them sets it back to 1. For "FERFERNW" the index goes 2, 3, 4, then back to 1 at the second F;
  // E, R, N and W are each wrong there, so no message appears.
  const std::vector<KeyCase> cases = {
      {"without modifiers", {{"FERNW", Qt::NoModifier}}, 0, 1},
      {"with Shift too", {{"FERNW", CtrlAlt | Qt::ShiftModifier}}, 0, 1},
      {"with Ctrl alone", {{"FERNW", Qt::ControlModifier}}, 0, 1},
      {"with Alt alone", {{"FERNW", Qt::AltModifier}}, 0, 1},
      {"four letters", {{"FERN", CtrlAlt}}, 0, 5},
      {"five letters", {{"FERNW", CtrlAlt}}, 1, 1},
      {"twice in a row", {{"FERNWFERNW", CtrlAlt}}, 2, 1},
      {"wrong key after three letters", {{"FERX", CtrlAlt}, {"FERNW", CtrlAlt}}, 1, 1},
      // The wrong key is not taken as the start of a new attempt.
      {"first letter as the wrong key", {{"FERFERNW", CtrlAlt}}, 0, 1},
      {"unmodified key in the middle",
       {{"FE", CtrlAlt}, {"X", Qt::NoModifier}, {"R", Qt::ShiftModifier}, {"RNW", CtrlAlt}},
       1,
       1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TfrmAbout box(dialogs, opener, &form);
    // The recorder is shared by the cases, so earlier messages have to go before this case counts
    // its own.
    dialogs.boxes.clear();
    for (const auto& [letters, modifiers] : c.typed) Type(letters, modifiers);
    // Typed into the fixture's box; the fresh one must stay untouched.
    EXPECT_EQ(box.KeyIndex(), 1);
    EXPECT_EQ(dialogs.boxes, std::vector<Box>(c.messages, Developer));
    EXPECT_EQ(about.KeyIndex(), c.keyIndexAfter);
    // Start the next case from the beginning of the sequence.
    if (about.KeyIndex() != 1) Type("X", CtrlAlt);
  }
}

// Holding Ctrl and Alt down through the whole sequence: the modifier keys go down once.
TEST_F(AboutTest, ModifiersHeldThroughout) {
  // Calls the handler directly, since QTest::keyClick would press and release the modifiers around
  // each letter. The presses of Ctrl and Alt themselves must not keep the sequence from
  // completing.
  about.FormKeyDown(Qt::Key_Control, Qt::ControlModifier);
  about.FormKeyDown(Qt::Key_Alt, CtrlAlt);
  for (char c : std::string("FERNW")) about.FormKeyDown(c, CtrlAlt);
  EXPECT_EQ(dialogs.boxes, std::vector<Box>{Developer});
}

TEST_F(AboutTest, MessageOnlyAfterTheFifthLetter) {
  const char* letters = "FERNW";
  for (int i = 0; i < 5; ++i) {
    // Looked at before each key, so a message after any of the first four letters fails here; the
    // check after the loop wants exactly one.
    EXPECT_TRUE(dialogs.boxes.empty()) << i;
    QTest::keyClick(&about, Qt::Key(letters[i]), CtrlAlt);
  }
  EXPECT_EQ(dialogs.boxes, std::vector<Box>{Developer});
}

TEST_F(AboutTest, SequenceGoesOnAcrossShowings) {
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  Type("FE", CtrlAlt);
  QTest::mouseClick(about.Image1, Qt::LeftButton);
  ASSERT_FALSE(about.isVisible());
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  // Closed by a click this time and still at 3: the index belongs to the box object, not to one
  // showing.
  EXPECT_EQ(about.KeyIndex(), 3);
  Type("RNW", CtrlAlt);
  EXPECT_EQ(dialogs.boxes, std::vector<Box>{Developer});
}

}  // namespace
}  // namespace morvane
