// The text areas as an editor: keys, the mouse, the clipboard, the input method, undo and a
// screen reader's view, on short texts and on one line of hundreds of thousands of characters.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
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

}  // namespace
}  // namespace morvane
