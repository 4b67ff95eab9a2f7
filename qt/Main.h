// The main window: two text areas, the forty buttons and the boxes they raise.
//
// The window is a front end of the command layer's presses (commands/Press.h): it builds the
// controls, reads and writes its areas, raises the boxes and keeps painting while a command
// runs; what a press does is the command layer's.
#pragma once

#include <QGroupBox>
#include <QMargins>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "commands/Commands.h"
#include "commands/FormButtons.h"
#include "commands/Press.h"
#include "qt/Services.h"
#include "qt/TextArea.h"

namespace morvane {

class Announcer;
class TfrmAbout;

// Where a window with the outer rectangle frame goes to lie inside work, a screen's work area:
// where it is when it fits, else moved the least way in, its size kept; a window larger than
// work keeps its top left corner in it.
QPoint PlaceInside(const QRect& frame, const QRect& work);

class TForm1 : public QWidget, public FrontEnd {
  Q_OBJECT

 public:
  // The window's place and outer size on the screen, frame included; the place is kept when
  // the window fits the screen's work area there.
  static constexpr int FormLeft = 537;
  static constexpr int FormTop = 134;
  static constexpr int FormWidth = 740;
  static constexpr int FormHeight = 561;
  // How long a command may run before the window goes on painting while it waits for it.
  static constexpr std::chrono::milliseconds QuickCommand{30};

  TForm1(Dialogs& dialogs, UrlOpener& opener, const Settings& settings = BuildSettings(),
         QWidget* parent = nullptr);
  ~TForm1() override;

  // The About box that "About" shows; created after the window, it lives as long as the program.
  void SetAboutBox(TfrmAbout* about) { aboutBox_ = about; }

  // An area's whole text as code-page bytes, each line break as CR LF.
  std::string ReadArea(Area area) const override;
  // Replaces an area's whole text with ansi, shown up to its first zero byte.
  bool WriteArea(Area area, std::string_view ansi) override;

  TextArea* AreaWidget(Area area) const;
  QPushButton* ButtonWidget(std::string_view name) const;

  QGroupBox* grbEncode = nullptr;
  QGroupBox* grbDecode = nullptr;
  TextArea* mmEncode = nullptr;
  TextArea* mmDecode = nullptr;
  // Every button of the table, named as the system names it (commands/FormButtons.h).
  using Control = QPushButton*;
  MORVANE_FORM_BUTTON_FIELDS()

 public slots:
  // The buttons' click handlers, nameClick() for every button but btnDeReserved.
  MORVANE_FORM_CLICK_HANDLERS()

 protected:
  bool event(QEvent* e) override;

 private:
  void FormCreate();
  void BuildControls();
  // What the press of a button does, through the command layer; a close asked for meanwhile
  // follows it.
  void Press(const Button& button);
  // The front end's boxes, About, browser and closing.
  void ShowMessage(std::string_view text) override;
  void ShowError(std::string_view text) override;
  void ShowAbout() override;
  void OpenWebAddress(std::string_view address) override;
  void Close() override;
  // Runs a command under the wait cursor on a worker, keeping the windows painted and dropping
  // the user's input meanwhile.
  void RunBusy(const std::function<void()>& job) override;
  // Keeps the outer size at FormWidth x FormHeight once the frame's margins are known.
  void FitFrame();
  // The designed place, FormLeft x FormTop, when the whole window fits the work area of the
  // screen it opens on there; else the nearest place inside that work area.
  QPoint OpeningPlace() const;

  Dialogs& dialogs_;
  UrlOpener& opener_;
  Settings settings_;
  std::optional<PressFlow> presses_;
  TfrmAbout* aboutBox_ = nullptr;
  // Tells a screen reader what a press wrote.
  Announcer* announcer_ = nullptr;
  std::optional<QMargins> fittedMargins_;
  // True while WriteArea replaces an area's text.
  bool writing_ = false;
  // The window was asked to close while a command ran: it closes once the press has ended.
  bool closeWaiting_ = false;
};

}  // namespace morvane
