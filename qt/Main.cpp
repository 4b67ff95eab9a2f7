#include "qt/Main.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPalette>
#include <QScopedValueRollback>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <future>
#include <thread>
#include <vector>

#include "commands/Accessibility.h"
#include "commands/CodePage.h"
#include "qt/About.h"
#include "qt/Access.h"
#include "qt/ByteFont.h"

namespace morvane {

namespace {

// Every button of the window: its field, and its click handler (none for btnDeReserved).
struct Part {
  std::string_view name;
  QPushButton* TForm1::*field;
  void (TForm1::*click)();
};

const std::vector<Part>& Parts() {
  static const std::vector<Part> parts = {
      {"btnEnBase8", &TForm1::btnEnBase8, &TForm1::btnEnBase8Click},
      {"btnEnBase16", &TForm1::btnEnBase16, &TForm1::btnEnBase16Click},
      {"btnEnBase32", &TForm1::btnEnBase32, &TForm1::btnEnBase32Click},
      {"btnEnBase64", &TForm1::btnEnBase64, &TForm1::btnEnBase64Click},
      {"btnEnUUEncode", &TForm1::btnEnUUEncode, &TForm1::btnEnUUEncodeClick},
      {"btnEnBinary", &TForm1::btnEnBinary, &TForm1::btnEnBinaryClick},
      {"btnEnOctal", &TForm1::btnEnOctal, &TForm1::btnEnOctalClick},
      {"btnEnHexa", &TForm1::btnEnHexa, &TForm1::btnEnHexaClick},
      {"btnEnCRC32", &TForm1::btnEnCRC32, &TForm1::btnEnCRC32Click},
      {"btnEnURL", &TForm1::btnEnURL, &TForm1::btnEnURLClick},
      {"btnEnRC4", &TForm1::btnEnRC4, &TForm1::btnEnRC4Click},
      {"btnEnMD5", &TForm1::btnEnMD5, &TForm1::btnEnMD5Click},
      {"btnEnUTF8", &TForm1::btnEnUTF8, &TForm1::btnEnUTF8Click},
      {"btnEnSeed128", &TForm1::btnEnSeed128, &TForm1::btnEnSeed128Click},
      {"btnEnNotHex", &TForm1::btnEnNotHex, &TForm1::btnEnNotHexClick},
      {"btnEnXX", &TForm1::btnEnXX, &TForm1::btnEnXXClick},
      {"btnEnMIMEB64", &TForm1::btnEnMIMEB64, &TForm1::btnEnMIMEB64Click},
      {"btnEnXORKeyHex", &TForm1::btnEnXORKeyHex, &TForm1::btnEnXORKeyHexClick},
      {"btnDeBase8", &TForm1::btnDeBase8, &TForm1::btnDeBase8Click},
      {"btnDeBase16", &TForm1::btnDeBase16, &TForm1::btnDeBase16Click},
      {"btnDeBase32", &TForm1::btnDeBase32, &TForm1::btnDeBase32Click},
      {"btnDeBase64", &TForm1::btnDeBase64, &TForm1::btnDeBase64Click},
      {"btnDeReserved", &TForm1::btnDeReserved, nullptr},
      {"btnDeBinary", &TForm1::btnDeBinary, &TForm1::btnDeBinaryClick},
      {"btnDeOctal", &TForm1::btnDeOctal, &TForm1::btnDeOctalClick},
      {"btnDeHexa", &TForm1::btnDeHexa, &TForm1::btnDeHexaClick},
      {"btnDeXORKeyHex", &TForm1::btnDeXORKeyHex, &TForm1::btnDeXORKeyHexClick},
      {"btnDeURL", &TForm1::btnDeURL, &TForm1::btnDeURLClick},
      {"btnDeRC4", &TForm1::btnDeRC4, &TForm1::btnDeRC4Click},
      {"btnDe", &TForm1::btnDe, &TForm1::btnDeClick},
      {"btnDeUTF8", &TForm1::btnDeUTF8, &TForm1::btnDeUTF8Click},
      {"btnDeSeed128", &TForm1::btnDeSeed128, &TForm1::btnDeSeed128Click},
      {"btnDeUUDecode", &TForm1::btnDeUUDecode, &TForm1::btnDeUUDecodeClick},
      {"btnDeXXDecode", &TForm1::btnDeXXDecode, &TForm1::btnDeXXDecodeClick},
      {"btnDeMIMEDecode", &TForm1::btnDeMIMEDecode, &TForm1::btnDeMIMEDecodeClick},
      {"btnDeNotHex", &TForm1::btnDeNotHex, &TForm1::btnDeNotHexClick},
      {"BitBtn15", &TForm1::BitBtn15, &TForm1::BitBtn15Click},
      {"BitBtn16", &TForm1::BitBtn16, &TForm1::BitBtn16Click},
      {"BitBtn17", &TForm1::BitBtn17, &TForm1::BitBtn17Click},
      {"BitBtn18", &TForm1::BitBtn18, &TForm1::BitBtn18Click},
  };
  return parts;
}

const Part* FindPart(std::string_view name) {
  const auto& parts = Parts();
  const auto it =
      std::find_if(parts.begin(), parts.end(), [&](const Part& p) { return p.name == name; });
  return it == parts.end() ? nullptr : &*it;
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPlainTextEdit* MakeArea(QWidget* parent, const char* name, Area which) {
  auto* area = new QPlainTextEdit(parent);
  area->setObjectName(QString::fromLatin1(name));
  // A screen reader says which area it is and what it is for; the frame shows the focus.
  area->setAccessibleName(FromUtf8(AreaAccessibleName(which)));
  area->setStyle(FocusFrameStyle());
  area->setGeometry(272, 24, 401, 185);
  area->setLineWrapMode(QPlainTextEdit::NoWrap);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves to the next control, as in every other field of the window.
  area->setTabChangesFocus(true);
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

void ShowByteBoxes(QPlainTextEdit* area, bool boxes) {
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
void WatchForByteBoxes(QPlainTextEdit* area, const bool& writing) {
  QTextDocument* document = area->document();
  QObject::connect(document, &QTextDocument::contentsChange, area,
                   [area, document, &writing](int position, int, int added) {
                     if (writing) return;
                     bool boxes = false;
                     if (document->isEmpty()) {
                       boxes = false;
                     } else if (added > 0 && area->property(ShowsByteBoxes).toBool()) {
                       return;
                     } else if (added > 0) {
                       QTextCursor cursor(document);
                       cursor.setPosition(position);
                       cursor.setPosition(
                           std::min(position + added, document->characterCount() - 1),
                           QTextCursor::KeepAnchor);
                       boxes = ContainsByteBoxes(cursor.selectedText());
                       if (!boxes) return;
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

}  // namespace

// ---- The window ---------------------------------------------------------------------------------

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
  move(FormLeft, FormTop);
  resize(FormWidth, FormHeight);
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  commands_.emplace(settings_);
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
    if (const Part* part = FindPart(button->name)) {
      this->*(part->field) = widget;
      if (part->click) connect(widget, &QPushButton::clicked, this, part->click);
    }
    chain(widget);
  }
  if (!decodeChained) chain(mmDecode);
}

QPlainTextEdit* TForm1::AreaWidget(Area area) const {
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
  const Part* part = FindPart(name);
  return part ? this->*(part->field) : nullptr;
}

std::string TForm1::ReadArea(Area area) const {
  const QPlainTextEdit* edit = AreaWidget(area);
  if (!edit) return {};
  // The raw text keeps every character as it is (the plain-text form would turn a no-break
  // space into a blank); its paragraph separators are line breaks to the code page layer.
  const QString text = edit->document()->toRawText();
  return AreaToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                        static_cast<std::size_t>(text.size())));
}

void TForm1::WriteArea(Area area, std::string_view ansi) {
  QPlainTextEdit* edit = AreaWidget(area);
  if (!edit) return;
  const std::u16string shown = AnsiToArea(ansi);
  const bool boxes = ContainsByteBoxes(shown);
  const QScopedValueRollback<bool> writing(writing_, true);
  // The font is set while the area is empty, so that the old text is not laid out again.
  if (edit->property(ShowsByteBoxes).toBool() != boxes) {
    edit->clear();
    ShowByteBoxes(edit, boxes);
  }
  edit->setPlainText(QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size())));
}

void TForm1::Press(std::string_view name) {
  const Button* button = FindButton(name);
  if (!button) return;
  switch (button->action) {
    case Action::About:
      if (aboutBox_) aboutBox_->exec();
      return;
    case Action::Close:
      close();
      return;
    case Action::HomePage:
      opener_.OpenUrl(HomePageUrl());
      return;
    case Action::Nothing:
      return;
    case Action::Command:
      break;
  }
  // One command at a time: a press that arrives while one runs is dropped.
  if (busy_) return;
  const QScopedValueRollback<bool> busy(busy_, true);
  Outcome outcome;
  try {
    const std::string text = ReadArea(button->reads);
    outcome = RunCommand(*button, text);
  } catch (const std::exception& e) {
    // Whatever the command layer could not turn into an outcome (running out of memory on a
    // huge text) ends the command like any other error: nothing is written.
    outcome = Outcome{Outcome::Kind::Error, Area::None, e.what()};
  }
  switch (outcome.kind) {
    case Outcome::Kind::Write: {
      WriteArea(outcome.target, outcome.text);
      const std::u16string words = WrittenAnnouncement(outcome.target, outcome.text);
      announcer_->Announce(QString::fromUtf16(words.data(), static_cast<qsizetype>(words.size())));
      break;
    }
    case Outcome::Kind::Message:
      dialogs_.ShowMessage(FromUtf8(outcome.text));
      break;
    case Outcome::Kind::Error:
      dialogs_.ShowError(FromUtf8(outcome.text));
      break;
    case Outcome::Kind::Nothing:
      break;
  }
}

Outcome TForm1::RunCommand(const Button& button, const std::string& text) {
  // The wait cursor from before the command starts until it has ended, however it ends.
  struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
  } wait;
  // The command runs on a worker while this thread waits for it. A command that has not ended
  // after a moment is waited for in an event loop that repaints the windows but takes no user
  // input, so nothing else can start until it ends.
  std::promise<Outcome> promise;
  std::future<Outcome> result = promise.get_future();
  QEventLoop loop;
  std::thread worker([&] {
    try {
      promise.set_value(commands_->Run(button, text));
    } catch (...) {
      promise.set_exception(std::current_exception());
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  if (result.wait_for(QuickCommand) != std::future_status::ready)
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  // The loop also ends when the application quits; the command still runs to its end.
  worker.join();
  return result.get();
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
  move(FormLeft, FormTop);
}

// ---- Click handlers -----------------------------------------------------------------------------

void TForm1::btnEnBase8Click() {
  Press("btnEnBase8");
}
void TForm1::btnEnBase16Click() {
  Press("btnEnBase16");
}
void TForm1::btnEnBase32Click() {
  Press("btnEnBase32");
}
void TForm1::btnEnBase64Click() {
  Press("btnEnBase64");
}
void TForm1::btnEnUUEncodeClick() {
  Press("btnEnUUEncode");
}
void TForm1::btnEnBinaryClick() {
  Press("btnEnBinary");
}
void TForm1::btnEnOctalClick() {
  Press("btnEnOctal");
}
void TForm1::btnEnHexaClick() {
  Press("btnEnHexa");
}
void TForm1::btnEnCRC32Click() {
  Press("btnEnCRC32");
}
void TForm1::btnEnURLClick() {
  Press("btnEnURL");
}
void TForm1::btnEnRC4Click() {
  Press("btnEnRC4");
}
void TForm1::btnEnMD5Click() {
  Press("btnEnMD5");
}
void TForm1::btnEnUTF8Click() {
  Press("btnEnUTF8");
}
void TForm1::btnEnSeed128Click() {
  Press("btnEnSeed128");
}
void TForm1::btnEnNotHexClick() {
  Press("btnEnNotHex");
}
void TForm1::btnEnXXClick() {
  Press("btnEnXX");
}
void TForm1::btnEnMIMEB64Click() {
  Press("btnEnMIMEB64");
}
void TForm1::btnEnXORKeyHexClick() {
  Press("btnEnXORKeyHex");
}
void TForm1::btnDeBase8Click() {
  Press("btnDeBase8");
}
void TForm1::btnDeBase16Click() {
  Press("btnDeBase16");
}
void TForm1::btnDeBase32Click() {
  Press("btnDeBase32");
}
void TForm1::btnDeBase64Click() {
  Press("btnDeBase64");
}
void TForm1::btnDeBinaryClick() {
  Press("btnDeBinary");
}
void TForm1::btnDeOctalClick() {
  Press("btnDeOctal");
}
void TForm1::btnDeHexaClick() {
  Press("btnDeHexa");
}
void TForm1::btnDeXORKeyHexClick() {
  Press("btnDeXORKeyHex");
}
void TForm1::btnDeURLClick() {
  Press("btnDeURL");
}
void TForm1::btnDeRC4Click() {
  Press("btnDeRC4");
}
void TForm1::btnDeClick() {
  Press("btnDe");
}
void TForm1::btnDeUTF8Click() {
  Press("btnDeUTF8");
}
void TForm1::btnDeSeed128Click() {
  Press("btnDeSeed128");
}
void TForm1::btnDeUUDecodeClick() {
  Press("btnDeUUDecode");
}
void TForm1::btnDeXXDecodeClick() {
  Press("btnDeXXDecode");
}
void TForm1::btnDeMIMEDecodeClick() {
  Press("btnDeMIMEDecode");
}
void TForm1::btnDeNotHexClick() {
  Press("btnDeNotHex");
}
void TForm1::BitBtn15Click() {
  Press("BitBtn15");
}
void TForm1::BitBtn16Click() {
  Press("BitBtn16");
}
void TForm1::BitBtn17Click() {
  Press("BitBtn17");
}
void TForm1::BitBtn18Click() {
  Press("BitBtn18");
}

}  // namespace morvane
