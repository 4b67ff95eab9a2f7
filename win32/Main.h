// The main window: two text areas, the forty buttons and the boxes they raise.
//
// A thin front end over the command layer: a button reads its area, hands the bytes to
// CommandLayer::Run and applies the outcome (writes the other area, or shows a box). The group
// boxes are siblings of the controls drawn inside them; the children's order is the tab order.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "commands/Commands.h"
#include "win32/Access.h"

namespace morvane {

class TfrmAbout;

class TForm1 {
 public:
  // The window's place and outer size on the screen, frame included, at 96 DPI.
  static constexpr int FormLeft = 537;
  static constexpr int FormTop = 134;
  static constexpr int FormWidth = 740;
  static constexpr int FormHeight = 561;
  static constexpr const wchar_t* ClassName = L"TForm1";

  explicit TForm1(HINSTANCE instance, const Settings& settings = BuildSettings());
  ~TForm1();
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
  std::string ReadArea(Area area) const;
  // Replaces an area's whole text with ansi, shown up to its first zero byte; false when the
  // area could not take it and kept its text.
  bool WriteArea(Area area, std::string_view ansi);

  HWND grbEncode = nullptr;
  HWND grbDecode = nullptr;
  HWND mmEncode = nullptr;
  HWND mmDecode = nullptr;
  // The upper group's buttons, in tab order.
  HWND btnEnBase8 = nullptr;
  HWND btnEnBase16 = nullptr;
  HWND btnEnBase32 = nullptr;
  HWND btnEnBase64 = nullptr;
  HWND btnEnUUEncode = nullptr;
  HWND btnEnBinary = nullptr;
  HWND btnEnOctal = nullptr;
  HWND btnEnHexa = nullptr;
  HWND btnEnCRC32 = nullptr;
  HWND btnEnURL = nullptr;
  HWND btnEnRC4 = nullptr;
  HWND btnEnMD5 = nullptr;
  HWND btnEnUTF8 = nullptr;
  HWND btnEnSeed128 = nullptr;
  HWND btnEnNotHex = nullptr;
  HWND btnEnXX = nullptr;
  HWND btnEnMIMEB64 = nullptr;
  HWND btnEnXORKeyHex = nullptr;
  // The lower group's buttons, in tab order.
  HWND btnDeBase8 = nullptr;
  HWND btnDeBase16 = nullptr;
  HWND btnDeBase32 = nullptr;
  HWND btnDeBase64 = nullptr;
  HWND btnDeReserved = nullptr;
  HWND btnDeBinary = nullptr;
  HWND btnDeOctal = nullptr;
  HWND btnDeHexa = nullptr;
  HWND btnDeXORKeyHex = nullptr;
  HWND btnDeURL = nullptr;
  HWND btnDeRC4 = nullptr;
  HWND btnDe = nullptr;
  HWND btnDeUTF8 = nullptr;
  HWND btnDeSeed128 = nullptr;
  HWND btnDeUUDecode = nullptr;
  HWND btnDeXXDecode = nullptr;
  HWND btnDeMIMEDecode = nullptr;
  HWND btnDeNotHex = nullptr;
  // The window's own buttons: About, 종 료, 홈페이지, Mac Address.
  HWND BitBtn15 = nullptr;
  HWND BitBtn16 = nullptr;
  HWND BitBtn17 = nullptr;
  HWND BitBtn18 = nullptr;

  // Upper group.
  void btnEnBase8Click();
  void btnEnBase16Click();
  void btnEnBase32Click();
  void btnEnBase64Click();
  void btnEnUUEncodeClick();
  void btnEnBinaryClick();
  void btnEnOctalClick();
  void btnEnHexaClick();
  void btnEnCRC32Click();
  void btnEnURLClick();
  void btnEnRC4Click();
  void btnEnMD5Click();
  void btnEnUTF8Click();
  void btnEnSeed128Click();
  void btnEnNotHexClick();
  void btnEnXXClick();
  void btnEnMIMEB64Click();
  void btnEnXORKeyHexClick();
  // Lower group; btnDeReserved has no handler.
  void btnDeBase8Click();
  void btnDeBase16Click();
  void btnDeBase32Click();
  void btnDeBase64Click();
  void btnDeBinaryClick();
  void btnDeOctalClick();
  void btnDeHexaClick();
  void btnDeXORKeyHexClick();
  void btnDeURLClick();
  void btnDeRC4Click();
  void btnDeClick();
  void btnDeUTF8Click();
  void btnDeSeed128Click();
  void btnDeUUDecodeClick();
  void btnDeXXDecodeClick();
  void btnDeMIMEDecodeClick();
  void btnDeNotHexClick();
  // The window's own buttons.
  void BitBtn15Click();
  void BitBtn16Click();
  void BitBtn17Click();
  void BitBtn18Click();

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void FormCreate();
  void BuildControls();
  // Places every control and sets the fonts for dpi.
  void Layout(UINT dpi);
  // Runs what the named button does and applies the outcome.
  void Press(std::string_view name);
  // Runs a command button on text under the wait cursor, keeping the windows painted.
  Outcome RunCommand(const Button& button, const std::string& text);
  void Command(int id, int code);
  // Takes the colours of the user's scheme and repaints.
  void ApplyColours();

  HINSTANCE instance_;
  Settings settings_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  HWND lastFocus_ = nullptr;
  std::optional<CommandLayer> commands_;
  TfrmAbout* aboutBox_ = nullptr;
  Colours colours_ = {};
  SolidBrush background_;
  // Tells a screen reader what a press wrote.
  Announcer announcer_;
  bool busy_ = false;          // a command runs, or its box waits
  bool waitCursor_ = false;    // the wait cursor is shown: the command itself runs
  bool closeWaiting_ = false;  // the window was asked to close while it ran
};

}  // namespace morvane
