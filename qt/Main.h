// The main window: two text areas, the forty buttons and the boxes they raise.
//
// The window is a thin front end over the command layer: a button reads its area, hands the
// bytes to CommandLayer::Run and applies the outcome (writes the other area, or shows a box).
#pragma once

#include <QGroupBox>
#include <QMargins>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "commands/Commands.h"
#include "qt/Services.h"

namespace morvane {

class Announcer;
class TfrmAbout;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // The window's place and outer size on the screen, frame included.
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
  std::string ReadArea(Area area) const;
  // Replaces an area's whole text with ansi, shown up to its first zero byte.
  void WriteArea(Area area, std::string_view ansi);

  QPlainTextEdit* AreaWidget(Area area) const;
  QPushButton* ButtonWidget(std::string_view name) const;

  QGroupBox* grbEncode = nullptr;
  QGroupBox* grbDecode = nullptr;
  QPlainTextEdit* mmEncode = nullptr;
  QPlainTextEdit* mmDecode = nullptr;
  // The upper group's buttons, in tab order.
  QPushButton* btnEnBase8 = nullptr;
  QPushButton* btnEnBase16 = nullptr;
  QPushButton* btnEnBase32 = nullptr;
  QPushButton* btnEnBase64 = nullptr;
  QPushButton* btnEnUUEncode = nullptr;
  QPushButton* btnEnBinary = nullptr;
  QPushButton* btnEnOctal = nullptr;
  QPushButton* btnEnHexa = nullptr;
  QPushButton* btnEnCRC32 = nullptr;
  QPushButton* btnEnURL = nullptr;
  QPushButton* btnEnRC4 = nullptr;
  QPushButton* btnEnMD5 = nullptr;
  QPushButton* btnEnUTF8 = nullptr;
  QPushButton* btnEnSeed128 = nullptr;
  QPushButton* btnEnNotHex = nullptr;
  QPushButton* btnEnXX = nullptr;
  QPushButton* btnEnMIMEB64 = nullptr;
  QPushButton* btnEnXORKeyHex = nullptr;
  // The lower group's buttons, in tab order.
  QPushButton* btnDeBase8 = nullptr;
  QPushButton* btnDeBase16 = nullptr;
  QPushButton* btnDeBase32 = nullptr;
  QPushButton* btnDeBase64 = nullptr;
  QPushButton* btnDeReserved = nullptr;
  QPushButton* btnDeBinary = nullptr;
  QPushButton* btnDeOctal = nullptr;
  QPushButton* btnDeHexa = nullptr;
  QPushButton* btnDeXORKeyHex = nullptr;
  QPushButton* btnDeURL = nullptr;
  QPushButton* btnDeRC4 = nullptr;
  QPushButton* btnDe = nullptr;
  QPushButton* btnDeUTF8 = nullptr;
  QPushButton* btnDeSeed128 = nullptr;
  QPushButton* btnDeUUDecode = nullptr;
  QPushButton* btnDeXXDecode = nullptr;
  QPushButton* btnDeMIMEDecode = nullptr;
  QPushButton* btnDeNotHex = nullptr;
  // The window's own buttons: About, 종 료, 홈페이지, Mac Address.
  QPushButton* BitBtn15 = nullptr;
  QPushButton* BitBtn16 = nullptr;
  QPushButton* BitBtn17 = nullptr;
  QPushButton* BitBtn18 = nullptr;

 public slots:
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

 protected:
  bool event(QEvent* e) override;

 private:
  void FormCreate();
  void BuildControls();
  // Runs what the named button does and applies the outcome.
  void Press(std::string_view name);
  // Runs a command button on text under the wait cursor, keeping the windows painted.
  Outcome RunCommand(const Button& button, const std::string& text);
  // Keeps the outer size at FormWidth x FormHeight once the frame's margins are known.
  void FitFrame();

  Dialogs& dialogs_;
  UrlOpener& opener_;
  Settings settings_;
  std::optional<CommandLayer> commands_;
  TfrmAbout* aboutBox_ = nullptr;
  // Tells a screen reader what a press wrote.
  Announcer* announcer_ = nullptr;
  std::optional<QMargins> fittedMargins_;
  // True while WriteArea replaces an area's text.
  bool writing_ = false;
  // True while a command runs.
  bool busy_ = false;
};

}  // namespace morvane
