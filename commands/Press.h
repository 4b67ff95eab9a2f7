// What pressing a button of the main window does, written once for every window: the window
// is a front end that reads and writes its areas, raises its boxes and shows that it is busy;
// the press itself (which area is read, the checks and their messages, the command, the error
// box, where the result goes, About, the home page, closing, one command at a time) is here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "commands/Commands.h"

namespace morvane {

// What a window offers the press: the calls it makes on the window. Texts of boxes are UTF-8;
// the areas' texts are code page 949 bytes.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // An area's whole text, each line break as CR LF.
  virtual std::string ReadArea(Area area) const = 0;
  // Replaces an area's whole text with ansi, shown up to its first zero byte: one call for one
  // result, which the window may make one step of its undo and announce. False when the area
  // could not take the text; it keeps its text then.
  virtual bool WriteArea(Area area, std::string_view ansi) = 0;
  // The message box and the error box, modal; they return once the user has answered them.
  virtual void ShowMessage(std::string_view text) = 0;
  virtual void ShowError(std::string_view text) = 0;
  // The About box, modal.
  virtual void ShowAbout() = 0;
  // Hands a web address to the desktop's browser; whether one came up is not reported.
  virtual void OpenWebAddress(std::string_view address) = 0;
  // Closes the window, which ends the program.
  virtual void Close() = 0;
  // Runs job, a command, and returns once it has ended, throwing what it threw. Meanwhile the
  // window shows that it is busy (the wait cursor), stays painted and starts nothing else: the
  // user's input of that time is the window's to hold back or drop.
  virtual void RunBusy(const std::function<void()>& job) = 0;
};

// The presses of one window, under the keys of its settings.
class PressFlow {
 public:
  PressFlow(FrontEnd& front, const Settings& settings = BuildSettings());

  // Does what pressing button does. A command reads its area, runs busy and then writes its
  // result or raises its box; a command pressed while another one or its box is under way is
  // dropped. Nothing the command throws leaves here: it ends as an error box, and nothing is
  // written.
  void Press(const Button& button);

  // True while a command runs or the box it raised waits.
  bool Busy() const { return busy_; }

 private:
  FrontEnd& front_;
  CommandLayer commands_;
  bool busy_ = false;
};

}  // namespace morvane
