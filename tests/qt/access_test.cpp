// The window and the About box as a screen reader, a keyboard user and a colour scheme meet
// them: accessible names, roles, descriptions and actions through the accessibility layer, Enter
// and the arrows on the buttons, the focus frames, and the colours under other palettes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "commands/Accessibility.h"
#include "qt/About.h"
#include "qt/Access.h"
#include "qt/Main.h"
#include "tests/qt/Recorders.h"

namespace morvane {
namespace {

QAccessibleInterface* Accessible(QObject* object) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
  EXPECT_NE(accessible, nullptr);
  return accessible;
}

double Contrast(const QColor& a, const QColor& b) {
  auto rgb = [](const QColor& c) {
    return Rgb{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
               static_cast<std::uint8_t>(c.blue())};
  };
  return ContrastRatio(rgb(a), rgb(b));
}

// The greatest contrast of any pixel of the picture's rectangle with the background: the ink
// of a text drawn there.
double InkContrast(const QImage& picture, const QRect& where, const QColor& background) {
  double most = 1.0;
  for (int y = where.top(); y <= where.bottom(); ++y)
    for (int x = where.left(); x <= where.right(); ++x)
      most = std::max(most, Contrast(QColor(picture.pixel(x, y)), background));
  return most;
}

// The application's palette for the life of a test, then the one before it again.
class SchemeFor {
 public:
  explicit SchemeFor(const QPalette& palette) : before_(QApplication::palette()) {
    QApplication::setPalette(palette);
    QApplication::processEvents();
  }
  ~SchemeFor() {
    QApplication::setPalette(before_);
    QApplication::processEvents();
  }
  SchemeFor(const SchemeFor&) = delete;
  SchemeFor& operator=(const SchemeFor&) = delete;

 private:
  QPalette before_;
};

QPalette Scheme(QColor window, QColor text, QColor base, QColor link, QColor highlight) {
  QPalette palette(window);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, window);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::Link, link);
  palette.setColor(QPalette::Highlight, highlight);
  palette.setColor(QPalette::HighlightedText, base);
  return palette;
}

QPalette Dark() {
  return Scheme(QColor(0x35, 0x35, 0x35), QColor(0xF0, 0xF0, 0xF0), QColor(0x20, 0x20, 0x20),
                QColor(0x2A, 0x82, 0xDA), QColor(0x2A, 0x82, 0xDA));
}
QPalette HighContrastBlack() {
  return Scheme(Qt::black, Qt::white, Qt::black, Qt::yellow, QColor(0x1A, 0xEB, 0xFF));
}
QPalette HighContrastWhite() {
  return Scheme(Qt::white, Qt::black, Qt::white, QColor(0x00, 0x00, 0x9F),
                QColor(0x37, 0x00, 0x6E));
}

class AccessTest : public ::testing::Test {
 protected:
  void ShowForm() {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  testing::RecordingDialogs dialogs;
  testing::RecordingOpener opener;
  TForm1 form{dialogs, opener};
  TfrmAbout about{dialogs, opener, &form};
};

TEST_F(AccessTest, TheWindowIsAWindowNamedByItsTitle) {
  QAccessibleInterface* window = Accessible(&form);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Morvane v1.0 - Fernwick"));
}

TEST_F(AccessTest, AreasSayWhichTheyAreAndWhatTheyHold) {
  struct Case {
    TextArea* area;
    const char* name;
  };
  for (const Case& c : {Case{form.mmEncode, "Upper area: text to encode"},
                        Case{form.mmDecode, "Lower area: text to decode"}}) {
    SCOPED_TRACE(c.name);
    QAccessibleInterface* area = Accessible(c.area);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->role(), QAccessible::EditableText);
    EXPECT_EQ(area->text(QAccessible::Name), QString::fromUtf8(c.name));
  }
  form.WriteArea(Area::Encode, "Man");
  QAccessibleTextInterface* text = Accessible(form.mmEncode)->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("Man"));
}

// Every group button says which way it works; the window's own buttons need no such words.
TEST_F(AccessTest, ButtonsOfAGroupSayTheirDirection) {
  for (const Button& button : Buttons()) {
    SCOPED_TRACE(std::string(button.name));
    QAccessibleInterface* accessible = Accessible(form.ButtonWidget(button.name));
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name),
              QString::fromUtf8(button.caption.data(), qsizetype(button.caption.size())));
    const QString description = accessible->text(QAccessible::Description);
    switch (button.group) {
      case Group::Encode:
        EXPECT_EQ(description, QStringLiteral("encodes the upper area into the lower"));
        break;
      case Group::Decode:
        EXPECT_EQ(description, QStringLiteral("decodes the lower area into the upper"));
        break;
      case Group::Window:
        EXPECT_TRUE(description.isEmpty());
        break;
    }
  }
}

TEST_F(AccessTest, ThePictureHasAName) {
  QAccessibleInterface* picture = Accessible(about.Image1);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->role(), QAccessible::Graphic);
  EXPECT_EQ(picture->text(QAccessible::Name), QStringLiteral("Morvane emblem"));
}

TEST_F(AccessTest, TheAddressIsALinkThatItsActionOpens) {
  QAccessibleInterface* link = Accessible(about.Label1);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->role(), QAccessible::Link);
  EXPECT_EQ(link->text(QAccessible::Name), HomePageUrl().toString());
  EXPECT_EQ(link->text(QAccessible::Value), HomePageUrl().toString());
  EXPECT_TRUE(link->state().focusable);
  EXPECT_TRUE(link->state().linked);
  QAccessibleActionInterface* actions = link->actionInterface();
  ASSERT_NE(actions, nullptr);
  ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
  actions->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(opener.opened, std::vector<QUrl>{HomePageUrl()});
}

// In the box, Tab reaches the link, and Enter or Space opens it as a click does; the box stays.
TEST_F(AccessTest, TheLinkFromTheKeyboard) {
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
  // The link is the box's one stop: it has the focus once the box is up, and Tab keeps it there.
  EXPECT_EQ(QApplication::focusWidget(), about.Label1);
  EXPECT_EQ(about.Image1->focusPolicy(), Qt::NoFocus);
  about.Label1->clearFocus();
  QTest::keyClick(&about, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), about.Label1);
  QTest::keyClick(about.Label1, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), about.Label1);
  QTest::keyClick(about.Label1, Qt::Key_Return);
  QTest::keyClick(about.Label1, Qt::Key_Space);
  QTest::keyClick(about.Label1, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(opener.opened, std::vector<QUrl>(3, HomePageUrl()));
  EXPECT_TRUE(about.isVisible());
  EXPECT_TRUE(dialogs.boxes.empty());
  about.hide();
}

TEST_F(AccessTest, EnterPressesTheFocusedButton) {
  ShowForm();
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Case& c :
       {Case{Qt::Key_Return, Qt::NoModifier}, Case{Qt::Key_Enter, Qt::KeypadModifier},
        Case{Qt::Key_Space, Qt::NoModifier}}) {
    SCOPED_TRACE(c.key);
    form.WriteArea(Area::Encode, "Man");
    form.WriteArea(Area::Decode, "");
    form.btnEnMIMEB64->setFocus();
    QTest::keyClick(form.btnEnMIMEB64, c.key, c.modifiers);
    EXPECT_EQ(form.ReadArea(Area::Decode), "TWFu");
    EXPECT_EQ(QApplication::focusWidget(), form.btnEnMIMEB64);
  }
  // Enter in an area still breaks the line there.
  form.WriteArea(Area::Encode, "ab");
  form.mmEncode->setFocus();
  form.mmEncode->moveCursor(QTextCursor::End);
  QTest::keyClick(form.mmEncode, Qt::Key_Return);
  EXPECT_EQ(form.ReadArea(Area::Encode), "ab\r\n");
  EXPECT_TRUE(dialogs.boxes.empty());
}

// The arrows move the focus to the neighbouring button of the grid, never out of the group and
// never through the areas; Tab still walks the tab order.
TEST_F(AccessTest, ArrowsMoveWithinTheGrid) {
  ShowForm();
  struct Case {
    const char* from;
    Qt::Key key;
    const char* to;
  };
  const std::vector<Case> cases = {
      {"btnEnBase8", Qt::Key_Right, "btnEnBinary"},
      {"btnEnBase8", Qt::Key_Down, "btnEnBase16"},
      {"btnEnBase8", Qt::Key_Up, "btnEnBase8"},
      {"btnEnBase8", Qt::Key_Left, "btnEnBase8"},
      {"btnEnURL", Qt::Key_Right, "btnEnURL"},
      {"btnEnURL", Qt::Key_Left, "btnEnBinary"},
      {"btnEnMIMEB64", Qt::Key_Down, "btnEnMIMEB64"},
      {"btnEnMD5", Qt::Key_Up, "btnEnXX"},
      {"btnDeBase8", Qt::Key_Up, "btnDeBase8"},
      {"btnDeReserved", Qt::Key_Right, "btnDeXORKeyHex"},
      {"btnDeNotHex", Qt::Key_Down, "btnDeXORKeyHex"},
      {"BitBtn18", Qt::Key_Right, "BitBtn17"},
      {"BitBtn15", Qt::Key_Left, "BitBtn17"},
      {"BitBtn16", Qt::Key_Up, "BitBtn16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.key));
    QPushButton* from = form.ButtonWidget(c.from);
    from->setFocus();
    QTest::keyClick(from, c.key);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.to));
  }
  // An arrow presses nothing.
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(opener.opened.empty());
  EXPECT_TRUE(form.isVisible());
  form.btnEnBase8->setFocus();
  QTest::keyClick(form.btnEnBase8, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form.btnEnBase16);
}

// The area with the focus is framed in the highlight colour; the other is not.
TEST_F(AccessTest, TheFocusedAreaIsFramed) {
  ShowForm();
  const QColor highlight = form.mmEncode->palette().color(QPalette::Highlight);
  auto framed = [&](TextArea* area) {
    QApplication::processEvents();
    const QImage picture = area->grab().toImage();
    int count = 0;
    for (int x = 0; x < picture.width(); ++x)
      if (QColor(picture.pixel(x, 1)) == highlight) ++count;
    return count > picture.width() / 2;
  };
  form.mmEncode->setFocus();
  EXPECT_TRUE(framed(form.mmEncode));
  EXPECT_FALSE(framed(form.mmDecode));
  form.mmDecode->setFocus();
  EXPECT_FALSE(framed(form.mmEncode));
  EXPECT_TRUE(framed(form.mmDecode));
  form.btnEnBase8->setFocus();
  EXPECT_FALSE(framed(form.mmDecode));
}

TEST_F(AccessTest, TheLinkShowsItsFocus) {
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
  about.Label1->setFocus();
  QApplication::processEvents();
  const QImage focused = about.Label1->grab().toImage();
  about.Image1->setFocus();
  about.setFocus();
  about.Label1->clearFocus();
  QApplication::processEvents();
  const QImage unfocused = about.Label1->grab().toImage();
  EXPECT_NE(focused, unfocused);
  about.hide();
}

// Records the words of a notification object each time it is shown: each showing is what the
// accessibility layer reports to a screen reader as the object's showing. (The offscreen
// platform runs no accessibility bridge, so the layer's own events cannot be caught here.)
class ShowingsOf : public QObject {
 public:
  explicit ShowingsOf(QWidget* watched) : watched_(watched) { watched->installEventFilter(this); }
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object == watched_ && event->type() == QEvent::Show) {
      QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(watched_);
      if (shown && shown->role() == QAccessible::Notification && !shown->state().invisible)
        words.push_back(shown->text(QAccessible::Name));
    }
    return false;
  }
  std::vector<QString> words;

 private:
  QWidget* watched_;
};

// A press that writes an area shows a notification with the area and its new text, which a
// screen reader says though the focus stays on the button; a press that writes nothing says
// nothing.
TEST_F(AccessTest, WrittenResultsAreSaid) {
  ShowForm();
  auto* announcer = form.findChild<QWidget*>(QStringLiteral("announcer"));
  ASSERT_NE(announcer, nullptr);
  EXPECT_EQ(announcer->focusPolicy(), Qt::NoFocus);
  ShowingsOf showings(announcer);
  form.WriteArea(Area::Encode, "Man");
  form.WriteArea(Area::Decode, "");
  showings.words.clear();
  form.btnEnMIMEB64->setFocus();
  QTest::keyClick(form.btnEnMIMEB64, Qt::Key_Return);
  form.btnDeMIMEDecode->click();
  form.btnDeMIMEDecode->click();
  EXPECT_EQ(showings.words, (std::vector<QString>{QStringLiteral("Lower area: TWFu"),
                                                  QStringLiteral("Upper area: Man"),
                                                  QStringLiteral("Upper area: Man")}));
  form.WriteArea(Area::Encode, "");
  showings.words.clear();
  form.btnEnMD5->click();
  EXPECT_TRUE(showings.words.empty());
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(QApplication::focusWidget(), form.btnEnMIMEB64);
}

// Under the default, a dark and two high-contrast palettes every caption and label is drawn in
// a colour that can be read on its background: the light 3-D shade where the palette's text
// can be read on it, else the palette's own window colour.
TEST_F(AccessTest, ColoursFollowTheScheme) {
  struct Case {
    const char* name;
    QPalette palette;
    bool light3D;   // the window keeps the light 3-D shade
    bool whiteBox;  // the About box keeps its white background
  };
  const std::vector<Case> cases = {
      {"default", QApplication::palette(), true, true},
      {"dark", Dark(), false, false},
      {"high contrast black", HighContrastBlack(), false, false},
      {"high contrast white", HighContrastWhite(), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SchemeFor scheme(c.palette);
    const QColor window = form.palette().color(QPalette::Window);
    EXPECT_EQ(window == QColor(Colour3DLight), c.light3D) << window.name().toStdString();
    if (!c.light3D) {
      EXPECT_EQ(window, c.palette.color(QPalette::Window));
    }
    EXPECT_GE(Contrast(form.grbEncode->palette().color(QPalette::WindowText),
                       form.grbEncode->palette().color(QPalette::Window)),
              MinimumTextContrast);
    // The caption as drawn: its ink on the window's colour.
    const QImage picture = form.grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(4, 4)), window);
    const QRect caption = form.grbEncode->geometry().adjusted(8, -2, 0, 0);
    EXPECT_GE(InkContrast(picture, QRect(caption.topLeft(), QSize(120, 12)), window),
              MinimumTextContrast);

    // A window made under the scheme takes the same colours.
    const TForm1 fresh{dialogs, opener};
    EXPECT_EQ(fresh.palette().color(QPalette::Window), window);
    const TfrmAbout freshAbout{dialogs, opener};

    const QColor box = about.palette().color(QPalette::Window);
    EXPECT_EQ(freshAbout.palette().color(QPalette::Window), box);
    EXPECT_EQ(box == QColor(Qt::white), c.whiteBox) << box.name().toStdString();
    for (QLabel* label : {about.Label1, about.Label2}) {
      SCOPED_TRACE(label->objectName().toStdString());
      EXPECT_GE(Contrast(label->palette().color(QPalette::WindowText), box), MinimumTextContrast);
      const QImage drawn = label->grab().toImage();
      EXPECT_GE(InkContrast(drawn, drawn.rect(), box), MinimumTextContrast);
    }
  }
  // The default palette again: the window and the box as they were.
  EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Colour3DLight));
  EXPECT_EQ(about.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(about.Label2->palette().color(QPalette::WindowText), QColor(BrandGreen));
}

}  // namespace
}  // namespace morvane
