// The window's text areas: an editable plain text that lays out only what it shows.
//
// The text is held by a QTextDocument, which gives the editing, the cursors that follow edits
// and the undo history, but the document is never laid out as a whole. Each line keeps the
// summed advances of its characters at checkpoints some way apart, so that the scroll range and
// the place of any character are found without laying the line out; only the stretches of the
// lines that the area shows, and the stretch around a caret, are given a QTextLayout.
//
// Lines never wrap; Tab is left to the window, where it moves the focus.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QRect>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

class QMenu;
class QMimeData;
class QTextDocument;

namespace morvane {

class TextArea : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TextArea(QWidget* parent = nullptr);
  ~TextArea() override;

  // The text; its lines are the document's blocks.
  QTextDocument* document() const { return document_; }
  QString toPlainText() const;
  // Replaces the text and forgets the undo history, the caret at the start.
  void setPlainText(const QString& text);
  void clear();
  int blockCount() const;

  // Replaces the whole text as one step of the undo history, the caret and the view at the
  // start of the new text.
  void ReplaceAll(const QString& text);

  // The caret (position) and the selection (anchor to position). A cursor of the document
  // lays out the line it stands in when it is placed: the area itself keeps only positions.
  QTextCursor textCursor() const;
  void setTextCursor(const QTextCursor& cursor);
  int cursorPosition() const { return cursor_.position(); }
  int anchorPosition() const { return cursor_.anchor(); }
  void SetSelection(int anchor, int position);
  // The characters from one position to another, each line break as '\n'.
  QString Text(int from, int to) const;
  // Start, End, StartOfBlock, EndOfBlock, StartOfLine, EndOfLine, Up, Down, PreviousCharacter,
  // NextCharacter, Left, Right, PreviousWord, NextWord, WordLeft, WordRight.
  void moveCursor(QTextCursor::MoveOperation operation,
                  QTextCursor::MoveMode mode = QTextCursor::MoveAnchor);
  // The caret's rectangle in viewport pixels; that of another cursor's position.
  QRect cursorRect() const { return PositionRect(cursor_.position()); }
  QRect cursorRect(const QTextCursor& cursor) const;
  QRect PositionRect(int position) const;
  // The position of the text under a point of the viewport.
  int positionAt(const QPoint& point) const;
  void ensureCursorVisible();
  // The selected text, each line break as '\n', every other character as it is.
  QString selectedText() const;
  // How high a line is drawn, in pixels.
  qreal lineHeight() const { return pitch_; }

  // Undo, Redo, Cut, Copy, Paste, Delete and Select All; the caller owns the menu.
  QMenu* createStandardContextMenu();

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 public slots:
  void undo();
  void redo();
  void cut();
  void copy();
  void paste();
  void selectAll();

 signals:
  void cursorPositionChanged();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 public:
  // What the area knows of one line: its text, and the summed advances at its checkpoints.
  struct Line;

 private:
  friend class TextAreaLayout;
  // A caret and its anchor, placed without laying out the line they stand in.
  struct Caret {
    int at = 0;
    int from = 0;
    int position() const { return at; }
    int anchor() const { return from; }
    int selectionStart() const { return std::min(at, from); }
    int selectionEnd() const { return std::max(at, from); }
    bool hasSelection() const { return at != from; }
    void setPosition(int position, QTextCursor::MoveMode mode = QTextCursor::MoveAnchor) {
      at = position;
      if (mode == QTextCursor::MoveAnchor) from = position;
    }
  };
  // What the last edit was, so that a run of typing or deleting is one step of the undo.
  enum class Typing { None, Insert, Delete, Backspace };
  // The document changed from position from: removed characters went, added came.
  void DocumentChanged(int from, int removed, int added);
  const Line& LineOf(const QTextBlock& block) const;
  void Measure(Line& line) const;
  double Advance(char16_t c) const;
  // The laid-out stretch number piece of a line, at x 0 and y 0; the text being composed
  // shown at preeditAt unless it is negative.
  std::unique_ptr<QTextLayout> PieceLayout(const Line& line, std::size_t piece,
                                           int preeditAt = -1) const;
  std::size_t PieceAt(const Line& line, int index) const;
  std::size_t PieceAtX(const Line& line, double x) const;
  // x of a position within its line, from the line's left end.
  double XOf(const QTextBlock& block, int index) const;
  // The position in block nearest x from the line's left end.
  int IndexAtX(const QTextBlock& block, double x) const;
  double Top(int lineNumber) const;
  int FirstVisibleLine() const;
  int VisibleLines() const;
  void UpdateScrollBars();
  // Moves the caret to position, selecting from the anchor with KeepAnchor.
  void SetPosition(int position, QTextCursor::MoveMode mode, bool keepX = false);
  int NextPosition(int position) const;
  int PreviousPosition(int position) const;
  int NextWord(int position) const;
  int PreviousWord(int position) const;
  // Replaces the characters from one position to another with text, as one step of the undo
  // or, for a run of typing, as part of the step before; the caret after the new text.
  void Replace(int from, int to, const QString& text, Typing typing = Typing::None);
  void Insert(const QString& text);
  void RemoveSelection();
  void InsertFromMimeData(const QMimeData* data);
  bool HandleKey(QKeyEvent* event);
  void CursorChanged();
  void FontChanged();
  void RestartBlink();
  void CopyTo(int mode) const;
  // The word around position within its line, as the positions before and after it.
  std::pair<int, int> WordAt(int position) const;
  // Extends the selection being made with the mouse to the text under point, by words after a
  // double click.
  void SelectTo(const QPoint& point);
  void ShowContextMenu(const QPoint& at);
  // Whether point stands over the selected characters.
  bool InSelection(const QPoint& point) const;
  // Drags the selection out: moved or copied where it is dropped.
  void StartDrag();
  // Moves the characters from one position to another to position at, as one step of the undo,
  // and selects them there.
  void MoveText(int from, int to, int at);

  QTextDocument* document_;

  Caret cursor_;
  Typing lastTyping_ = Typing::None;
  int lastEnd_ = 0;
  // Where the last change of the document ended, and whether the area made it.
  int lastChangeEnd_ = 0;
  bool editing_ = false;
  // While ReplaceAll writes it, the whole new text.
  const QString* wholeText_ = nullptr;
  double margin_ = 4;
  double pitch_ = 16;
  double ascent_ = 12;
  double tabStop_ = 80;
  // The x a caret moving up and down keeps to, or negative.
  double wantedX_ = -1;
  mutable double widest_ = 0;
  mutable bool widestKnown_ = true;
  // Line data measured under another font than the current one is measured again.
  mutable unsigned generation_ = 1;
  mutable std::vector<float> advances_;
  QString preedit_;
  int preeditCursor_ = 0;
  // Whether the input method shows a caret in the text being composed.
  bool preeditCaret_ = true;
  // The input method's formats for the text being composed, from its start; none: underlined.
  QList<QTextLayout::FormatRange> preeditFormats_;
  bool caretOn_ = true;
  bool selecting_ = false;
  // After a double click, the word it selected: a drag then selects whole words from it.
  int wordFrom_ = -1;
  int wordTo_ = -1;
  // Where the pointer last was while selecting; outside the viewport the view scrolls on.
  QPoint selectingAt_;
  QBasicTimer autoScroll_;
  // A press over the selection, which a drag makes a drag of the selection.
  bool dragPending_ = false;
  QPoint pressedAt_;
  // While the selection is dragged: where it stood, and whether it was dropped in this area.
  bool dragging_ = false;
  int draggedFrom_ = 0;
  int draggedTo_ = 0;
  bool droppedHere_ = false;
  // The selection a screen reader was last told of.
  int toldFrom_ = 0;
  int toldTo_ = 0;
  // The characters the edit being made removes, for a screen reader; null when not known.
  const QString* removing_ = nullptr;
  // Since the last double click, for a third click that selects the line.
  QElapsedTimer doubleClicked_;
  QBasicTimer blink_;
};

}  // namespace morvane
