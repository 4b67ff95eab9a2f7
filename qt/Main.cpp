#include "qt/Main.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPalette>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QTextDocument>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <functional>
#include <future>
#include <thread>

#include "codepage/CodePage.h"
#include "commands/Accessibility.h"
#include "qt/About.h"
#include "qt/Access.h"
#include "qt/ByteFont.h"

namespace morvane {

namespace {

// Every button's field and click handler, in the table's order.
constexpr auto Parts = form::Parts<TForm1, QPushButton*>();

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

TextArea* MakeArea(QWidget* parent, const char* name, Area which) {
  auto* area = new TextArea(parent);
  area->setObjectName(QString::fromLatin1(name));
  // A screen reader says which area it is and what it is for; the frame shows the focus.
  area->setAccessibleName(FromUtf8(AreaAccessibleName(which)));
  area->setStyle(FocusFrameStyle());
  area->setGeometry(272, 24, 401, 185);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Shaping a long line costs about as much again as laying it out; the areas show plain text.
  QFont font = area->font();
  font.setStyleStrategy(QFont::PreferNoShaping);
  area->setFont(font);
  LoadByteFont(font);
  return area;
}

// Characters that would show as nothing are drawn by the byte-box font, put first in the area's
// families while its text holds any. The text layout draws them only when shaping is on, and
// whole-pixel glyph places keep the boxes' one-pixel lines sharp. Text without them is drawn as
// before, without shaping and without the byte-box font, which would slow every other character.
const char* const ShowsByteBoxes = "morvaneShowsByteBoxes";

void ShowByteBoxes(TextArea* area, bool boxes) {
  if (area->property(ShowsByteBoxes).toBool() == boxes) return;
  QFont font = area->font();
  QStringList families = font.families();
  if (boxes) {
    font = WithByteBoxes(font);
    font.setStyleStrategy(QFont::PreferDefault);
    font.setHintingPreference(QFont::PreferFullHinting);
  } else {
    families.removeAll(ByteFontFamily());
    font.setFamilies(families);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setHintingPreference(QFont::PreferDefaultHinting);
  }
  area->setFont(font);
  area->setProperty(ShowsByteBoxes, boxes);
}

// Typed or pasted text: turn the boxes on when it brings a character that needs them, and off
// again when the area is emptied.
void WatchForByteBoxes(TextArea* area, const bool& writing) {
  QTextDocument* document = area->document();
  QObject::connect(document, &QTextDocument::contentsChange, area,
                   [area, document, &writing](int position, int, int added) {
                     if (writing) return;
                     bool boxes = false;
                     if (document->isEmpty()) {
                       boxes = false;
                     } else if (added > 0) {
                       // Looked at even while the boxes show: a character new to the byte-box
                       // font gets its glyph before the added text is laid out. Read character
                       // by character: a document cursor would lay out the whole line, and the
                       // area hears of the change only after this notification.
                       const int end = std::min(position + added, document->characterCount() - 1);
                       QString text(std::max(end - position, 0), Qt::Uninitialized);
                       for (int at = position; at < end; ++at)
                         text[at - position] = document->characterAt(at);
                       boxes = ContainsByteBoxes(text);
                       if (!boxes || area->property(ShowsByteBoxes).toBool()) return;
                     } else {
                       return;
                     }
                     // The font changes once the edit is over, not inside its notification.
                     QMetaObject::invokeMethod(
                         area, [area, boxes] { ShowByteBoxes(area, boxes); }, Qt::QueuedConnection);
                   });
}

QStyle* ClassicStyle() {
  static QStyle* const style = [] {
    QStyle* made = QStyleFactory::create(QStringLiteral("Windows"));
    if (made) made->setParent(QCoreApplication::instance());
    return made;
  }();
  return style;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* caption, int top) {
  auto* group = new QGroupBox(QString::fromUtf8(caption), parent);
  group->setObjectName(QString::fromLatin1(name));
  group->setGeometry(16, top, 689, 225);
  // The classic style sets the caption into the frame's top line; the box's children keep
  // the application's style.
  if (QStyle* classic = ClassicStyle()) group->setStyle(classic);
  return group;
}

// True for the user's input: keys, mouse buttons and wheel, touch, pen, drops, menus asked for.
bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// While it lives, the user's input to every window of the program is dropped, not kept for
// later; a request to close the main window is held, noted in closeWaiting.
class InputDropper final : public QObject {
 public:
  InputDropper(QWidget& main, bool& closeWaiting) : main_(main), closeWaiting_(closeWaiting) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~InputDropper() override { QCoreApplication::instance()->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (IsUserInput(event->type())) return true;
    if (event->type() == QEvent::Close && watched == &main_) {
      closeWaiting_ = true;
      event->ignore();
      return true;
    }
    return false;
  }

 private:
  QWidget& main_;
  bool& closeWaiting_;
};

}  // namespace

// ---- The window ---------------------------------------------------------------------------------

QPoint PlaceInside(const QRect& frame, const QRect& work) {
  const auto axis = [](int at, int size, int low, int high) {
    // high is one past the work area's last pixel.
    if (at + size > high) at = high - size;
    return std::max(at, low);
  };
  return {axis(frame.left(), frame.width(), work.left(), work.left() + work.width()),
          axis(frame.top(), frame.height(), work.top(), work.top() + work.height())};
}

QPoint TForm1::OpeningPlace() const {
  const QRect designed(FormLeft, FormTop, FormWidth, FormHeight);
  const QScreen* screen = QGuiApplication::screenAt(designed.topLeft());
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? PlaceInside(designed, screen->availableGeometry()) : designed.topLeft();
}

TForm1::TForm1(Dialogs& dialogs, UrlOpener& opener, const Settings& settings, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), opener_(opener), settings_(settings) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Morvane v1.0 - Fernwick"));
  setFont(WindowFont());
  InstallAccessibleObjects();
  setPalette(WindowPalette(QGuiApplication::palette()));
  setAutoFillBackground(true);
  BuildControls();
  // Frame margins are unknown until the window is shown; until then the outer size is the
  // client size, as on a platform without frames.
  move(OpeningPlace());
  resize(FormWidth, FormHeight);
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  presses_.emplace(*this, settings_);
}

void TForm1::BuildControls() {
  grbEncode = MakeGroup(this, "grbEncode", "plan text to be encoded", 16);
  grbDecode = MakeGroup(this, "grbDecode", "plain text to be decoded", 256);
  mmEncode = MakeArea(grbEncode, "mmEncode", Area::Encode);
  mmDecode = MakeArea(grbDecode, "mmDecode", Area::Decode);
  announcer_ = new Announcer(this);
  auto* keys =
      new GridKeys(this, [this](const Button& button) { return ButtonWidget(button.name); });
  WatchForByteBoxes(mmEncode, writing_);
  WatchForByteBoxes(mmDecode, writing_);

  // Focus order: each group's area, then its buttons in tab order; then the window's buttons.
  QWidget* previous = nullptr;
  auto chain = [&previous](QWidget* next) {
    if (previous) setTabOrder(previous, next);
    previous = next;
  };
  chain(mmEncode);
  bool decodeChained = false;
  // The table lists the buttons in the order of the tab chain.
  for (const Button& entry : Buttons()) {
    const Button* button = &entry;
    if (button->group != Group::Encode && !decodeChained) {
      chain(mmDecode);
      decodeChained = true;
    }
    QWidget* parent = button->group == Group::Encode   ? static_cast<QWidget*>(grbEncode)
                      : button->group == Group::Decode ? static_cast<QWidget*>(grbDecode)
                                                       : static_cast<QWidget*>(this);
    auto* widget = new QPushButton(FromUtf8(button->caption), parent);
    widget->setObjectName(FromUtf8(button->name));
    widget->setGeometry(button->left, button->top, button->width, button->height);
    widget->setAutoDefault(false);
    widget->setAccessibleDescription(FromUtf8(GroupButtonDescription(button->group)));
    widget->installEventFilter(keys);
    const auto& part = Parts[form::IndexOf(*button)];
    this->*(part.field) = widget;
    if (part.click) connect(widget, &QPushButton::clicked, this, part.click);
    chain(widget);
  }
  if (!decodeChained) chain(mmDecode);
}

TextArea* TForm1::AreaWidget(Area area) const {
  switch (area) {
    case Area::Encode:
      return mmEncode;
    case Area::Decode:
      return mmDecode;
    case Area::None:
      break;
  }
  return nullptr;
}

QPushButton* TForm1::ButtonWidget(std::string_view name) const {
  for (std::size_t i = 0; i < form::ButtonCount; ++i)
    if (form::ButtonNames[i] == name) return this->*(Parts[i].field);
  return nullptr;
}

std::string TForm1::ReadArea(Area area) const {
  const TextArea* edit = AreaWidget(area);
  if (!edit) return {};
  // The raw text keeps every character as it is (the plain-text form would turn a no-break
  // space into a blank); its paragraph separators are line breaks to the code page layer.
  const QString text = edit->document()->toRawText();
  return AreaToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                        static_cast<std::size_t>(text.size())));
}

bool TForm1::WriteArea(Area area, std::string_view ansi) {
  TextArea* edit = AreaWidget(area);
  if (!edit) return true;
  // Converted straight into the string the area keeps.
  QString shown(static_cast<qsizetype>(ansi.size()), Qt::Uninitialized);
  shown.truncate(
      static_cast<qsizetype>(AnsiToArea(ansi, reinterpret_cast<char16_t*>(shown.data()))));
  const bool boxes = ContainsByteBoxes(shown);
  const QScopedValueRollback<bool> writing(writing_, true);
  // The font is set before the text is replaced: the old text is then only marked to be
  // measured again, which it never is.
  ShowByteBoxes(edit, boxes);
  // One step of the area's undo: Ctrl+Z brings back the text the result replaced. The caret
  // and the view go to the start of the new text, as after typing it anew.
  edit->ReplaceAll(shown);
  // A screen reader is told what the area holds now, though the focus stays where it is.
  const std::u16string words = WrittenAnnouncement(
      area, std::u16string_view(reinterpret_cast<const char16_t*>(shown.utf16()),
                                static_cast<std::size_t>(shown.size())));
  announcer_->Announce(QString::fromUtf16(words.data(), static_cast<qsizetype>(words.size())));
  // A long result takes a while to lay out: input that came meanwhile is dropped too.
  if (presses_ && presses_->Busy()) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    {
      const InputDropper dropper(*this, closeWaiting_);
      QCoreApplication::processEvents();
    }
    QGuiApplication::restoreOverrideCursor();
  }
  return true;
}

void TForm1::Press(const Button& button) {
  presses_->Press(button);
  if (closeWaiting_ && !presses_->Busy()) {
    closeWaiting_ = false;
    close();
  }
}

void TForm1::ShowMessage(std::string_view text) {
  dialogs_.ShowMessage(FromUtf8(text));
}

void TForm1::ShowError(std::string_view text) {
  dialogs_.ShowError(FromUtf8(text));
}

void TForm1::ShowAbout() {
  if (aboutBox_) aboutBox_->exec();
}

void TForm1::OpenWebAddress(std::string_view address) {
  opener_.OpenUrl(QUrl(FromUtf8(address), QUrl::StrictMode));
}

void TForm1::Close() {
  close();
}

void TForm1::RunBusy(const std::function<void()>& job) {
  // The wait cursor from before the command starts until it has ended, however it ends.
  struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
  } wait;
  // The command runs on a worker while this thread waits for it. A command that has not ended
  // after a moment is waited for in an event loop that repaints the windows and drops the
  // user's input meanwhile, so that nothing else starts, then or afterwards.
  std::promise<void> promise;
  std::future<void> result = promise.get_future();
  QEventLoop loop;
  std::thread worker([&] {
    try {
      job();
      promise.set_value();
    } catch (...) {
      promise.set_exception(std::current_exception());
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  if (result.wait_for(QuickCommand) != std::future_status::ready) {
    InputDropper dropper(*this, closeWaiting_);
    loop.exec();
  }
  // The loop also ends when the application quits; the command still runs to its end.
  worker.join();
  result.get();
}

bool TForm1::event(QEvent* e) {
  // The user's colour scheme changed: the window's colours follow it.
  if (e->type() == QEvent::ApplicationPaletteChange)
    setPalette(WindowPalette(QGuiApplication::palette()));
  const bool result = QWidget::event(e);
  if (e->type() == QEvent::Show || e->type() == QEvent::Move) FitFrame();
  return result;
}

void TForm1::FitFrame() {
  const QWindow* window = windowHandle();
  if (!window || !isWindow()) return;
  // Once fitted to a real frame the window is the user's to move, resize or maximise.
  if (fittedMargins_ && !fittedMargins_->isNull()) return;
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
  const QMargins margins = window->frameMargins();
  if (fittedMargins_ == margins) return;
  fittedMargins_ = margins;
  resize(FormWidth - margins.left() - margins.right(),
         FormHeight - margins.top() - margins.bottom());
  move(OpeningPlace());
}

// ---- Click handlers -----------------------------------------------------------------------------

#define MORVANE_FORM_CLASS_ TForm1
MORVANE_FORM_DEFINE_CLICK_HANDLERS()
#undef MORVANE_FORM_CLASS_

}  // namespace morvane
