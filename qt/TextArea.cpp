/*
 * Shows and edits plain text in a scrolled view, one unwrapped row per block of a QTextDocument.
 * The document holds the text and its undo steps, but its layout is a stub that passes each change
 * to DocumentChanged, which marks the touched lines stale, resets the scroll bars and informs
 * screen readers. Lines are measured on demand from a table of character advances and cut into
 * short stretches, and drawing and hit tests lay out just the stretches they need. Keys, menu,
 * mouse and input method mostly change text through Replace, which sets the caret itself while
 * editing_ keeps DocumentChanged from moving it. Caret moves end in CursorChanged, which scrolls,
 * repaints and tells listeners. A font change voids the advances and the measured lines together,
 * so both have to be reset in one go.
 */
#include "qt/TextArea.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>

namespace morvane {

// Checkpoints stand about this many characters apart; a stretch between two is laid out whole.
constexpr int PieceLength = 128;
// How far around the caret the input method and the word and character moves look.
constexpr int Reach = 1024;

// What the area remembers of one block, hung on the block as its user data and deleted with it.
// starts and xs have the same length, one more than there are stretches: 300 plain characters give
// starts 0, 128, 256, 300. An empty line has starts 0, 0 and xs 0, 0, so stretch 0 can be read in
// any measured line.
struct TextArea::Line : QTextBlockUserData {
  // Measured under this generation of the area's font; 0 once the line has changed.
  unsigned generation = 0;
  // Kept as one string because the boundary finders need the characters side by side; it may share
  // its storage with the string given to ReplaceAll.
  QString text;
  // Where each stretch starts and the x there; a last entry for the line's end and width.
  std::vector<int> starts;
  // Counted from the line's start, without margin or scrolling, so a line that merely moves up or
  // down stays valid. PieceAtX searches them by halving, which needs them in ascending order.
  std::vector<double> xs;
};

// The document's layout, which lays out nothing: it tells the area what changed.
class TextAreaLayout final : public QAbstractTextDocumentLayout {
 public:
  // The area is not owned here: it owns the document, which owns this layout.
  TextAreaLayout(QTextDocument* document, TextArea* area)
      : QAbstractTextDocumentLayout(document), area_(area) {}

  // This and the answers below are empty because TextArea does the work itself: paintEvent draws,
  // positionAt finds positions and UpdateScrollBars works out the size.
  void draw(QPainter*, const PaintContext&) override {}
  int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
  int pageCount() const override { return 1; }
  QSizeF documentSize() const override { return {}; }
  QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
  QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }

 protected:
  // Qt calls this when the outermost edit block ends, so a removal and an insertion made in one
  // block arrive as a single change with both counts.
  void documentChanged(int from, int removed, int added) override {
    area_->DocumentChanged(from, removed, added);
  }

 private:
  TextArea* area_;
};

namespace {

// Tells Measure where a stretch must not begin. A letter and the marks after it have to be shaped
// in one layout; cut apart, they would be drawn as separate characters.
bool StartsNoCluster(QChar c) {
  // The zero width joiner is tested by its code because Unicode classes it as a format character,
  // which isMark() does not report.
  const char16_t u = c.unicode();
  // Marks, the second half of a surrogate pair and the vowels and finals of conjoining jamo
  // belong to the character before them.
  return c.isLowSurrogate() || c.isMark() || (u >= 0x1160 && u <= 0x11FF) ||
         (u >= 0xD7B0 && u <= 0xD7FF) || u == 0x200D;
}

// The area to a screen reader: an editable text whose characters it can read and change.
class TextAreaAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
 public:
  // The role makes screen readers treat the widget as an edit field; the two text interfaces below
  // supply the content.
  explicit TextAreaAccessible(QWidget* widget)
      : QAccessibleWidget(widget, QAccessible::EditableText) {}

  // The casts matter: with several base classes each interface sits at its own address inside the
  // object, and the caller gets a bare void pointer that it uses as that interface.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }
  // The value of an edit field is its whole text; name, description and the rest come from the
  // widget as usual.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return text(0, characterCount());
    return QAccessibleWidget::text(t);
  }

  // Both results are zeroed first, so a wrong index or a bare caret reads as the empty range 0 to
  // 0. The caret may stand before the anchor, hence the minimum and maximum.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !selectionCount()) return;
    *start = std::min(Area()->cursorPosition(), Area()->anchorPosition());
    *end = std::max(Area()->cursorPosition(), Area()->anchorPosition());
  }
  int selectionCount() const override {
    return Area()->cursorPosition() != Area()->anchorPosition() ? 1 : 0;
  }
  // The area has a single selection, so adding one replaces what was selected.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  // Putting the caret where it already stands drops the anchor there, which ends the selection and
  // leaves the text alone.
  void removeSelection(int) override { setCursorPosition(cursorPosition()); }
  // start becomes the anchor and end the caret, so a start greater than end selects backwards.
  // Offsets outside the text are pulled to its ends.
  void setSelection(int, int start, int end) override {
    Area()->SetSelection(Clamp(start), Clamp(end));
  }
  int cursorPosition() const override { return Area()->cursorPosition(); }
  void setCursorPosition(int position) override { setSelection(0, position, position); }
  QString text(int start, int end) const override { return Area()->Text(Clamp(start), Clamp(end)); }
  // QTextDocument also counts the separator that closes its last block: "abc" counts 4 and an
  // empty document 1, so one is taken off.
  int characterCount() const override { return Area()->document()->characterCount() - 1; }
  // The width is the distance between the caret places before and after the character. At a line
  // break the second place is on another row, and at the end of the text both are the same; either
  // way the width is 1. The result is in screen coordinates.
  QRect characterRect(int offset) const override {
    const QRect left = Area()->PositionRect(Clamp(offset));
    const QRect right = Area()->PositionRect(Clamp(offset + 1));
    const int width = right.top() == left.top() ? std::max(1, right.left() - left.left()) : 1;
    const QRect rect(left.topLeft(), QSize(width, left.height()));
    return rect.translated(Area()->viewport()->mapToGlobal(QPoint(0, 0)));
  }
  // The reverse of characterRect, from screen coordinates; a point beside the text gives the
  // nearest position, not an error.
  int offsetAtPoint(const QPoint& point) const override {
    return Area()->positionAt(Area()->viewport()->mapFromGlobal(point));
  }
  // The substring becomes the selection, with the caret at its start, because ensureCursorVisible
  // follows the caret and it is the start that should come into view.
  void scrollToSubstring(int start, int end) override {
    setSelection(0, end, start);
    Area()->ensureCursorVisible();
  }
  // Plain text has no formats, so one run without attributes covers the whole text whatever the
  // offset.
  QString attributes(int offset, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    (void)offset;
    return {};
  }

  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  // Writes to the document directly and not through Replace, so editing_ stays false and
  // DocumentChanged moves the caret and anchor along with the text. The edit block makes removal
  // and insertion one undo step.
  void replaceText(int start, int end, const QString& text) override {
    QTextCursor cursor(Area()->document());
    // Placed inside the edit, the cursor lays nothing out.
    cursor.beginEditBlock();
    cursor.setPosition(Clamp(start));
    cursor.setPosition(Clamp(end), QTextCursor::KeepAnchor);
    cursor.insertText(text);
    // DocumentChanged runs from here, once for the whole replacement.
    cursor.endEditBlock();
  }

 private:
  // The cast holds because AccessibleArea creates this object just for widgets that Qt asks about
  // under the area's class name.
  TextArea* Area() const { return static_cast<TextArea*>(widget()); }
  int Clamp(int offset) const { return std::clamp(offset, 0, characterCount()); }
};

// Qt offers each class name of an object to its factories; a null answer lets it try another. The
// key is the class name with its namespace, so renaming the class or moving it to another
// namespace has to be repeated here.
QAccessibleInterface* AccessibleArea(const QString& key, QObject* object) {
  if (key == QLatin1String("morvane::TextArea") && object && object->isWidgetType())
    return new TextAreaAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

}  // namespace

TextArea::TextArea(QWidget* parent)
    : QAbstractScrollArea(parent), document_(new QTextDocument(this)) {
  // A static initialiser runs once, so the factory is installed with the first area and not again
  // for later ones.
  static const bool accessible = [] {
    QAccessible::installFactory(&AccessibleArea);
    return true;
  }();
  (void)accessible;
  // Set before any text arrives: without it the document would use Qt's own full layout, and
  // DocumentChanged would hear of nothing.
  document_->setDocumentLayout(new TextAreaLayout(document_, this));
  setFocusPolicy(Qt::StrongFocus);
  // Without this attribute Qt sends the widget no input method events, and composed text such as
  // Hangul could not be entered.
  setAttribute(Qt::WA_InputMethodEnabled);
  setInputMethodHints(Qt::ImhMultiLine);
  viewport()->setCursor(Qt::IBeamCursor);
  // Text dropped on the area is inserted where it falls.
  viewport()->setAcceptDrops(true);
  // Fills pitch_, ascent_ and the table of advances. Measuring a line that has characters reads
  // that table, so this has to happen before the area gets text.
  FontChanged();
}

TextArea::~TextArea() = default;

// ---- The text -----------------------------------------------------------------------------------

QString TextArea::toPlainText() const {
  // Line breaks come out as \n. QTextDocument also turns no-break spaces into plain ones here,
  // while Text() keeps them.
  return document_->toPlainText();
}

// Starts afresh: QTextDocument drops its undo history here, so the old text cannot be brought
// back. ReplaceAll is the variant that can be undone.
void TextArea::setPlainText(const QString& text) {
  document_->setPlainText(text);
  lastTyping_ = Typing::None;
  SetPosition(0, QTextCursor::MoveAnchor);
}

void TextArea::clear() {
  setPlainText(QString());
}

int TextArea::blockCount() const {
  return document_->blockCount();
}

void TextArea::ReplaceAll(const QString& text) {
  // A text of one line becomes the line's own: the area keeps a share of it, not a copy.
  const QScopedValueRollback<const QString*> whole(wholeText_,
                                                   text.data_ptr().isMutable() ? &text : nullptr);
  // DocumentChanged runs inside this call and reaches LineOf, which takes the string behind
  // wholeText_ if the document is then one line of that size. A string that does not own its
  // characters, such as a literal, is not offered, since the line could outlive them.
  Replace(0, document_->characterCount() - 1, text);
  // Replace has left the caret, and with it the view, at the end of the new text; the bars and the
  // caret go back to the beginning.
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  SetPosition(0, QTextCursor::MoveAnchor);
}

// Replaces from..to with text as one undo step, or as part of the last one, and leaves the caret
// behind the new text. Breaks in text should be single \n characters, because the caret is placed
// by text.size().
void TextArea::Replace(int from, int to, const QString& text, Typing typing) {
  // Edits of one kind that follow each other without a caret move share an undo step. An "a" typed
  // at 5 sets lastEnd_ to 6; a "b" typed at 6 joins it, and one undo removes both. SetPosition and
  // SetSelection reset lastTyping_, so after a click a new step begins.
  const bool join = typing != Typing::None && typing == lastTyping_ &&
                    cursor_.position() == lastEnd_ && !cursor_.hasSelection();
  // A screen reader is told which characters went; they are copied only while one listens.
  const bool told = QAccessible::isActive();
  const QString removed = told ? Text(from, to) : QString();
  {
    const QScopedValueRollback<const QString*> removing(removing_, told ? &removed : nullptr);
    // Tells DocumentChanged that the caret is taken care of here; otherwise it would also shift it
    // by the size of the change.
    const QScopedValueRollback<bool> editing(editing_, true);
    QTextCursor edit(document_);
    // Placed inside the edit, the cursor lays nothing out.
    if (join)
      edit.joinPreviousEditBlock();
    else
      edit.beginEditBlock();
    edit.setPosition(from);
    edit.setPosition(to, QTextCursor::KeepAnchor);
    edit.insertText(text);
    // DocumentChanged runs in here and reads removing_ and editing_, so the block has to end
    // before the two guards go out of scope.
    edit.endEditBlock();
  }
  cursor_.setPosition(from + static_cast<int>(text.size()));
  // Recorded for the next edit's join test. CursorChanged leaves both values alone, whereas
  // SetPosition would end the run of typing.
  lastTyping_ = typing;
  lastEnd_ = cursor_.position();
  // -1 means that no column is remembered; the next move up or down takes it from the caret.
  wantedX_ = -1;
  CursorChanged();
}

// Joins the parts of the lines between two positions with \n. In "ab\ncd" the range 1 to 4 takes
// "b" from the first line, the break because 4 lies beyond its end at 2, and "c" from the second,
// giving "b\nc". An empty or reversed range gives an empty string.
QString TextArea::Text(int from, int to) const {
  QString result;
  if (from >= to) return result;
  for (QTextBlock block = document_->findBlock(from); block.isValid() && block.position() < to;
       block = block.next()) {
    const int start = block.position();
    const QString& text = LineOf(block).text;
    const int size = static_cast<int>(text.size());
    const int first = std::max(from - start, 0);
    const int last = std::min(to - start, size);
    if (first < last) result += QStringView(text).mid(first, last - first);
    if (to > start + size && block.next().isValid()) result += u'\n';
  }
  return result;
}

// Runs after any change of the document, from this class or from elsewhere. The steps depend on
// their order: lines are marked stale first, then the scroll bars measure them, and screen readers
// are told last, when Text() can read the new state.
void TextArea::DocumentChanged(int from, int removed, int added) {
  // undo and redo read this to put the caret behind what they changed.
  lastChangeEnd_ = from + added;
  if (!editing_) {
    // A change the area did not make: the caret and anchor follow the text they stood in.
    const int last = document_->characterCount() - 1;
    // Text behind the change shifts by the difference, and a position inside the removed part goes
    // to the end of the new one. With from 10, removed 5 and added 2, a caret at 20 goes to 17 and
    // one at 13 goes to 12. When nothing is removed, a caret at the insertion point moves behind
    // the new text.
    const auto follow = [&](int& position) {
      if (position >= from + removed)
        position += added - removed;
      else if (position > from)
        position = from + added;
      position = std::clamp(position, 0, last);
    };
    follow(cursor_.at);
    follow(cursor_.from);
    // The next typed character must not join an undo step that came before this foreign change.
    lastTyping_ = Typing::None;
  }
  // When from + added lies past the end, this block is invalid and the loop below runs through to
  // the last block.
  const QTextBlock last = document_->findBlock(from + added);
  for (QTextBlock block = document_->findBlock(from); block.isValid(); block = block.next()) {
    // Just the lines the change touched are measured again. A block without user data has not been
    // measured yet, so there is nothing to mark.
    if (auto* line = static_cast<Line*>(block.userData())) line->generation = 0;
    if (block == last) break;
  }
  widestKnown_ = false;
  UpdateScrollBars();
  viewport()->update();
  if (QAccessible::isActive()) {
    // Where the removed characters are not known (undo, redo, another's edit), as many blanks
    // stand for them: a screen reader's count of the characters stays right.
    const QString went =
        removing_ && removing_->size() == removed ? *removing_ : QString(removed, u' ');
    const QString came = Text(from, from + added);
    // Qt has separate events for inserted, removed and replaced text; the counts choose the one
    // that fits.
    if (removed == 0) {
      QAccessibleTextInsertEvent changed(this, from, came);
      QAccessible::updateAccessibility(&changed);
    } else if (added == 0) {
      QAccessibleTextRemoveEvent changed(this, from, went);
      QAccessible::updateAccessibility(&changed);
    } else {
      QAccessibleTextUpdateEvent changed(this, from, went, came);
      QAccessible::updateAccessibility(&changed);
    }
  }
}

// Hands out a line's measurements, bringing them up to date first if the text or the font has
// changed since. The reference belongs to the block, so it should not be kept across a change of
// the document.
const TextArea::Line& TextArea::LineOf(const QTextBlock& block) const {
  auto* line = static_cast<Line*>(block.userData());
  if (!line) {
    line = new Line;
    // setUserData is not const, so it is called on a copy of the handle, which refers to the same
    // block. The block owns the Line from then on.
    QTextBlock(block).setUserData(line);
  }
  if (line->generation != generation_) {
    // length() counts the block's separator, hence the 1 taken off. With one block of the same
    // size the line can share the caller's string, and a very long result is not copied once more.
    if (wholeText_ && block.position() == 0 && block.length() - 1 == wholeText_->size() &&
        document_->blockCount() == 1)
      line->text = *wholeText_;
    else
      line->text = block.text();
    // Measure reads line.text, so the text has to be set before it; the generation is written
    // last, when both agree.
    Measure(*line);
    line->generation = generation_;
  }
  return *line;
}

// The width of one UTF-16 unit in the current font, measured at its first use and then read from
// the table, where a negative entry means not yet measured. FontChanged empties the table.
double TextArea::Advance(char16_t c) const {
  float& advance = advances_[c];
  if (advance < 0) {
    const QFontMetricsF metrics(font(), viewport());
    advance = static_cast<float>(metrics.horizontalAdvance(QString(QChar(c))));
  }
  return advance;
}

// Finds the x of each checkpoint by adding up the widths of single characters. No text is shaped
// here, which keeps long lines cheap; places inside a stretch come from PieceLayout.
void TextArea::Measure(Line& line) const {
  line.starts.clear();
  line.xs.clear();
  const QChar* text = line.text.constData();
  const int size = static_cast<int>(line.text.size());
  // Enough for the starts plus the closing entry: 300 / 128 + 2 is 4, for 0, 128, 256 and 300.
  line.starts.reserve(static_cast<std::size_t>(size / PieceLength + 2));
  line.xs.reserve(line.starts.capacity());
  const float* advances = advances_.data();
  double x = 0;
  // The second condition gives an empty line one stretch, which XOf and paintEvent rely on.
  for (int start = 0; start < size || line.starts.empty();) {
    int end = std::min(size, start + PieceLength);
    while (end < size && StartsNoCluster(text[end])) ++end;
    line.starts.push_back(start);
    line.xs.push_back(x);
    // Most stretches hold no tab, no surrogate and only characters measured before: their
    // advances are summed on four lanes.
    float lanes[4] = {0, 0, 0, 0};
    // Turns false at the first character that needs care; both loops then stop, the sums are
    // thrown away and the stretch is done again one character at a time. That pass fills the
    // table, so a similar stretch can take the short way later.
    bool plain = true;
    int i = start;
    for (; i + 4 <= end && plain; i += 4) {
      // Four separate sums do not wait for one another, so the processor can add them side by
      // side. They are floats over one short stretch, and the running x is a double, so rounding
      // does not pile up along a long line.
      for (int k = 0; k < 4; ++k) {
        const char16_t c = text[i + k].unicode();
        const float advance = advances[c];
        plain = plain && advance >= 0 && c != u'\t' && !QChar::isSurrogate(c);
        lanes[k] += advance;
      }
    }
    // The one to three characters that did not fill a group of four.
    for (; i < end && plain; ++i) {
      const char16_t c = text[i].unicode();
      plain = advances[c] >= 0 && c != u'\t' && !QChar::isSurrogate(c);
      lanes[0] += advances[c];
    }
    if (plain) {
      x += (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    } else {
      for (i = start; i < end;) {
        const char16_t c = text[i].unicode();
        if (c == u'\t') {
          // Goes to the next stop strictly beyond x. If tabStop_ were 64, x 70 would go to 128 and
          // so would x 64, so a tab is never without width.
          x = (std::floor(x / tabStop_) + 1) * tabStop_;
          ++i;
        } else if (QChar::isHighSurrogate(c) && i + 1 < end && text[i + 1].isLowSurrogate()) {
          // A pair is one character made of two units and the table holds single units, so it is
          // measured anew each time. A lone half falls through to Advance.
          const QFontMetricsF metrics(font(), viewport());
          x += metrics.horizontalAdvance(QString(text + i, 2));
          i += 2;
        } else {
          x += Advance(c);
          ++i;
        }
      }
    }
    if (size == 0) break;
    start = end;
  }
  // The closing entry lets piece + 1 be read for the last stretch too, and makes xs.back() the
  // width of the line.
  line.starts.push_back(size);
  line.xs.push_back(x);
}

// Finds the stretch that holds an index. The closing entry is left out of the search so that the
// line's end falls in the last stretch: with starts 0, 128, 256, 300, index 128 gives 1 and index
// 300 gives 2.
std::size_t TextArea::PieceAt(const Line& line, int index) const {
  const auto end = line.starts.end() - 1;
  const auto at = std::upper_bound(line.starts.begin(), end, index);
  return at == line.starts.begin() ? 0 : static_cast<std::size_t>(at - line.starts.begin() - 1);
}

// The same search by x; an x left of the line gives the first stretch and one beyond its end the
// last.
std::size_t TextArea::PieceAtX(const Line& line, double x) const {
  const auto end = line.xs.end() - 1;
  const auto at = std::upper_bound(line.xs.begin(), end, x);
  return at == line.xs.begin() ? 0 : static_cast<std::size_t>(at - line.xs.begin() - 1);
}

// Shapes one stretch as a single row. preeditAt is where in the stretch the text being composed is
// inserted, or negative for none; preedit text is part of the layout but not of the document.
std::unique_ptr<QTextLayout> TextArea::PieceLayout(const Line& line, std::size_t piece,
                                                   int preeditAt) const {
  const int start = line.starts[piece];
  const int end = line.starts[piece + 1];
  const QString text = line.text.mid(start, end - start);
  auto layout = std::make_unique<QTextLayout>(text, font(), viewport());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  // Tab stops stand at multiples of tabStop_ from the line's start, not the stretch's.
  if (text.contains(u'\t')) {
    // Qt counts tab stops from the start of the layout, so the line's stops are shifted. With
    // stops every 64 and a stretch starting at 100, the first stop is 128 and is passed as 28.
    const double x0 = line.xs[piece];
    QList<QTextOption::Tab> tabs;
    for (double stop = (std::floor(x0 / tabStop_) + 1) * tabStop_;
         stop <= line.xs[piece + 1] + tabStop_; stop += tabStop_)
      tabs.append(QTextOption::Tab(stop - x0, QTextOption::LeftTab));
    option.setTabs(tabs);
  }
  layout->setTextOption(option);
  // Has to come before beginLayout, or the composed text would not be shaped with the rest.
  if (preeditAt >= 0) layout->setPreeditArea(preeditAt, preedit_);
  layout->beginLayout();
  QTextLine row = layout->createLine();
  // Wide enough that the whole stretch stays on the one row that is created.
  row.setLineWidth(1e6);
  row.setPosition(QPointF(0, 0));
  layout->endLayout();
  return layout;
}

// The x of a position in its line, counted from the line's start. At a checkpoint the stored value
// is returned, so an empty line or a line's start needs no layout.
double TextArea::XOf(const QTextBlock& block, int index) const {
  const Line& line = LineOf(block);
  index = std::clamp(index, 0, static_cast<int>(line.text.size()));
  const std::size_t piece = PieceAt(line, index);
  if (index == line.starts[piece]) return line.xs[piece];
  const auto layout = PieceLayout(line, piece);
  return line.xs[piece] + layout->lineAt(0).cursorToX(index - line.starts[piece]);
}

// The reverse of XOf. Points left of the line or beyond its width are answered without a layout;
// in between the nearer gap wins, so a click on the right half of a character lands behind it.
int TextArea::IndexAtX(const QTextBlock& block, double x) const {
  const Line& line = LineOf(block);
  if (x <= 0) return 0;
  if (x >= line.xs.back()) return static_cast<int>(line.text.size());
  const std::size_t piece = PieceAtX(line, x);
  const auto layout = PieceLayout(line, piece);
  return line.starts[piece] +
         layout->lineAt(0).xToCursor(x - line.xs[piece], QTextLine::CursorBetweenCharacters);
}

// ---- Geometry -----------------------------------------------------------------------------------

int TextArea::FirstVisibleLine() const {
  // The vertical bar counts lines, not pixels, so the view starts with a whole line.
  return verticalScrollBar()->value();
}

int TextArea::VisibleLines() const {
  // Whole lines only, and at least 1, so that paging in a very low window still moves. For a
  // height of 100, a margin of 4 and a pitch of 13, 96 / 13 gives 7.
  return std::max(1, static_cast<int>((viewport()->height() - margin_) / pitch_));
}

double TextArea::Top(int lineNumber) const {
  // In viewport coordinates; lines above the view get negative values.
  return margin_ + (lineNumber - FirstVisibleLine()) * pitch_;
}

void TextArea::UpdateScrollBars() {
  const int lines = blockCount();
  QScrollBar* vertical = verticalScrollBar();
  // The greatest value puts the last line at the bottom of the view; a text that fits gets the
  // range 0 to 0.
  vertical->setRange(0, std::max(0, lines - VisibleLines()));
  vertical->setPageStep(VisibleLines());
  vertical->setSingleStep(1);
  // Visits every line for the widest one, but LineOf measures just the stale ones, so after a
  // small edit the loop is mostly comparisons.
  if (!widestKnown_) {
    widest_ = 0;
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next())
      widest_ = std::max(widest_, LineOf(block).xs.back());
    widestKnown_ = true;
  }
  // A margin on each side and one pixel for the caret at the end of the widest line.
  const double content = std::ceil(widest_ + 2 * margin_ + 1);
  const int width = viewport()->width();
  QScrollBar* horizontal = horizontalScrollBar();
  horizontal->setRange(0, static_cast<int>(std::clamp(content - width, 0.0,
                                                      double(std::numeric_limits<int>::max()))));
  horizontal->setPageStep(width);
  horizontal->setSingleStep(std::max(1, QFontMetrics(font()).averageCharWidth() * 2));
}

QRect TextArea::cursorRect(const QTextCursor& cursor) const {
  return PositionRect(cursor.position());
}

// The caret's place at a position, one pixel wide and in viewport coordinates; it may lie outside
// the view. Floor is used because a cast would round negative values towards zero and shift places
// left of or above the view.
QRect TextArea::PositionRect(int position) const {
  const QTextBlock block = document_->findBlock(position);
  const double x = XOf(block, position - block.position());
  return QRect(static_cast<int>(std::floor(margin_ - horizontalScrollBar()->value() + x)),
               static_cast<int>(std::floor(Top(block.blockNumber()))), 1,
               static_cast<int>(std::ceil(pitch_)));
}

// The position nearest to a point, inside the view or not. A point above the top edge gives a line
// above the first visible one, thanks to floor, and this is what lets a selecting drag scroll
// upwards.
int TextArea::positionAt(const QPoint& point) const {
  const int line =
      std::clamp(FirstVisibleLine() + static_cast<int>(std::floor((point.y() - margin_) / pitch_)),
                 0, blockCount() - 1);
  const QTextBlock block = document_->findBlockByNumber(line);
  const double x = point.x() + horizontalScrollBar()->value() - margin_;
  return block.position() + IndexAtX(block, x);
}

void TextArea::ensureCursorVisible() {
  const QTextBlock block = document_->findBlock(cursor_.position());
  const int line = block.blockNumber();
  const int first = FirstVisibleLine();
  const int shown = VisibleLines();
  if (line < first)
    verticalScrollBar()->setValue(line);
  else if (line >= first + shown)
    verticalScrollBar()->setValue(line - shown + 1);
  const double x = margin_ + XOf(block, cursor_.position() - block.position());
  QScrollBar* horizontal = horizontalScrollBar();
  const int width = viewport()->width();
  if (x - margin_ < horizontal->value())
    horizontal->setValue(static_cast<int>(std::floor(x - margin_)));
  else if (x + 1 + margin_ > horizontal->value() + width)
    horizontal->setValue(static_cast<int>(std::ceil(x + 1 + margin_ - width)));
}

void TextArea::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TextArea::scrollContentsBy(int, int) {
  // paintEvent works from the values of the scroll bars, so the distances are not needed and no
  // pixels are shifted; the view is drawn anew.
  viewport()->update();
}

// Voids everything that was measured with the old font. The new generation makes every line stale
// without visiting any of them; each is measured again when LineOf is next asked for it.
void TextArea::FontChanged() {
  const QFontMetricsF metrics(font(), viewport());
  pitch_ = metrics.height();
  ascent_ = metrics.ascent();
  advances_.assign(0x10000, -1.0f);
  ++generation_;
  widestKnown_ = false;
  // The lines are measured again once events are handled, not at once: the font changes just
  // before a written result replaces the text, which is then measured only once.
  QMetaObject::invokeMethod(this, &TextArea::UpdateScrollBars, Qt::QueuedConnection);
  viewport()->update();
}

void TextArea::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) FontChanged();
  // Active and inactive windows can have different selection colours, so a change of activation
  // repaints as a change of palette does.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ActivationChange)
    viewport()->update();
}

// ---- Drawing ------------------------------------------------------------------------------------

void TextArea::paintEvent(QPaintEvent* event) {
  // Draws the rows that cross the exposed area and, of each row, just the stretches that cross it,
  // so a line of great length costs no more than its visible part.
  QPainter painter(viewport());
  const QRect area = event->rect();
  const double left = margin_ - horizontalScrollBar()->value();
  const int selectionStart = cursor_.selectionStart();
  const int selectionEnd = cursor_.selectionEnd();
  const int caret = cursor_.position();
  const bool caretShown = hasFocus() && caretOn_;
  const QPalette& colours = palette();
  painter.setPen(colours.color(QPalette::Text));
  QTextCharFormat selected;
  selected.setBackground(colours.brush(QPalette::Highlight));
  selected.setForeground(colours.brush(QPalette::HighlightedText));
  QTextCharFormat composing;
  composing.setFontUnderline(true);

  int number = FirstVisibleLine();
  for (QTextBlock block = document_->findBlockByNumber(number); block.isValid();
       block = block.next(), ++number) {
    const double top = Top(number);
    if (top > area.bottom()) break;
    if (top + pitch_ < area.top()) continue;
    const Line& line = LineOf(block);
    const int base = block.position();
    const int size = static_cast<int>(line.text.size());
    const int caretIndex = caret - base;
    const bool caretHere = caretIndex >= 0 && caretIndex <= size;
    const std::size_t pieces = line.starts.size() - 1;
    // How much wider the row has become through text being composed; the stretches after it are
    // drawn that much further right.
    double shift = 0;
    for (std::size_t piece = PieceAtX(line, area.left() - left); piece < pieces; ++piece) {
      const double x = line.xs[piece] + shift;
      if (left + x > area.right() + 1) break;
      const int start = line.starts[piece];
      const int end = line.starts[piece + 1];
      // Between two stretches the caret belongs to the one that starts there, so it is not drawn
      // twice; the last stretch also takes the line's end.
      const bool caretInPiece =
          caretHere && caretIndex >= start && (caretIndex < end || piece + 1 == pieces);
      const bool composed = caretInPiece && !preedit_.isEmpty();
      const auto layout = PieceLayout(line, piece, composed ? caretIndex - start : -1);
      QList<QTextLayout::FormatRange> formats;
      // The part of the selection inside this stretch, as indices in the line; from is not below
      // to when the selection misses it.
      const int from = std::max(selectionStart - base, start);
      const int to = std::min(selectionEnd - base, end);
      if (from < to) {
        // The layout also holds the composed text, so indices from the caret on move behind it:
        // with the stretch at 0, the caret at 3 and two composed characters, index 5 becomes 7.
        const auto inLayout = [&](int index) {
          return index - start +
                 (composed && index >= caretIndex ? static_cast<int>(preedit_.size()) : 0);
        };
        formats.append({inLayout(from), inLayout(to) - inLayout(from), selected});
      }
      // If the input method sent no formats, the composed text is underlined to tell it from
      // entered text.
      if (composed && preeditFormats_.isEmpty())
        formats.append({caretIndex - start, static_cast<int>(preedit_.size()), composing});
      // The input method counts its ranges from the start of the composed text, so they are moved
      // to where that text begins in the layout.
      if (composed)
        for (const QTextLayout::FormatRange& range : preeditFormats_)
          formats.append({caretIndex - start + range.start, range.length, range.format});
      const QTextLine row = layout->lineAt(0);
      // Lines up the baselines: a stretch that takes characters from another font can have a
      // greater ascent than the area's own.
      const QPointF at(left + x, top + ascent_ - row.ascent());
      layout->draw(&painter, at, formats);
      if (caretInPiece && caretShown && (!composed || preeditCaret_))
        layout->drawCursor(&painter, at, caretIndex - start + (composed ? preeditCursor_ : 0), 1);
      if (composed) shift += row.naturalTextWidth() - (line.xs[piece + 1] - line.xs[piece]);
    }
  }
}

void TextArea::RestartBlink() {
  // The caret is shown at once after each move and then blinks, half the flash time on and half
  // off. With a flash time of 0 the timer stays off and the caret stands still.
  caretOn_ = true;
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (hasFocus() && flash > 0)
    blink_.start(flash / 2, this);
  else
    blink_.stop();
}

void TextArea::timerEvent(QTimerEvent* event) {
  if (event->timerId() == autoScroll_.timerId()) {
    // The pointer held beyond an edge while selecting: the view scrolls on towards it, a line
    // or a few characters' width at least each time, the selection with it.
    if (!selecting_ || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
      // The button was let go without the area being told; the selection must not run on by
      // itself.
      autoScroll_.stop();
      return;
    }
    QPoint at = selectingAt_;
    const int step = horizontalScrollBar()->singleStep();
    // Moves the point at least one step outside the view, so that SelectTo puts the caret out of
    // sight and ensureCursorVisible scrolls. The vertical way needs no such help, as a point above
    // the view is already on a hidden line.
    if (at.x() < 0) at.setX(std::min(at.x(), -step));
    if (at.x() >= viewport()->width()) at.setX(std::max(at.x(), viewport()->width() + step));
    SelectTo(at);
    return;
  }
  if (event->timerId() != blink_.timerId()) {
    QAbstractScrollArea::timerEvent(event);
    return;
  }
  caretOn_ = !caretOn_;
  // Blinking repaints just a narrow strip around the caret, not the text.
  viewport()->update(cursorRect().adjusted(-2, 0, 2, 0));
}

void TextArea::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  RestartBlink();
  viewport()->update();
}

void TextArea::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  blink_.stop();
  viewport()->update();
}

// ---- The caret ----------------------------------------------------------------------------------

QTextCursor TextArea::textCursor() const {
  // The anchor is set before the position, so the copy keeps the direction of the selection.
  // Moving the copy leaves the area's caret alone until setTextCursor.
  QTextCursor cursor(document_);
  cursor.setPosition(cursor_.anchor());
  cursor.setPosition(cursor_.position(), QTextCursor::KeepAnchor);
  return cursor;
}

void TextArea::setTextCursor(const QTextCursor& cursor) {
  SetSelection(cursor.anchor(), cursor.position());
}

void TextArea::SetSelection(int anchor, int position) {
  const int last = document_->characterCount() - 1;
  cursor_.setPosition(std::clamp(anchor, 0, last));
  cursor_.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
  lastTyping_ = Typing::None;
  wantedX_ = -1;
  CursorChanged();
}

// Moves the caret, with keepX true for moves up and down. They keep wantedX_, so that passing a
// short line does not lose the column; any other move forgets it.
void TextArea::SetPosition(int position, QTextCursor::MoveMode mode, bool keepX) {
  position = std::clamp(position, 0, document_->characterCount() - 1);
  cursor_.setPosition(position, mode);
  lastTyping_ = Typing::None;
  if (!keepX) wantedX_ = -1;
  CursorChanged();
}

// The last step of caret changes. Code that sets cursor_ directly has to end here, through
// SetPosition or itself, or the view, the input method and screen readers keep the old place.
void TextArea::CursorChanged() {
  ensureCursorVisible();
  RestartBlink();
  viewport()->update();
  emit cursorPositionChanged();
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
  if (QAccessible::isActive()) {
    QAccessibleTextCursorEvent moved(this, cursor_.position());
    QAccessible::updateAccessibility(&moved);
    // The selection, when it changed: made, changed or gone.
    const int from = cursor_.selectionStart();
    const int to = cursor_.selectionEnd();
    const bool had = toldFrom_ != toldTo_;
    // A caret that moves with nothing selected before or after sends no selection event, though
    // its place differs from the one last told.
    if ((from != to || had) && (from != toldFrom_ || to != toldTo_)) {
      QAccessibleTextSelectionEvent selected(this, from, to);
      QAccessible::updateAccessibility(&selected);
    }
    toldFrom_ = from;
    toldTo_ = to;
  }
}

// The next place the caret may stand, behind a whole character with its marks. At a line's end it
// steps over the break, and at the end of the text it stays.
int TextArea::NextPosition(int position) const {
  const QTextBlock block = document_->findBlock(position);
  const Line& line = LineOf(block);
  const int index = position - block.position();
  const int size = static_cast<int>(line.text.size());
  if (index >= size) return std::min(position + 1, document_->characterCount() - 1);
  // A limited window keeps the step cheap in a line of any length.
  const int length = std::min(size - index, 64);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line.text.constData() + index, length);
  const qsizetype next = finder.toNextBoundary();
  return position + (next > 0 ? static_cast<int>(next) : 1);
}

// The mirror of NextPosition: from a line's start it goes to the end of the line before, and at 0
// it stays.
int TextArea::PreviousPosition(int position) const {
  const QTextBlock block = document_->findBlock(position);
  const Line& line = LineOf(block);
  const int index = position - block.position();
  if (index <= 0) return std::max(position - 1, 0);
  const int from = std::max(0, index - 64);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line.text.constData() + from,
                             index - from);
  finder.toEnd();
  const qsizetype previous = finder.toPreviousBoundary();
  // Boundaries are counted from the window's start; if none is found the caret goes back one unit.
  return block.position() + from + (previous >= 0 ? static_cast<int>(previous) : index - from - 1);
}

// Goes to the start of the next word: in "foo bar" position 0 passes the boundary at 3, which ends
// "foo", and stops at 4. Without a further word it stops at the line's end, or after Reach
// characters in a longer line.
int TextArea::NextWord(int position) const {
  const QTextBlock block = document_->findBlock(position);
  const Line& line = LineOf(block);
  const int index = position - block.position();
  const int size = static_cast<int>(line.text.size());
  if (index >= size) return std::min(position + 1, document_->characterCount() - 1);
  const int length = std::min(size - index, Reach);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, line.text.constData() + index, length);
  for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
    if (at >= length) return position + length;
    if (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
      return position + static_cast<int>(at);
  }
  return position + length;
}

// Goes back to the nearest word start, from 7 to 4 in "foo bar". If none lies within Reach, it
// stops at the start of the stretch searched.
int TextArea::PreviousWord(int position) const {
  const QTextBlock block = document_->findBlock(position);
  const Line& line = LineOf(block);
  const int index = position - block.position();
  if (index <= 0) return std::max(position - 1, 0);
  const int from = std::max(0, index - Reach);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, line.text.constData() + from, index - from);
  finder.toEnd();
  for (qsizetype at = finder.toPreviousBoundary(); at > 0; at = finder.toPreviousBoundary())
    if (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
      return block.position() + from + static_cast<int>(at);
  return block.position() + from;
}

void TextArea::moveCursor(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode) {
  const int position = cursor_.position();
  const QTextBlock block = document_->findBlock(position);
  // Left or Right without Shift on a selection goes to the selection's edge and not one character
  // on from the caret.
  const bool collapse = mode == QTextCursor::MoveAnchor && cursor_.hasSelection();
  switch (operation) {
    case QTextCursor::Start:
      SetPosition(0, mode);
      break;
    case QTextCursor::End:
      SetPosition(document_->characterCount() - 1, mode);
      break;
    case QTextCursor::StartOfBlock:
    // Rows are not wrapped, so a line and a block are the same here.
    case QTextCursor::StartOfLine:
      SetPosition(block.position(), mode);
      break;
    case QTextCursor::EndOfBlock:
    case QTextCursor::EndOfLine:
      SetPosition(block.position() + block.length() - 1, mode);
      break;
    case QTextCursor::PreviousCharacter:
    case QTextCursor::Left:
      SetPosition(collapse ? cursor_.selectionStart() : PreviousPosition(position), mode);
      break;
    case QTextCursor::NextCharacter:
    case QTextCursor::Right:
      SetPosition(collapse ? cursor_.selectionEnd() : NextPosition(position), mode);
      break;
    case QTextCursor::PreviousWord:
    case QTextCursor::WordLeft:
      SetPosition(PreviousWord(position), mode);
      break;
    case QTextCursor::NextWord:
    case QTextCursor::WordRight:
      SetPosition(NextWord(position), mode);
      break;
    case QTextCursor::Up:
    case QTextCursor::Down: {
      // The column is taken at the first move up or down and kept by the following ones.
      if (wantedX_ < 0) wantedX_ = XOf(block, position - block.position());
      const QTextBlock to = operation == QTextCursor::Up ? block.previous() : block.next();
      // Beyond the first or last line the caret goes to the very start or end of the text, still
      // keeping the column.
      if (!to.isValid()) {
        SetPosition(operation == QTextCursor::Up ? 0 : document_->characterCount() - 1, mode, true);
        break;
      }
      SetPosition(to.position() + IndexAtX(to, wantedX_), mode, true);
      break;
    }
    default:
      break;
  }
}

QString TextArea::selectedText() const {
  return Text(cursor_.selectionStart(), cursor_.selectionEnd());
}

// ---- Editing ------------------------------------------------------------------------------------

void TextArea::Insert(const QString& text) {
  // Typing over a selection is an undo step of its own, which the next character does not join
  // either.
  Replace(cursor_.selectionStart(), cursor_.selectionEnd(), text,
          cursor_.hasSelection() ? Typing::None : Typing::Insert);
}

void TextArea::RemoveSelection() {
  if (cursor_.hasSelection()) Replace(cursor_.selectionStart(), cursor_.selectionEnd(), QString());
}

void TextArea::InsertFromMimeData(const QMimeData* data) {
  if (!data || !data->hasText()) return;
  QString text = data->text();
  // The pairs go first: replacing single \r characters first would turn each CR LF into two
  // breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  Insert(text);
}

void TextArea::undo() {
  {
    // Keeps DocumentChanged from moving the caret, which is set below from lastChangeEnd_. That
    // stays -1 when there is nothing to undo, and the caret then keeps its place.
    const QScopedValueRollback<bool> editing(editing_, true);
    lastChangeEnd_ = -1;
    document_->undo();
  }
  if (lastChangeEnd_ >= 0) SetPosition(lastChangeEnd_, QTextCursor::MoveAnchor);
}

void TextArea::redo() {
  {
    const QScopedValueRollback<bool> editing(editing_, true);
    lastChangeEnd_ = -1;
    document_->redo();
  }
  if (lastChangeEnd_ >= 0) SetPosition(lastChangeEnd_, QTextCursor::MoveAnchor);
}

// Without a selection the clipboard keeps what it has. The second mode is the mouse selection that
// a middle click pastes, which not every platform has.
void TextArea::CopyTo(int mode) const {
  if (!cursor_.hasSelection()) return;
  if (mode == QClipboard::Selection && !QGuiApplication::clipboard()->supportsSelection()) return;
  QGuiApplication::clipboard()->setText(selectedText(), static_cast<QClipboard::Mode>(mode));
}

void TextArea::copy() {
  CopyTo(QClipboard::Clipboard);
}

void TextArea::cut() {
  if (!cursor_.hasSelection()) return;
  copy();
  RemoveSelection();
}

void TextArea::paste() {
  InsertFromMimeData(QGuiApplication::clipboard()->mimeData());
}

void TextArea::selectAll() {
  SetSelection(0, document_->characterCount() - 1);
  CopyTo(QClipboard::Selection);
}

// Builds a new menu for the present state; the actions are enabled once, here, so it should be
// shown right away. ShowContextMenu has it deleted when it closes.
QMenu* TextArea::createStandardContextMenu() {
  auto* menu = new QMenu(this);
  const bool selection = cursor_.hasSelection();
  const auto add = [&](const QString& text, const char* name, QKeySequence::StandardKey key,
                       bool enabled, void (TextArea::*slot)()) {
    QString label = text;
    const QKeySequence keys(key);
    // The shortcut is part of the label, set off by a tab, which menus draw in a column of its
    // own. The action itself has no shortcut, so the keys go on reaching HandleKey.
    if (!keys.isEmpty()) label += u'\t' + keys.toString(QKeySequence::NativeText);
    QAction* action = menu->addAction(label, this, slot);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(enabled);
  };
  add(tr("&Undo"), "edit-undo", QKeySequence::Undo, document_->isUndoAvailable(), &TextArea::undo);
  add(tr("&Redo"), "edit-redo", QKeySequence::Redo, document_->isRedoAvailable(), &TextArea::redo);
  menu->addSeparator();
  add(tr("Cu&t"), "edit-cut", QKeySequence::Cut, selection, &TextArea::cut);
  add(tr("&Copy"), "edit-copy", QKeySequence::Copy, selection, &TextArea::copy);
  const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
  add(tr("&Paste"), "edit-paste", QKeySequence::Paste, clipboard && clipboard->hasText(),
      &TextArea::paste);
  QAction* remove = menu->addAction(tr("Delete"), this, [this] { RemoveSelection(); });
  remove->setObjectName(QStringLiteral("edit-delete"));
  remove->setEnabled(selection);
  menu->addSeparator();
  add(tr("Select All"), "select-all", QKeySequence::SelectAll, !document_->isEmpty(),
      &TextArea::selectAll);
  return menu;
}

void TextArea::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Keyboard)
    ShowContextMenu(cursorRect().center());
  else
    ShowContextMenu(viewport()->mapFromGlobal(event->globalPos()));
}

void TextArea::ShowContextMenu(const QPoint& at) {
  // Opened from the keyboard with the caret scrolled out of view, the menu stands at the
  // nearest edge of the view.
  const QRect shown = viewport()->rect().adjusted(0, 0, -1, -1);
  const QPoint within(std::clamp(at.x(), shown.left(), shown.right()),
                      std::clamp(at.y(), shown.top(), shown.bottom()));
  QMenu* menu = createStandardContextMenu();
  // popup returns at once, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(viewport()->mapToGlobal(within));
}

void TextArea::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasText())
    event->acceptProposedAction();
  else
    event->ignore();
}

void TextArea::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData()->hasText()) {
    event->ignore();
    return;
  }
  // The caret shows where the text would fall. This drops the selection, which is why StartDrag
  // notes the dragged range beforehand.
  SetPosition(positionAt(event->position().toPoint()), QTextCursor::MoveAnchor);
  event->acceptProposedAction();
}

void TextArea::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasText()) {
    event->ignore();
    return;
  }
  // Taken before any change, since positions behind a removed or inserted text shift.
  const int at = positionAt(event->position().toPoint());
  if (dragging_) {
    // The area's own selection dropped back in it: moved there, or copied with Ctrl; dropped on
    // itself, it stays.
    droppedHere_ = true;
    if (at >= draggedFrom_ && at <= draggedTo_) {
      SetSelection(draggedFrom_, draggedTo_);
    } else if (event->dropAction() == Qt::MoveAction) {
      MoveText(draggedFrom_, draggedTo_, at);
    } else {
      SetPosition(at, QTextCursor::MoveAnchor);
      InsertFromMimeData(event->mimeData());
    }
    event->acceptProposedAction();
    return;
  }
  SetPosition(at, QTextCursor::MoveAnchor);
  InsertFromMimeData(event->mimeData());
  event->acceptProposedAction();
}

// ---- Keys ---------------------------------------------------------------------------------------

namespace {

struct Move {
  QKeySequence::StandardKey key;
  QTextCursor::MoveOperation operation;
  QTextCursor::MoveMode mode;
};

// HandleKey searches this table for the move to make, and TakesKey for the keys to claim, so a new
// row works in both. The rows with KeepAnchor extend the selection.
constexpr Move Moves[] = {
    {QKeySequence::MoveToNextChar, QTextCursor::Right, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousChar, QTextCursor::Left, QTextCursor::MoveAnchor},
    {QKeySequence::SelectNextChar, QTextCursor::Right, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousChar, QTextCursor::Left, QTextCursor::KeepAnchor},
    {QKeySequence::MoveToNextWord, QTextCursor::WordRight, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousWord, QTextCursor::WordLeft, QTextCursor::MoveAnchor},
    {QKeySequence::SelectNextWord, QTextCursor::WordRight, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousWord, QTextCursor::WordLeft, QTextCursor::KeepAnchor},
    {QKeySequence::MoveToNextLine, QTextCursor::Down, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousLine, QTextCursor::Up, QTextCursor::MoveAnchor},
    {QKeySequence::SelectNextLine, QTextCursor::Down, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousLine, QTextCursor::Up, QTextCursor::KeepAnchor},
    {QKeySequence::MoveToStartOfLine, QTextCursor::StartOfLine, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfLine, QTextCursor::EndOfLine, QTextCursor::MoveAnchor},
    {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine, QTextCursor::KeepAnchor},
    {QKeySequence::MoveToStartOfBlock, QTextCursor::StartOfBlock, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfBlock, QTextCursor::EndOfBlock, QTextCursor::MoveAnchor},
    {QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock, QTextCursor::KeepAnchor},
    {QKeySequence::MoveToStartOfDocument, QTextCursor::Start, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfDocument, QTextCursor::End, QTextCursor::MoveAnchor},
    {QKeySequence::SelectStartOfDocument, QTextCursor::Start, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfDocument, QTextCursor::End, QTextCursor::KeepAnchor},
};

// Keys that HandleKey deals with outside the table of moves. A standard key added there belongs
// here too, or a shortcut of the window may get it first.
constexpr QKeySequence::StandardKey OtherKeys[] = {
    QKeySequence::Undo,
    QKeySequence::Redo,
    QKeySequence::Cut,
    QKeySequence::Copy,
    QKeySequence::Paste,
    QKeySequence::SelectAll,
    QKeySequence::Delete,
    QKeySequence::DeleteStartOfWord,
    QKeySequence::DeleteEndOfWord,
    QKeySequence::InsertParagraphSeparator,
    QKeySequence::InsertLineSeparator,
    QKeySequence::MoveToNextPage,
    QKeySequence::MoveToPreviousPage,
    QKeySequence::SelectNextPage,
    QKeySequence::SelectPreviousPage,
};

// Ctrl+Y and Ctrl+Shift+Z redo whatever the desktop's own keys for it are.
bool IsRedo(const QKeyEvent* key) {
  // Keys on the number pad carry a modifier of their own, which must not count.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  return key->matches(QKeySequence::Redo) ||
         (key->key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
         (key->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
}

// Keys the area takes before the window's shortcuts could.
bool TakesKey(const QKeyEvent* key) {
  if (IsRedo(key)) return true;
  for (const Move& move : Moves)
    if (key->matches(move.key)) return true;
  for (QKeySequence::StandardKey standard : OtherKeys)
    if (key->matches(standard)) return true;
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  // With Ctrl, Alt and the like, a key not claimed above is left to the window's shortcuts.
  if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) return false;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return true;
    default:
      // Qt numbers its special keys from Key_Escape upwards, so smaller codes are characters,
      // which the area wants for typing.
      return key->key() < Qt::Key_Escape;
  }
}

}  // namespace

bool TextArea::event(QEvent* event) {
  // Qt asks this before it tries shortcuts; accepting makes the key arrive as an ordinary key
  // press.
  if (event->type() == QEvent::ShortcutOverride && TakesKey(static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QAbstractScrollArea::event(event);
}

// Carries out a key and tells whether it was used; keyPressEvent passes unused ones on to the
// parent. The order counts: standard keys are tried first, and plain text comes last.
bool TextArea::HandleKey(QKeyEvent* key) {
  if (key->matches(QKeySequence::Undo)) {
    undo();
  } else if (IsRedo(key)) {
    redo();
  } else if (key->matches(QKeySequence::Cut)) {
    cut();
  } else if (key->matches(QKeySequence::Copy)) {
    copy();
  } else if (key->matches(QKeySequence::Paste)) {
    paste();
  } else if (key->matches(QKeySequence::SelectAll)) {
    selectAll();
  } else if (key->matches(QKeySequence::DeleteStartOfWord) ||
             key->matches(QKeySequence::DeleteEndOfWord)) {
    // The word is selected first and removed like any selection. At the end or start of the text
    // the selection stays empty and nothing is removed.
    if (!cursor_.hasSelection()) {
      const int position = cursor_.position();
      cursor_.setPosition(
          key->matches(QKeySequence::DeleteEndOfWord) ? NextWord(position) : PreviousWord(position),
          QTextCursor::KeepAnchor);
    }
    RemoveSelection();
  } else if (key->matches(QKeySequence::Delete) ||
             (key->key() == Qt::Key_Delete && !(key->modifiers() & ~Qt::KeypadModifier))) {
    const int position = cursor_.position();
    if (cursor_.hasSelection())
      RemoveSelection();
    else if (position < document_->characterCount() - 1)
      Replace(position, NextPosition(position), QString(), Typing::Delete);
  } else if (key->key() == Qt::Key_Backspace && !(key->modifiers() & ~Qt::ShiftModifier)) {
    if (cursor_.hasSelection()) {
      RemoveSelection();
      return true;
    }
    // Backspace takes one character back, a surrogate pair whole.
    const int position = cursor_.position();
    // Delete takes a whole character with its marks through NextPosition, whereas Backspace takes
    // back the last unit: of a letter and a combining accent, the accent alone goes.
    int previous = position - 1;
    if (previous < 0) return true;
    if (previous > 0 && document_->characterAt(previous).isLowSurrogate() &&
        document_->characterAt(previous - 1).isHighSurrogate())
      --previous;
    Replace(previous, position, QString(), Typing::Backspace);
  } else if (key->matches(QKeySequence::InsertParagraphSeparator) ||
             key->matches(QKeySequence::InsertLineSeparator)) {
    Insert(QStringLiteral("\n"));
  } else if (key->matches(QKeySequence::MoveToNextPage) ||
             key->matches(QKeySequence::MoveToPreviousPage) ||
             key->matches(QKeySequence::SelectNextPage) ||
             key->matches(QKeySequence::SelectPreviousPage)) {
    const bool down =
        key->matches(QKeySequence::MoveToNextPage) || key->matches(QKeySequence::SelectNextPage);
    const auto mode =
        key->matches(QKeySequence::SelectNextPage) || key->matches(QKeySequence::SelectPreviousPage)
            ? QTextCursor::KeepAnchor
            : QTextCursor::MoveAnchor;
    const QTextBlock block = document_->findBlock(cursor_.position());
    if (wantedX_ < 0) wantedX_ = XOf(block, cursor_.position() - block.position());
    const int lines = VisibleLines();
    const int line = std::clamp(block.blockNumber() + (down ? lines : -lines), 0, blockCount() - 1);
    // The view moves by as many lines as the caret, so the caret keeps its row on the screen until
    // an end of the text is reached.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + (down ? lines : -lines));
    const QTextBlock to = document_->findBlockByNumber(line);
    SetPosition(to.position() + IndexAtX(to, wantedX_), mode, true);
    if (mode == QTextCursor::KeepAnchor) CopyTo(QClipboard::Selection);
  } else if (key->key() == Qt::Key_F10 &&
             (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
    // The menu key's other form, as in the system's other text fields: the menu at the caret.
    ShowContextMenu(cursorRect().center());
  } else {
    for (const Move& move : Moves) {
      if (key->matches(move.key)) {
        moveCursor(move.operation, move.mode);
        if (move.mode == QTextCursor::KeepAnchor) CopyTo(QClipboard::Selection);
        return true;
      }
    }
    const QString text = key->text();
    // Keys without text, such as Shift alone, and control characters other than the tab are not
    // typed.
    if (text.isEmpty() || !(text.at(0).isPrint() || text.at(0) == u'\t')) return false;
    Insert(text);
  }
  return true;
}

void TextArea::keyPressEvent(QKeyEvent* event) {
  if (HandleKey(event))
    event->accept();
  else
    event->ignore();
}

// ---- The mouse ----------------------------------------------------------------------------------

void TextArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  selectingAt_ = event->position().toPoint();
  // A new press ends selecting by whole words until the next double click.
  wordFrom_ = wordTo_ = -1;
  const int position = positionAt(selectingAt_);
  // A third click soon after a double click selects the whole line.
  if (doubleClicked_.isValid() &&
      doubleClicked_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
    // Forgotten at once, so that a fourth click counts as a single one again.
    doubleClicked_.invalidate();
    const QTextBlock block = document_->findBlock(position);
    cursor_.setPosition(block.position());
    SetPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    CopyTo(QClipboard::Selection);
    return;
  }
  if (!(event->modifiers() & Qt::ShiftModifier) && InSelection(selectingAt_)) {
    // Over the selection: a drag takes it along, a click without one puts the caret there.
    dragPending_ = true;
    pressedAt_ = selectingAt_;
    return;
  }
  SetPosition(position, (event->modifiers() & Qt::ShiftModifier) ? QTextCursor::KeepAnchor
                                                                 : QTextCursor::MoveAnchor);
  selecting_ = true;
}

// Tells whether a point lies on the selected text itself. positionAt also answers for points
// beside the text, so the row is checked, and then the left edge on the selection's first row and
// the right edge on its last.
bool TextArea::InSelection(const QPoint& point) const {
  if (!cursor_.hasSelection()) return false;
  const int position = positionAt(point);
  if (position < cursor_.selectionStart() || position > cursor_.selectionEnd()) return false;
  const int top = PositionRect(position).top();
  if (point.y() < top || point.y() >= top + static_cast<int>(std::ceil(pitch_))) return false;
  const QRect from = PositionRect(cursor_.selectionStart());
  const QRect to = PositionRect(cursor_.selectionEnd());
  if (from.top() == top && point.x() < from.left()) return false;
  if (to.top() == top && point.x() > to.left()) return false;
  return true;
}

void TextArea::StartDrag() {
  auto* data = new QMimeData;
  data->setText(selectedText());
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  // Kept as plain numbers because dragMoveEvent moves the caret, and the selection is gone by the
  // time of the drop.
  draggedFrom_ = cursor_.selectionStart();
  draggedTo_ = cursor_.selectionEnd();
  dragging_ = true;
  droppedHere_ = false;
  // exec handles events until the drop, and the area may be destroyed meanwhile; after that no
  // member may be touched.
  const QPointer<TextArea> alive(this);
  const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  if (!alive) return;
  dragging_ = false;
  // dropEvent has already moved or copied the text within the area, so removing it here would take
  // it twice.
  if (droppedHere_) return;
  if (action == Qt::MoveAction)
    // Moved elsewhere: the characters leave this area.
    Replace(draggedFrom_, draggedTo_, QString());
  else
    // Copied elsewhere or not dropped: the selection stays as it was.
    SetSelection(draggedFrom_, draggedTo_);
}

// Moves from..to to at, which must lie outside that range, as dropEvent makes sure. The single
// edit block makes it one undo step, and the moved text ends up selected.
void TextArea::MoveText(int from, int to, int at) {
  const QString text = Text(from, to);
  const int length = to - from;
  // Removing text before the target shifts it: moving 2..5 to 9 takes out 3 characters, so the
  // text goes in at 6. A target before the range stays.
  const int target = at > to ? at - length : at;
  {
    const QScopedValueRollback<bool> editing(editing_, true);
    QTextCursor edit(document_);
    // Placed inside the edit, the cursor lays nothing out.
    edit.beginEditBlock();
    edit.setPosition(from);
    edit.setPosition(to, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    edit.setPosition(target);
    edit.insertText(text);
    edit.endEditBlock();
  }
  SetSelection(target, target + length);
}

void TextArea::mouseMoveEvent(QMouseEvent* event) {
  if (dragPending_ && (event->buttons() & Qt::LeftButton)) {
    if ((event->position().toPoint() - pressedAt_).manhattanLength() >=
        QGuiApplication::styleHints()->startDragDistance()) {
      // Cleared before the drag, whose event loop could bring further mouse events here.
      dragPending_ = false;
      StartDrag();
    }
    return;
  }
  if (!selecting_ || !(event->buttons() & Qt::LeftButton)) return;
  // Remembered for the timer, which repeats the selection while the pointer rests outside the
  // view.
  selectingAt_ = event->position().toPoint();
  SelectTo(selectingAt_);
  if (viewport()->rect().contains(selectingAt_))
    autoScroll_.stop();
  else if (!autoScroll_.isActive())
    autoScroll_.start(50, this);
}

void TextArea::SelectTo(const QPoint& point) {
  int position = positionAt(point);
  if (wordFrom_ >= 0) {
    // From the word a double click selected, whole words either way.
    if (position < wordFrom_) {
      // The anchor goes to the far end of the first word, so that word stays selected. In "one two
      // three" with "two" (4 to 7) double clicked, a pointer on "three" gives 4 to 13 and one on
      // "one" gives 7 back to 0.
      cursor_.setPosition(wordTo_);
      position = WordAt(position).first;
    } else if (position > wordTo_) {
      cursor_.setPosition(wordFrom_);
      position = WordAt(position).second;
    } else {
      cursor_.setPosition(wordFrom_);
      position = wordTo_;
    }
  }
  SetPosition(position, QTextCursor::KeepAnchor);
}

void TextArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && dragPending_) {
    // The press was on the selection and no drag came of it, so it counts as a plain click.
    dragPending_ = false;
    SetPosition(positionAt(event->position().toPoint()), QTextCursor::MoveAnchor);
  } else if (event->button() == Qt::LeftButton) {
    selecting_ = false;
    autoScroll_.stop();
    CopyTo(QClipboard::Selection);
  } else if (event->button() == Qt::MiddleButton &&
             QGuiApplication::clipboard()->supportsSelection()) {
    // The caret goes to the pointer first, so the mouse selection is pasted there and replaces
    // nothing.
    SetPosition(positionAt(event->position().toPoint()), QTextCursor::MoveAnchor);
    InsertFromMimeData(QGuiApplication::clipboard()->mimeData(QClipboard::Selection));
  }
}

void TextArea::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Starts the time within which a further press selects the whole line.
  doubleClicked_.start();
  const auto [from, to] = WordAt(positionAt(event->position().toPoint()));
  wordFrom_ = from;
  wordTo_ = to;
  cursor_.setPosition(from);
  SetPosition(to, QTextCursor::KeepAnchor);
  // Holding the button after a double click and moving extends the selection word by word, since
  // wordFrom_ is now set.
  selecting_ = true;
  CopyTo(QClipboard::Selection);
}

// The bounds of the word at a position, as positions in the document. In "foo bar" position 1
// gives 0 to 3, and so does 3, just behind the word. The search reaches Reach characters either
// way.
std::pair<int, int> TextArea::WordAt(int position) const {
  const QTextBlock block = document_->findBlock(position);
  const Line& line = LineOf(block);
  const int index = position - block.position();
  const int from = std::max(0, index - Reach);
  const int to = std::min(static_cast<int>(line.text.size()), index + Reach);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, line.text.constData() + from, to - from);
  finder.setPosition(index - from);
  qsizetype start = index - from;
  // Just after a word's last character, the word is the one that ends there.
  const bool ends = finder.isAtBoundary() &&
                    (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem) &&
                    !(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem);
  if (!finder.isAtBoundary() || !(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
    start = finder.toPreviousBoundary();
  // Looking for the start has moved the finder, so it is put back before the end is looked for.
  finder.setPosition(index - from);
  qsizetype end = ends ? index - from : finder.toNextBoundary();
  // No boundary in the window: the window's own edge serves.
  if (start < 0) start = 0;
  if (end < 0) end = to - from;
  return {block.position() + from + static_cast<int>(start),
          block.position() + from + static_cast<int>(end)};
}

// ---- The input method ---------------------------------------------------------------------------

void TextArea::inputMethodEvent(QInputMethodEvent* event) {
  // One event can commit text, replace text around the caret and carry new composed text. Commit
  // and replacement change the document first; then the composed text is kept beside it, for
  // paintEvent to show.
  const QString commit = event->commitString();
  const bool replaces = event->replacementLength() > 0 || event->replacementStart() != 0;
  // Starting to compose over a selection removes the selection, as typing would.
  const bool edits = !commit.isEmpty() || replaces ||
                     (cursor_.hasSelection() && !event->preeditString().isEmpty());
  if (edits) {
    int from = cursor_.selectionStart();
    int to = cursor_.selectionEnd();
    if (replaces) {
      const int last = document_->characterCount() - 1;
      // The replacement is counted from the caret: with the caret at 10, start -2 and length 2
      // replace 8 to 10. The values come from outside, so they are held within the text.
      from = std::clamp(cursor_.position() + event->replacementStart(), 0, last);
      to = std::clamp(from + event->replacementLength(), 0, last);
    }
    Replace(from, to, commit);
  }
  preedit_ = event->preeditString();
  // Unless the input method says otherwise below, the caret stands behind the composed text and is
  // shown.
  preeditCursor_ = static_cast<int>(preedit_.size());
  preeditCaret_ = true;
  preeditFormats_.clear();
  const int composedSize = static_cast<int>(preedit_.size());
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) {
      preeditCursor_ = std::clamp(attribute.start, 0, composedSize);
      // A cursor attribute of length 0 asks for the caret to be hidden.
      preeditCaret_ = attribute.length != 0;
    } else if (attribute.type == QInputMethodEvent::TextFormat) {
      // How the input method wants the text being composed shown (underlined, reversed, ...).
      const QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
      const int from = std::clamp(attribute.start, 0, composedSize);
      const int to = std::clamp(attribute.start + attribute.length, from, composedSize);
      if (format.isValid() && to > from) preeditFormats_.append({from, to - from, format});
    }
  }
  event->accept();
  wantedX_ = -1;
  // Called even if the caret has not moved, because the composed text may have changed and has to
  // be painted.
  CursorChanged();
}

QVariant TextArea::inputMethodQuery(Qt::InputMethodQuery query) const {
  const QTextBlock block = document_->findBlock(cursor_.position());
  // The caret's line, cut to Reach characters on either side, so a huge line is not handed over
  // whole. from receives the index where the cut begins, and the positions answered below count
  // from there: a caret at index 3000 gives from 1976 and is reported as 1024.
  const auto around = [&](int& from) {
    const Line& line = LineOf(block);
    const int index = cursor_.position() - block.position();
    from = std::max(0, index - Reach);
    return line.text.mid(from, std::min<qsizetype>(line.text.size(), index + Reach) - from);
  };
  int from = 0;
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      // The rectangle is in viewport coordinates, while the input method expects those of the
      // widget.
      return QRectF(cursorRect().translated(viewport()->geometry().topLeft()));
    case Qt::ImAnchorRectangle:
      return QRectF(PositionRect(cursor_.anchor()).translated(viewport()->geometry().topLeft()));
    case Qt::ImFont:
      return font();
    case Qt::ImSurroundingText:
      return around(from);
    case Qt::ImCursorPosition:
      around(from);
      return cursor_.position() - block.position() - from;
    case Qt::ImAnchorPosition: {
      const QString text = around(from);
      // The anchor may stand on another line or outside the cut; it is then reported at the
      // nearest end of the text handed over.
      return std::clamp(cursor_.anchor() - block.position() - from, 0,
                        static_cast<int>(text.size()));
    }
    case Qt::ImCurrentSelection:
      return selectedText();
    case Qt::ImAbsolutePosition:
      return cursor_.position();
    case Qt::ImTextBeforeCursor: {
      const QString text = around(from);
      return text.left(cursor_.position() - block.position() - from);
    }
    case Qt::ImTextAfterCursor: {
      const QString text = around(from);
      return text.mid(cursor_.position() - block.position() - from);
    }
    case Qt::ImHints:
      return static_cast<int>(inputMethodHints());
    case Qt::ImMaximumTextLength:
      // An empty answer means that there is no limit.
      return QVariant();
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

}  // namespace morvane
