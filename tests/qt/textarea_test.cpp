// The text areas as an editor: keys, the mouse, the clipboard, the input method, undo and a
// screen reader's view, on short texts and on one line of hundreds of thousands of characters.
#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <string>
#include <vector>

#include "codepage/CodePage.h"
#include "qt/Main.h"
#include "tests/qt/Recorders.h"

namespace morvane {
namespace {

class TextAreaTest : public ::testing::Test {
 public:
  void SetUp() override {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    area->setFocus();
    QApplication::processEvents();
  }

  // The area holding text with the caret at position.
  void Start(const QString& text, int position) {
    area->setPlainText(text);
    area->SetSelection(position, position);
  }

  // The dark pixels of the viewport inside rect.
  int InkIn(const QRect& rect) const {
    const QImage image = area->viewport()->grab().toImage();
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x)
        if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 128) ++ink;
    return ink;
  }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(area, key, modifiers);
  }

  testing::RecordingDialogs dialogs;
  testing::RecordingOpener opener;
  TForm1 form{dialogs, opener};
  TextArea* area = form.mmEncode;
};

TEST_F(TextAreaTest, KeysEditAndMoveTheCaret) {
  struct Case {
    const char* name;
    QString text;
    int caret;
    std::function<void(TextAreaTest&)> keys;
    QString expected;
    int expectedCaret;
  };
  // Each character as a key that brings it, as a keyboard layout sends it.
  const auto type = [](const char* text) {
    return [text](TextAreaTest& t) {
      for (QChar c : QString::fromUtf8(text)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(t.area, &press);
      }
    };
  };
  const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, int times = 1) {
    return [=](TextAreaTest& t) {
      for (int i = 0; i < times; ++i) t.Key(k, m);
    };
  };
  const std::vector<Case> cases = {
      {"typing", "ab", 1, type("xy"), "axyb", 3},
      {"Korean typed", "", 0, type("한글"), QString::fromUtf8("한글"), 2},
      {"Backspace", "abc", 2, key(Qt::Key_Backspace), "ac", 1},
      {"Backspace at the start", "abc", 0, key(Qt::Key_Backspace), "abc", 0},
      {"Backspace joins lines", "ab\ncd", 3, key(Qt::Key_Backspace), "abcd", 2},
      {"Backspace takes a surrogate pair whole", QString::fromUtf8("a\U0001F600b"), 3,
       key(Qt::Key_Backspace), "ab", 1},
      {"Delete", "abc", 1, key(Qt::Key_Delete), "ac", 1},
      {"Delete at the end", "abc", 3, key(Qt::Key_Delete), "abc", 3},
      {"Delete joins lines", "ab\ncd", 2, key(Qt::Key_Delete), "abcd", 2},
      {"Enter breaks the line", "abcd", 2, key(Qt::Key_Return), "ab\ncd", 3},
      {"Home", "ab\ncd", 4, key(Qt::Key_Home), "ab\ncd", 3},
      {"End", "ab\ncdef\ng", 3, key(Qt::Key_End), "ab\ncdef\ng", 7},
      {"Ctrl+Home", "ab\ncd", 4, key(Qt::Key_Home, Qt::ControlModifier), "ab\ncd", 0},
      {"Ctrl+End", "ab\ncd", 1, key(Qt::Key_End, Qt::ControlModifier), "ab\ncd", 5},
      {"Left, Right", "abc", 1, key(Qt::Key_Right, Qt::NoModifier, 2), "abc", 3},
      {"Right past a line end", "ab\ncd", 2, key(Qt::Key_Right), "ab\ncd", 3},
      {"Left past a line start", "ab\ncd", 3, key(Qt::Key_Left), "ab\ncd", 2},
      {"Down keeps the column", "abcd\nefgh", 2, key(Qt::Key_Down), "abcd\nefgh", 7},
      {"Up to a shorter line", "a\nbcdef", 6, key(Qt::Key_Up), "a\nbcdef", 1},
      {"Shift+Left selects, typing replaces", "abcd", 3,
       [](TextAreaTest& t) {
         t.Key(Qt::Key_Left, Qt::ShiftModifier);
         t.Key(Qt::Key_Left, Qt::ShiftModifier);
         QTest::keyClicks(t.area, QStringLiteral("X"));
       },
       "aXd", 2},
      {"Ctrl+A and Delete", "ab\ncd", 1,
       [](TextAreaTest& t) {
         t.Key(Qt::Key_A, Qt::ControlModifier);
         t.Key(Qt::Key_Delete);
       },
       "", 0},
      {"Ctrl+Backspace takes the word", "one two", 7, key(Qt::Key_Backspace, Qt::ControlModifier),
       "one ", 4},
      {"Ctrl+Right to the next word", "one two three", 1, key(Qt::Key_Right, Qt::ControlModifier),
       "one two three", 4},
      {"Ctrl+Right from the last word to the line's end", "one two\nx", 5,
       key(Qt::Key_Right, Qt::ControlModifier), "one two\nx", 7},
      {"Ctrl+Right at a line end to the next line", "one\ntwo", 3,
       key(Qt::Key_Right, Qt::ControlModifier), "one\ntwo", 4},
      {"Ctrl+Left to the word's start", "one two", 6, key(Qt::Key_Left, Qt::ControlModifier),
       "one two", 4},
      {"Ctrl+Left over Korean words", QString::fromUtf8("첫째 둘째"), 5,
       key(Qt::Key_Left, Qt::ControlModifier, 2), QString::fromUtf8("첫째 둘째"), 0},
      {"Ctrl+Delete takes the rest of the word", "one two", 1,
       key(Qt::Key_Delete, Qt::ControlModifier), "otwo", 1},
      {"Right over a surrogate pair", QString::fromUtf8("a\U0001F600b"), 1, key(Qt::Key_Right),
       QString::fromUtf8("a\U0001F600b"), 3},
      {"Left over a surrogate pair", QString::fromUtf8("a\U0001F600b"), 3, key(Qt::Key_Left),
       QString::fromUtf8("a\U0001F600b"), 1},
      {"Right between Hangul syllables", QString::fromUtf8("한글"), 0, key(Qt::Key_Right),
       QString::fromUtf8("한글"), 1},
      {"Right over a syllable of conjoining jamo", QString::fromUtf8("\u1112\u1161\u11ABx"), 0,
       key(Qt::Key_Right), QString::fromUtf8("\u1112\u1161\u11ABx"), 3},
      {"Ctrl+End in a text ending in a line break", "ab\n", 0,
       key(Qt::Key_End, Qt::ControlModifier), "ab\n", 3},
      {"Typing after a final line break", "ab\n", 3, type("c"), "ab\nc", 4},
      {"PageDown moves a page of lines",
       QString(QStringLiteral("line\n")).repeated(60) + QStringLiteral("end"), 0,
       [](TextAreaTest& t) { t.Key(Qt::Key_PageDown); }, QString(), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.text, c.caret);
    c.keys(*this);
    if (c.expectedCaret < 0) {
      // A page: as many lines as the area shows, the caret on screen.
      const int lines = static_cast<int>((area->viewport()->height() - 4) / area->lineHeight());
      EXPECT_EQ(area->cursorPosition(), lines * 5);
      EXPECT_TRUE(area->viewport()->rect().contains(area->cursorRect().center()));
      continue;
    }
    EXPECT_EQ(area->toPlainText(), c.expected);
    EXPECT_EQ(area->cursorPosition(), c.expectedCaret);
  }
  // Tab leaves the area and types nothing.
  Start("ab", 1);
  Key(Qt::Key_Tab);
  EXPECT_EQ(area->toPlainText(), QStringLiteral("ab"));
  EXPECT_NE(QApplication::focusWidget(), area);
}

// A run of typing is one step of the undo, as a run of Backspace is; a move of the caret ends
// the run.
TEST_F(TextAreaTest, RunsOfTypingAreOneUndoStep) {
  Start("", 0);
  QTest::keyClicks(area, QStringLiteral("abc"));
  Key(Qt::Key_Left);
  QTest::keyClicks(area, QStringLiteral("X"));
  EXPECT_EQ(area->toPlainText(), QStringLiteral("abXc"));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(area->toPlainText(), QStringLiteral("abc"));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(area->toPlainText(), QString());
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(area->toPlainText(), QStringLiteral("abc"));
  Key(Qt::Key_End);
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(area->toPlainText(), QStringLiteral("a"));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(area->toPlainText(), QStringLiteral("abc"));
  // A written result, then typing: each is a step of its own.
  form.WriteArea(Area::Encode, "result");
  QTest::keyClicks(area, QStringLiteral("xy"));
  EXPECT_EQ(area->toPlainText(), QStringLiteral("xyresult"));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(area->toPlainText(), QStringLiteral("result"));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(area->toPlainText(), QStringLiteral("abc"));
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(area->toPlainText(), QStringLiteral("result"));
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(area->toPlainText(), QStringLiteral("xyresult"));
}

// The clipboard holds the characters exactly, a no-break space as itself and each line break as
// a line feed; a pasted CR LF is one line break.
TEST_F(TextAreaTest, CopyCutAndPasteKeepTheExactCharacters) {
  const QString text = QString::fromUtf8("a\u00a0b\n가\u3164");
  Start(text, 0);
  Key(Qt::Key_A, Qt::ControlModifier);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(area->toPlainText(), QString());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(area->Text(0, static_cast<int>(text.size())), text);
  EXPECT_EQ(area->document()->toRawText(), QString(text).replace(u'\n', QChar::ParagraphSeparator));
  QGuiApplication::clipboard()->setText(QStringLiteral("x\r\ny"));
  Start("", 0);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(area->toPlainText(), QStringLiteral("x\ny"));
  EXPECT_EQ(area->cursorPosition(), 3);
}

// A single line of 300,000 characters: the caret reaches its end, the stretch around the caret
// is drawn, and a click far along it lands on the character under the pointer.
TEST_F(TextAreaTest, ALongLineIsDrawnAndHitWhereItIsShown) {
  const QString digits = QStringLiteral("0123456789").repeated(30000);
  form.WriteArea(Area::Encode, digits.toStdString());
  ASSERT_EQ(area->blockCount(), 1);
  EXPECT_EQ(area->cursorPosition(), 0);
  EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
  Key(Qt::Key_End);
  EXPECT_EQ(area->cursorPosition(), digits.size());
  const QRect caret = area->cursorRect();
  ASSERT_TRUE(area->viewport()->rect().contains(caret.center()));
  EXPECT_GT(area->horizontalScrollBar()->value(), 300000);
  // The digits just before the caret are drawn.
  EXPECT_GT(InkIn(QRect(caret.left() - 60, caret.top(), 58, caret.height())), 20);

  // Scrolled back to somewhere in the middle, a click on a digit's left half puts the caret
  // before it, on its right half after it.
  area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum() / 2);
  QApplication::processEvents();
  const int middle = area->positionAt(QPoint(area->viewport()->width() / 2, caret.center().y()));
  ASSERT_GT(middle, 100000);
  for (int at : {middle, middle + 3, middle + 7}) {
    SCOPED_TRACE(at);
    const QRect left = area->PositionRect(at);
    const QRect right = area->PositionRect(at + 1);
    ASSERT_GT(right.left(), left.left());
    QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(left.left() + 1, left.center().y()));
    EXPECT_EQ(area->cursorPosition(), at);
    QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(right.left() - 1, left.center().y()));
    EXPECT_EQ(area->cursorPosition(), at + 1);
  }
  // Shift+click selects from the caret; the selection reads back exactly.
  QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    QPoint(area->PositionRect(middle + 10).left() + 1, caret.center().y()));
  EXPECT_EQ(area->selectedText(), digits.mid(middle + 8, 2));

  // The result written over the long line is one undo step; undone, the line comes back whole.
  form.WriteArea(Area::Encode, "short");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(area->toPlainText(), digits);
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(area->toPlainText(), QStringLiteral("short"));
}

// Typing far along a long line changes that line only there, and the scroll range follows.
TEST_F(TextAreaTest, TypingInALongLine) {
  const QString text = QString(200000, u'x');
  Start(text, 100000);
  const int range = area->horizontalScrollBar()->maximum();
  QTest::keyClicks(area, QStringLiteral("WWWW"));
  EXPECT_EQ(area->cursorPosition(), 100004);
  EXPECT_EQ(area->toPlainText(), text.left(100000) + QStringLiteral("WWWW") + text.mid(100000));
  EXPECT_GT(area->horizontalScrollBar()->maximum(), range);
  EXPECT_TRUE(area->viewport()->rect().contains(area->cursorRect().center()));
}

// Korean through the input method: the text being composed is shown but not yet held; the
// committed syllable is held and read back as its code-page bytes.
TEST_F(TextAreaTest, TheInputMethodComposesAndCommits) {
  Start("ab", 1);
  EXPECT_TRUE(area->testAttribute(Qt::WA_InputMethodEnabled));
  const QRect before = area->cursorRect();
  const QImage empty = area->viewport()->grab().toImage();
  {
    QInputMethodEvent composing(QString::fromUtf8("ㅎ"), {});
    QApplication::sendEvent(area, &composing);
  }
  EXPECT_EQ(area->toPlainText(), QStringLiteral("ab"));
  EXPECT_NE(area->viewport()->grab().toImage(), empty);
  {
    QInputMethodEvent composing(QString::fromUtf8("하"), {});
    QApplication::sendEvent(area, &composing);
  }
  {
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("한"));
    QApplication::sendEvent(area, &commit);
  }
  EXPECT_EQ(area->toPlainText(), QString::fromUtf8("a한b"));
  EXPECT_EQ(area->cursorPosition(), 2);
  EXPECT_EQ(form.ReadArea(Area::Encode), Utf8ToAnsi("a한b"));
  EXPECT_GT(area->cursorRect().left(), before.left());
  // What the input method asks: the text around the caret, the caret in it, where it is drawn.
  EXPECT_EQ(area->inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromUtf8("a한b"));
  EXPECT_EQ(area->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
  EXPECT_TRUE(area->inputMethodQuery(Qt::ImEnabled).toBool());
  const QRect shown = area->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_TRUE(area->rect().contains(shown.center()));
  // A commit that replaces the character before the caret.
  {
    QInputMethodEvent replace;
    replace.setCommitString(QString::fromUtf8("글"), -1, 1);
    QApplication::sendEvent(area, &replace);
  }
  EXPECT_EQ(area->toPlainText(), QString::fromUtf8("a글b"));
}

// The text being composed is drawn as the input method asks: here on a green ground without a
// caret; without a format of its own it is underlined.
TEST_F(TextAreaTest, TheTextBeingComposedIsDrawnInTheInputMethodsFormats) {
  Start("ab", 1);
  const auto greenPixels = [this] {
    const QImage image = area->viewport()->grab().toImage();
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == QColor(Qt::green)) ++green;
    return green;
  };
  QTextCharFormat format;
  format.setBackground(Qt::green);
  const QList<QInputMethodEvent::Attribute> attributes = {
      {QInputMethodEvent::TextFormat, 0, 1, format},
      {QInputMethodEvent::Cursor, 1, 0, QVariant()},
  };
  QInputMethodEvent composing(QString::fromUtf8("하"), attributes);
  QApplication::sendEvent(area, &composing);
  EXPECT_EQ(area->toPlainText(), QStringLiteral("ab"));
  const QRect syllable = area->PositionRect(1);
  EXPECT_GT(greenPixels(), syllable.height() * 4);
  QInputMethodEvent plain(QString::fromUtf8("하"), {});
  QApplication::sendEvent(area, &plain);
  EXPECT_EQ(greenPixels(), 0);
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("한"));
  QApplication::sendEvent(area, &commit);
  EXPECT_EQ(area->toPlainText(), QString::fromUtf8("a한b"));
}

// A screen reader reads and changes the characters, and follows the caret and the selection.
TEST_F(TextAreaTest, AScreenReaderReadsAndEditsTheText) {
  Start(QString::fromUtf8("첫 줄\n둘째\u00a0줄"), 0);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(area);
  ASSERT_NE(accessible, nullptr);
  EXPECT_TRUE(accessible->state().editable);
  EXPECT_TRUE(accessible->state().multiLine);
  QAccessibleTextInterface* text = accessible->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), 8);
  EXPECT_EQ(text->text(0, 8), QString::fromUtf8("첫 줄\n둘째\u00a0줄"));
  EXPECT_EQ(text->text(2, 6), QString::fromUtf8("줄\n둘째"));
  text->setSelection(0, 4, 6);
  EXPECT_EQ(area->selectedText(), QString::fromUtf8("둘째"));
  int start = 0, end = 0;
  text->selection(0, &start, &end);
  EXPECT_EQ(start, 4);
  EXPECT_EQ(end, 6);
  text->setCursorPosition(3);
  EXPECT_EQ(text->cursorPosition(), 3);
  EXPECT_EQ(text->selectionCount(), 0);
  const QRect first = text->characterRect(0);
  EXPECT_GT(first.width(), 1);
  EXPECT_EQ(text->offsetAtPoint(first.topLeft() + QPoint(1, first.height() / 2)), 0);
  QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
  ASSERT_NE(editable, nullptr);
  editable->insertText(0, QStringLiteral(">"));
  editable->replaceText(5, 7, QStringLiteral("2"));
  EXPECT_EQ(text->text(0, text->characterCount()), QString::fromUtf8(">첫 줄\n2\u00a0줄"));
  // The caret stood after the inserted character and follows it.
  EXPECT_EQ(area->cursorPosition(), 4);
}

// The mouse: a drag selects, a double click selects a word.
TEST_F(TextAreaTest, TheMouseSelects) {
  Start(QStringLiteral("alpha beta gamma\nsecond"), 0);
  const QPoint from = area->PositionRect(1).topLeft() + QPoint(1, 3);
  const QPoint to = area->PositionRect(4).topLeft() + QPoint(1, 3);
  QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), area->viewport()->mapToGlobal(QPointF(to)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area->viewport(), &move);
  QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_EQ(area->selectedText(), QStringLiteral("lph"));
  QTest::mouseDClick(area->viewport(), Qt::LeftButton, Qt::NoModifier,
                     area->PositionRect(8).topLeft() + QPoint(1, 3));
  EXPECT_EQ(area->selectedText(), QStringLiteral("beta"));
  // A third click at once selects the whole line.
  QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier,
                    area->PositionRect(8).topLeft() + QPoint(1, 3));
  EXPECT_EQ(area->selectedText(), QStringLiteral("alpha beta gamma"));
  // A double click on either half of a blank between words selects the word on that side.
  for (const auto& [position, word] :
       std::vector<std::pair<int, QString>>{{10, "beta"}, {11, "gamma"}, {22, "second"}}) {
    SCOPED_TRACE(position);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseDClick(area->viewport(), Qt::LeftButton, Qt::NoModifier,
                       area->PositionRect(position).topLeft() + QPoint(position == 11 ? -1 : 1, 3));
    EXPECT_EQ(area->selectedText(), word);
  }
}

// A tab reaches the next stop, a multiple of 80 pixels from the line's start, however far
// along the line it stands; the character after it is drawn and hit there.
TEST_F(TextAreaTest, TabsStopAtMultiplesOfTheirWidthAlongTheWholeLine) {
  for (int before : {1, 150, 1000}) {
    SCOPED_TRACE(before);
    const QString text = QString(before, u'x') + QStringLiteral("\ty\tz");
    Start(text, 0);
    const int start = area->PositionRect(0).left() + area->horizontalScrollBar()->value();
    const auto x = [&](int position) {
      area->SetSelection(position, position);
      return area->PositionRect(position).left() + area->horizontalScrollBar()->value() - start;
    };
    const int tab = x(before);
    const int y = x(before + 1);
    EXPECT_EQ(y % 80, 0) << y;
    EXPECT_GT(y, tab);
    EXPECT_LE(y - tab, 80);
    EXPECT_EQ(x(before + 3), y + 80 * ((x(before + 2) - y) / 80 + 1));
    // A click just right of the stop lands before the "y".
    const QRect at = area->PositionRect(before + 1);
    QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(at.left() + 1, at.center().y()));
    EXPECT_EQ(area->cursorPosition(), before + 1);
  }
}

// A selection is drawn over every character it holds, Korean and the boxes of bytes alike, from
// its first character's left edge to its last one's right edge and not beyond; the caret stands
// between syllables where a click puts it.
TEST_F(TextAreaTest, TheSelectionCoversWhatItHoldsAndNoMore) {
  form.WriteArea(Area::Encode, Utf8ToAnsi("a한글") + std::string("\x01\x7f") + Utf8ToAnsi("b 가"));
  const int size = area->document()->characterCount() - 1;
  ASSERT_EQ(size, 8);
  // Selected characters drawn red on blue: no pixel of the plain white background is left
  // between the selection's edges.
  QPalette colours = area->palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Highlight, Qt::blue);
  colours.setColor(QPalette::HighlightedText, Qt::red);
  area->setPalette(colours);
  area->viewport()->setPalette(colours);
  const auto highlighted = [&](const QImage& image, int x, const QRect& row) {
    for (int y = row.top(); y <= row.bottom(); ++y)
      if (image.pixelColor(x, y) == QColor(Qt::white)) return false;
    return true;
  };
  struct Case {
    int from;
    int to;
  };
  for (const Case c : {Case{0, 8}, Case{1, 3}, Case{3, 5}, Case{2, 6}}) {
    SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
    area->SetSelection(c.from, c.to);
    const QImage image = area->viewport()->grab().toImage();
    const QRect row = area->PositionRect(0);
    const int left = area->PositionRect(c.from).left();
    const int right = area->PositionRect(c.to).left();
    ASSERT_GT(right, left);
    int gaps = 0;
    for (int x = left + 1; x < right - 1; ++x)
      if (!highlighted(image, x, row)) ++gaps;
    EXPECT_EQ(gaps, 0);
    if (c.from > 0) {
      EXPECT_FALSE(highlighted(image, left - 2, row));
    }
    if (c.to < size) {
      EXPECT_FALSE(highlighted(image, right + 2, row));
    }
  }
  // A click on the right half of a syllable puts the caret after it, on its left half before it.
  area->SetSelection(0, 0);
  for (int at : {1, 2}) {
    SCOPED_TRACE(at);
    const QRect before = area->PositionRect(at);
    const QRect after = area->PositionRect(at + 1);
    const int middle = (before.left() + after.left()) / 2;
    QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(middle - 2, before.center().y()));
    EXPECT_EQ(area->cursorPosition(), at);
    QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(middle + 2, before.center().y()));
    EXPECT_EQ(area->cursorPosition(), at + 1);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
  }
  EXPECT_EQ(form.ReadArea(Area::Encode),
            Utf8ToAnsi("a한글") + std::string("\x01\x7f") + Utf8ToAnsi("b 가"));
}

// Text dragged from elsewhere and dropped on the area goes in where it falls, exactly.
TEST_F(TextAreaTest, DroppedTextGoesWhereItFalls) {
  Start(QStringLiteral("abcdef"), 0);
  QMimeData data;
  data.setText(QString::fromUtf8("한\u00a0"));
  const QPointF at = QPointF(area->PositionRect(3).topLeft()) + QPointF(1, 3);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area->viewport(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(area->Text(0, 8), QString::fromUtf8("abc한\u00a0def"));
  EXPECT_EQ(area->cursorPosition(), 5);
}

// Keys that select, and the other keys of the clipboard: Ctrl+Insert copies, Shift+Delete cuts,
// Shift+Insert pastes.
TEST_F(TextAreaTest, KeysSelectAndUseTheClipboard) {
  struct Case {
    const char* name;
    QString text;
    int caret;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    QString selected;
  };
  const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  const QString lines = QString(QStringLiteral("line\n")).repeated(60);
  const std::vector<Case> cases = {
      {"Ctrl+Shift+Right", "one two three", 0, {{Qt::Key_Right, ctrlShift}}, "one "},
      {"Ctrl+Shift+Right twice",
       "one two three",
       0,
       {{Qt::Key_Right, ctrlShift}, {Qt::Key_Right, ctrlShift}},
       "one two "},
      {"Ctrl+Shift+Left", "one two three", 13, {{Qt::Key_Left, ctrlShift}}, "three"},
      {"Shift+End", "one two\nx", 4, {{Qt::Key_End, Qt::ShiftModifier}}, "two"},
      {"Shift+Home", "x\none two", 6, {{Qt::Key_Home, Qt::ShiftModifier}}, "one "},
      {"Shift+PageDown", lines, 0, {{Qt::Key_PageDown, Qt::ShiftModifier}}, QString()},
      {"Shift+PageDown, Shift+PageUp back",
       lines,
       0,
       {{Qt::Key_PageDown, Qt::ShiftModifier}, {Qt::Key_PageUp, Qt::ShiftModifier}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.text, c.caret);
    for (const auto& [k, m] : c.keys) Key(k, m);
    if (c.selected.isNull()) {
      // A page of lines from the start.
      const int page = static_cast<int>((area->viewport()->height() - 4) / area->lineHeight());
      EXPECT_EQ(area->anchorPosition(), 0);
      EXPECT_EQ(area->selectedText(), lines.left(page * 5));
      continue;
    }
    EXPECT_EQ(area->selectedText(), c.selected);
  }

  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  Start(QString::fromUtf8("가나다"), 0);
  area->SetSelection(1, 2);
  Key(Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), QString::fromUtf8("나"));
  EXPECT_EQ(area->toPlainText(), QString::fromUtf8("가나다"));
  area->SetSelection(2, 3);
  Key(Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(clipboard->text(), QString::fromUtf8("다"));
  EXPECT_EQ(area->toPlainText(), QString::fromUtf8("가나"));
  area->SetSelection(0, 0);
  Key(Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(area->toPlainText(), QString::fromUtf8("다가나"));
  EXPECT_EQ(area->cursorPosition(), 1);
}

// The context menu as the window system asks for it (the menu key) and from Shift+F10: at the
// caret, with each entry enabled only when it can do something.
TEST_F(TextAreaTest, TheContextMenuOpensFromTheKeyboardWithItsEntriesEnabledAsTheyApply) {
  const auto openMenu = [this](bool menuKey) -> QMenu* {
    if (menuKey) {
      QWindow* window = form.windowHandle();
      const QPoint global = area->mapToGlobal(QPoint(2, 2));
      QWindowSystemInterface::handleContextMenuEvent(window, false, window->mapFromGlobal(global),
                                                     global, Qt::NoModifier);
    } else {
      Key(Qt::Key_F10, Qt::ShiftModifier);
    }
    QApplication::processEvents();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  };
  const auto closeMenu = [](QMenu* menu) {
    menu->close();
    QApplication::processEvents();
  };
  for (const bool menuKey : {true, false}) {
    SCOPED_TRACE(menuKey ? "menu key" : "Shift+F10");
    Start(QStringLiteral("alpha beta"), 7);
    QMenu* menu = openMenu(menuKey);
    ASSERT_NE(menu, nullptr);
    QStringList names;
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) names << action->objectName();
    EXPECT_EQ(names, QStringList({"edit-undo", "edit-redo", "edit-cut", "edit-copy", "edit-paste",
                                  "edit-delete", "select-all"}));
    // The menu stands by the caret, not at the pointer or the area's corner.
    const QRect caret(area->viewport()->mapToGlobal(area->cursorRect().topLeft()),
                      area->cursorRect().size());
    EXPECT_LE(std::abs(menu->geometry().top() - caret.center().y()), area->lineHeight());
    EXPECT_LE(std::abs(menu->geometry().left() - caret.center().x()), 2);
    closeMenu(menu);
    // Only one menu opens.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // With the caret scrolled out of view, the menu stands at the view's edge.
    Start(QString(QStringLiteral("line\n")).repeated(200), 0);
    area->verticalScrollBar()->setValue(100);
    menu = openMenu(menuKey);
    ASSERT_NE(menu, nullptr);
    const QRect view(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
    EXPECT_TRUE(view.contains(menu->geometry().topLeft())) << menu->geometry().top();
    closeMenu(menu);
  }

  struct Case {
    const char* name;
    std::function<void(TextAreaTest&)> make;
    std::vector<const char*> enabled;
  };
  const std::vector<Case> cases = {
      {"empty, clipboard empty",
       [](TextAreaTest& t) {
         t.area->setPlainText(QString());
         QGuiApplication::clipboard()->clear();
       },
       {}},
      {"text, no selection, clipboard text",
       [](TextAreaTest& t) {
         t.Start("abc", 1);
         QGuiApplication::clipboard()->setText(QStringLiteral("x"));
       },
       {"edit-paste", "select-all"}},
      {"a selection",
       [](TextAreaTest& t) {
         t.Start("abc", 1);
         QGuiApplication::clipboard()->clear();
         t.area->SetSelection(1, 3);
       },
       {"edit-cut", "edit-copy", "edit-delete", "select-all"}},
      {"after typing",
       [](TextAreaTest& t) {
         t.Start("", 0);
         QGuiApplication::clipboard()->clear();
         QTest::keyClicks(t.area, QStringLiteral("ab"));
       },
       {"edit-undo", "select-all"}},
      {"after an undo",
       [](TextAreaTest& t) {
         t.Start("", 0);
         QGuiApplication::clipboard()->clear();
         QTest::keyClicks(t.area, QStringLiteral("ab"));
         t.Key(Qt::Key_Z, Qt::ControlModifier);
       },
       {"edit-redo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(*this);
    QMenu* menu = openMenu(false);
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> enabled;
    for (QAction* action : menu->actions())
      if (!action->isSeparator() && action->isEnabled())
        enabled.push_back(action->objectName().toStdString());
    EXPECT_EQ(enabled, std::vector<std::string>(c.enabled.begin(), c.enabled.end()));
    closeMenu(menu);
  }
  // The entries do what they say: Delete takes the selection, Undo brings it back.
  Start("abc", 0);
  area->SetSelection(0, 2);
  QMenu* menu = openMenu(false);
  ASSERT_NE(menu, nullptr);
  menu->findChild<QAction*>(QStringLiteral("edit-delete"))->trigger();
  closeMenu(menu);
  EXPECT_EQ(area->toPlainText(), QStringLiteral("c"));
  menu = openMenu(false);
  ASSERT_NE(menu, nullptr);
  menu->findChild<QAction*>(QStringLiteral("edit-undo"))->trigger();
  closeMenu(menu);
  EXPECT_EQ(area->toPlainText(), QStringLiteral("abc"));
}

// Held beyond an edge while selecting, the pointer scrolls the view on and the selection grows
// with it, without moving further; letting go stops it.
TEST_F(TextAreaTest, SelectingBeyondAnEdgeScrollsOn) {
  QStringList lines;
  for (int i = 0; i < 400; ++i) lines << QStringLiteral("line %1 ").arg(i) + QString(300, u'x');
  Start(lines.join(u'\n'), 0);
  QWidget* viewport = area->viewport();
  const QPoint inside = area->PositionRect(1).center();
  const auto waitFor = [](const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) QTest::qWait(20);
    return done();
  };
  struct Edge {
    const char* name;
    QPoint beyond;
    QScrollBar* bar;
  };
  const std::vector<Edge> edges = {
      {"below", QPoint(inside.x(), viewport->height() + 5), area->verticalScrollBar()},
      {"right", QPoint(viewport->width() + 5, inside.y()), area->horizontalScrollBar()},
  };
  for (const Edge& edge : edges) {
    SCOPED_TRACE(edge.name);
    area->SetSelection(0, 0);
    area->verticalScrollBar()->setValue(0);
    area->horizontalScrollBar()->setValue(0);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseMove(viewport, edge.beyond);
    const int first = edge.bar->value();
    const int selected = area->cursorPosition();
    EXPECT_TRUE(waitFor([&] { return edge.bar->value() > first + 10; })) << edge.bar->value();
    EXPECT_GT(area->cursorPosition(), selected);
    EXPECT_EQ(area->anchorPosition(), 1);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, edge.beyond);
    const int stopped = edge.bar->value();
    QTest::qWait(200);
    EXPECT_EQ(edge.bar->value(), stopped);
  }
}

// After a double click a drag selects whole words, either way from the first one.
TEST_F(TextAreaTest, ADragAfterADoubleClickSelectsWholeWords) {
  Start(QString::fromUtf8("one two three 넷째 five"), 0);
  QWidget* viewport = area->viewport();
  const auto at = [this](int position) {
    return area->PositionRect(position).center() + QPoint(1, 0);
  };
  struct Case {
    const char* name;
    int to;
    QString selected;
  };
  const std::vector<Case> cases = {
      {"into a later word", 15, QString::fromUtf8("two three 넷째")},
      {"into an earlier word", 1, QString::fromUtf8("one two")},
      {"within the first word", 5, QString::fromUtf8("two")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at(5));
    ASSERT_EQ(area->selectedText(), QStringLiteral("two"));
    QTest::mouseMove(viewport, at(c.to));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at(c.to));
    EXPECT_EQ(area->selectedText(), c.selected);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
  }
  // A plain drag afterwards selects by characters again.
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier,
                    area->PositionRect(1).topLeft() + QPoint(1, 3));
  QTest::mouseMove(viewport, area->PositionRect(6).topLeft() + QPoint(1, 3));
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier,
                      area->PositionRect(6).topLeft() + QPoint(1, 3));
  EXPECT_EQ(area->selectedText(), QStringLiteral("ne tw"));
}

// The selection dragged out of the area: moved where it is dropped, in the area or in the other
// one, or copied there with Ctrl; dropped on itself it stays. A click on the selection without
// a drag puts the caret there.
TEST_F(TextAreaTest, TheSelectionIsDraggedOut) {
  Start(QStringLiteral("alpha beta gamma"), 0);
  area->SetSelection(6, 10);
  QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier,
                    area->PositionRect(8).center() + QPoint(1, 0));
  EXPECT_EQ(area->cursorPosition(), 8);
  EXPECT_EQ(area->anchorPosition(), 8);
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "a drag needs a window system's drag and drop";

  TextArea* lower = form.mmDecode;
  struct Case {
    const char* name;
    bool toLower;
    int at;
    Qt::KeyboardModifiers modifiers;
    QString upper;
    QString lowerText;
    QString selected;
  };
  const std::vector<Case> cases = {
      {"moved along the area", false, 16, Qt::NoModifier, "alpha  gammabeta", "xy", "beta"},
      {"moved to its start", false, 0, Qt::NoModifier, "betaalpha  gamma", "xy", "beta"},
      {"dropped on itself", false, 8, Qt::NoModifier, "alpha beta gamma", "xy", "beta"},
      {"copied along the area", false, 16, Qt::ControlModifier, "alpha beta gammabeta", "xy", ""},
      {"moved to the other area", true, 1, Qt::NoModifier, "alpha  gamma", "xbetay", ""},
      {"copied to the other area", true, 1, Qt::ControlModifier, "alpha beta gamma", "xbetay",
       "beta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window system has finished with the drag before.
    QTest::qWait(300);
    Start(QStringLiteral("alpha beta gamma"), 0);
    area->SetSelection(6, 10);
    lower->setPlainText(QStringLiteral("xy"));
    TextArea* target = c.toLower ? lower : area;
    const QPoint press = area->PositionRect(7).center() + QPoint(1, 0);
    const QPoint drop = target->PositionRect(c.at).center();
    // Should the drag not end, it is called off rather than left hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QDrag::cancel(); });
    guard.start(10000);
    QTimer::singleShot(100, [&] {
      for (int i = 0; i < 3; ++i) {
        QTest::mouseEvent(QTest::MouseMove, target->viewport(), Qt::NoButton, c.modifiers,
                          drop + QPoint(i % 2, 0));
        QTest::qWait(100);
      }
      QTest::mouseRelease(target->viewport(), Qt::LeftButton, c.modifiers, drop);
    });
    QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, press);
    // The drag starts here and ends once it is dropped.
    QTest::mouseMove(area->viewport(), press + QPoint(30, 0));
    for (int i = 0; i < 20 && area->toPlainText() == QStringLiteral("alpha beta gamma") &&
                    lower->toPlainText() == QStringLiteral("xy");
         ++i)
      QTest::qWait(50);
    guard.stop();
    EXPECT_EQ(area->toPlainText(), c.upper);
    EXPECT_EQ(lower->toPlainText(), c.lowerText);
    if (!c.selected.isEmpty()) {
      EXPECT_EQ(area->selectedText(), c.selected);
    }
    // One step of the undo brings the area back.
    if (c.upper != QStringLiteral("alpha beta gamma")) {
      area->undo();
      EXPECT_EQ(area->toPlainText(), QStringLiteral("alpha beta gamma"));
    }
  }
}

// On a system with a selection clipboard a selection is offered there however it was made, and
// a middle click pastes it where it falls.
TEST_F(TextAreaTest, TheSelectionIsOfferedAndAMiddleClickPastesIt) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard->supportsSelection()) GTEST_SKIP() << "no selection clipboard on this platform";
  const QString lines = QString(QStringLiteral("line\n")).repeated(60);
  struct Case {
    const char* name;
    std::function<void(TextAreaTest&)> select;
    QString offered;
  };
  const std::vector<Case> cases = {
      {"Shift+Right", [](TextAreaTest& t) { t.Key(Qt::Key_Right, Qt::ShiftModifier); }, "l"},
      {"Shift+PageDown", [](TextAreaTest& t) { t.Key(Qt::Key_PageDown, Qt::ShiftModifier); },
       QString()},
      {"Ctrl+A", [](TextAreaTest& t) { t.Key(Qt::Key_A, Qt::ControlModifier); }, lines},
      {"a double click",
       [](TextAreaTest& t) {
         QTest::mouseDClick(t.area->viewport(), Qt::LeftButton, Qt::NoModifier,
                            t.area->PositionRect(1).center());
       },
       "line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(lines, 0);
    clipboard->clear(QClipboard::Selection);
    c.select(*this);
    EXPECT_EQ(clipboard->text(QClipboard::Selection),
              c.offered.isNull() ? area->selectedText() : c.offered);
    EXPECT_FALSE(area->selectedText().isEmpty());
  }
  Start(QStringLiteral("abc"), 0);
  clipboard->setText(QString::fromUtf8("한\u00a0"), QClipboard::Selection);
  QTest::mouseClick(area->viewport(), Qt::MiddleButton, Qt::NoModifier,
                    area->PositionRect(2).topLeft() + QPoint(1, 3));
  EXPECT_EQ(area->Text(0, 5), QString::fromUtf8("ab한\u00a0c"));
}

// The wheel scrolls the view, a tilted wheel sideways; with 100,000 short lines the scroll bar
// reaches the last one and the wheel and the keys get there.
TEST_F(TextAreaTest, TheWheelAndTheScrollBarsReachEveryLine) {
  QStringList lines;
  for (int i = 0; i < 100000; ++i) lines << QStringLiteral("%1").arg(i);
  lines[5] += QString(2000, u'x');
  area->setPlainText(lines.join(u'\n'));
  ASSERT_EQ(area->blockCount(), 100000);
  QScrollBar* vertical = area->verticalScrollBar();
  QScrollBar* horizontal = area->horizontalScrollBar();
  const int shown = static_cast<int>((area->viewport()->height() - 4) / area->lineHeight());
  EXPECT_EQ(vertical->maximum(), 100000 - shown);
  const auto wheel = [this](QPoint delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* viewport = area->viewport();
    const QPointF at = viewport->rect().center();
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), delta, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  };
  wheel(QPoint(0, -120));
  EXPECT_EQ(vertical->value(), QApplication::wheelScrollLines());
  wheel(QPoint(0, 120));
  EXPECT_EQ(vertical->value(), 0);
  wheel(QPoint(-120, 0));
  EXPECT_GT(horizontal->value(), 0);
  EXPECT_EQ(vertical->value(), 0);
  vertical->setValue(vertical->maximum());
  QApplication::processEvents();
  // The last line is drawn and hit at the bottom.
  horizontal->setValue(0);
  const QPoint last(area->PositionRect(area->document()->characterCount() - 1).center());
  EXPECT_EQ(area->positionAt(QPoint(2, last.y())), area->document()->lastBlock().position());
  EXPECT_TRUE(area->viewport()->rect().contains(last));
  // Typing at the end of so many lines keeps the caret in view.
  vertical->setValue(0);
  Key(Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(area, QStringLiteral("!"));
  EXPECT_TRUE(area->toPlainText().endsWith(QStringLiteral("99999!")));
  EXPECT_TRUE(area->viewport()->rect().contains(area->cursorRect().center()));
}

// A screen reader is told of each change with the characters that went and came, and of each
// change of the selection.
TEST_F(TextAreaTest, AScreenReaderIsToldOfChangesAndOfTheSelection) {
  static std::vector<std::string>* told = nullptr;
  std::vector<std::string> events;
  told = &events;
  QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
    if (!told) return;
    const auto utf8 = [](const QString& s) { return s.toStdString(); };
    switch (event->type()) {
      case QAccessible::TextInserted: {
        auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        told->push_back("insert " + std::to_string(e->changePosition()) + " " +
                        utf8(e->textInserted()));
        break;
      }
      case QAccessible::TextRemoved: {
        auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        told->push_back("remove " + std::to_string(e->changePosition()) + " " +
                        utf8(e->textRemoved()));
        break;
      }
      case QAccessible::TextUpdated: {
        auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        told->push_back("update " + std::to_string(e->changePosition()) + " " +
                        utf8(e->textRemoved()) + ">" + utf8(e->textInserted()));
        break;
      }
      case QAccessible::TextSelectionChanged: {
        auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
        told->push_back("select " + std::to_string(e->selectionStart()) + " " +
                        std::to_string(e->selectionEnd()));
        break;
      }
      default:
        break;
    }
  });
  QAccessible::setActive(true);
  if (!QAccessible::isActive()) {
    told = nullptr;
    QAccessible::installUpdateHandler(nullptr);
    GTEST_SKIP() << "no screen reader's bridge on this platform: events are not sent";
  }
  Start(QString::fromUtf8("가나다라"), 4);
  events.clear();
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Left, Qt::ShiftModifier);
  Key(Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClicks(area, QStringLiteral("X"));
  Key(Qt::Key_Left, Qt::ShiftModifier);
  Key(Qt::Key_Right);
  told = nullptr;
  QAccessible::installUpdateHandler(nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"remove 3 라", "select 2 3", "select 1 3",
                                              "update 1 나다>X", "select 1 2", "select 2 2"}));
}

}  // namespace
}  // namespace morvane
