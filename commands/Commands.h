// The command layer: the forty buttons of the main window and what each of them does.
//
// Toolkit-free. The window builds its buttons from Buttons() and the command-line tool
// dispatches from the same table, so every button's behaviour lives here once.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "commands/Basics.h"

namespace morvane {

// What pressing the button does: run a command of this layer, or act on the window itself.
enum class Action { Command, About, Close, HomePage, Nothing };

namespace pipeline {
struct Operation;
}

// A button: where it sits and what it is called, and the operation it runs. The fields from
// cliName on follow from the operation and the group.
struct Button {
  std::string_view name;     // "btnEnBase64", "btnDe", "BitBtn18"
  std::string_view caption;  // UTF-8
  Group group;
  int tabOrder;                  // 1 to 18 within its group box; 2 to 5 for the window buttons
  int left, top, width, height;  // within the group box, or the window's client area
  std::string_view cliName;      // "base64", "not-hex", "mac-address"; empty when none
  Area reads;                    // the area whose text the command takes, or None
  Area writes;                   // the area a result goes to, or None
  Action action;
  const pipeline::Operation* operation = nullptr;  // for Action::Command and Action::Nothing
  bool emptyCheck = false;             // EncodeInputMissing / DecodeInputMissing of `reads`
  std::uint8_t validBase = 0;          // IsValidCode / IsValidNumber in this base; 0 for none
  std::string_view validMessage = {};  // UTF-8, shown when the validity check fails
};

// All forty: the upper group in tab order, the lower group in tab order, then BitBtn15 to 18.
std::span<const Button> Buttons();
const Button* FindButton(std::string_view name);
// The command of morvane-cli that a group and a word name, among the buttons and the commands
// of no button.
const Button* FindCliCommand(Group group, std::string_view cliName);
// The commands of morvane-cli that no button runs (the character codes in any base, each way),
// with the fields of a button of their group but no name, caption or place in the window.
std::span<const Button> CommandsOfNoButton();
// The one-line description of the button's command, as morvane-cli --help lists it.
std::string_view Describe(const Button& button);
// True when the command runs in the base that Settings::codesBase gives (morvane-cli --base).
bool TakesBase(const Button& button);
// How the decoder treats input that other tools refuse, without a message, as morvane-cli
// --help says it of the decoders that share it; empty for none.
std::string_view SilentRule(const Button& button);
// True for a checked decoder: it writes nothing unless the whole input passes its check.
bool IsChecked(const Button& button);
// True for a command that needs its whole text but may be decided by its first bytes: then
// DecidedEarly(button, read, fresh) is true once the bytes read so far (read, whose newest part
// fresh has not been asked about before) decide the outcome whatever follows, and the outcome
// of read is that of the whole input.
bool DecidesEarly(const Button& button);
bool DecidedEarly(const Button& button, std::string_view read, std::string_view fresh);

// The keys this build was configured with.
Settings BuildSettings();

// Runs the buttons' commands under the keys of its settings. Every RC4 encode starts from a
// state freshly keyed with the RC4 key, so no state carries from one command to the next.
class CommandLayer {
 public:
  explicit CommandLayer(const Settings& settings = BuildSettings());

  // Runs the button's command on text, the whole text of the area it reads (ignored when it
  // reads none). Window actions (About, Close, HomePage) and Nothing give Kind::Nothing.
  Outcome Run(const Button& button, std::string_view text);

  const Settings& settings() const { return settings_; }

 private:
  Settings settings_;
};

}  // namespace morvane
