// The main window: two text areas, the forty buttons and the boxes they raise.
//
// A front end of the command layer's presses (commands/Press.h): it builds the controls, reads
// and writes its areas, raises the boxes and keeps painting while a command runs; what a press
// does is the command layer's. The group boxes are siblings of the controls drawn inside them;
// the children's order is the tab order.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "commands/Commands.h"
#include "commands/FormButtons.h"
#include "commands/Press.h"
#include "win32/Access.h"

namespace morvane {

class TfrmAbout;

class TForm1 final : public FrontEnd {
 public:
  // The window's place and outer size on the screen, frame included, at 96 DPI.
  static constexpr int FormLeft = 537;
  static constexpr int FormTop = 134;
  static constexpr int FormWidth = 740;
  static constexpr int FormHeight = 561;
  static constexpr const wchar_t* ClassName = L"TForm1";

  explicit TForm1(HINSTANCE instance, const Settings& settings = BuildSettings());
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Creates the window, hidden; false when the system refused.
  bool Create();
  HWND Handle() const { return hwnd_; }

  // The About box that "About" shows; created after the window, it lives as long as the program.
  void SetAboutBox(TfrmAbout* about) { aboutBox_ = about; }

  // Keyboard navigation between the controls (Tab, Shift+Tab, the arrows within a group).
  // True when msg was used for it and is not to be dispatched.
  bool PreTranslate(MSG& msg);

  // An area's whole text as code page bytes, each line break as CR LF.
  std::string ReadArea(Area area) const override;
  // Replaces an area's whole text with ansi, shown up to its first zero byte; false when the
  // area could not take it and kept its text.
  bool WriteArea(Area area, std::string_view ansi) override;

  HWND grbEncode = nullptr;
  HWND grbDecode = nullptr;
  HWND mmEncode = nullptr;
  HWND mmDecode = nullptr;
  // Every button of the table, named as the system names it (commands/FormButtons.h).
  using Control = HWND;
  MORVANE_FORM_BUTTON_FIELDS()

  // The buttons' click handlers, nameClick() for every button but btnDeReserved.
  MORVANE_FORM_CLICK_HANDLERS()

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void FormCreate();
  void BuildControls();
  // Places every control and sets the fonts for dpi.
  void Layout(UINT dpi);
  // What the press of a button does, through the command layer; a close asked for meanwhile
  // follows it.
  void Press(const Button& button);
  // The front end's boxes, About, browser and closing.
  void ShowMessage(std::string_view text) override;
  void ShowError(std::string_view text) override;
  void ShowAbout() override;
  void OpenWebAddress(std::string_view address) override;
  void Close() override;
  // Runs a command under the wait cursor on a worker, keeping the windows painted.
  void RunBusy(const std::function<void()>& job) override;
  void Command(int id, int code);
  // Takes the colours of the user's scheme and repaints.
  void ApplyColours();

  HINSTANCE instance_;
  Settings settings_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  HWND lastFocus_ = nullptr;
  std::optional<PressFlow> presses_;
  TfrmAbout* aboutBox_ = nullptr;
  Colours colours_ = {};
  SolidBrush background_;
  // Tells a screen reader what a press wrote.
  Announcer announcer_;
  bool waitCursor_ = false;    // the wait cursor is shown: the command itself runs
  bool closeWaiting_ = false;  // the window was asked to close while it ran
};

}  // namespace morvane
