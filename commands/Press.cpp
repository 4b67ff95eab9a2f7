#include "commands/Press.h"

#include <exception>
#include <new>

#include "commands/MorvaneConfig.h"

namespace morvane {

PressFlow::PressFlow(FrontEnd& front, const Settings& settings)
    : front_(front), commands_(settings) {}

void PressFlow::Press(const Button& button) {
  switch (button.action) {
    case Action::About:
      front_.ShowAbout();
      return;
    case Action::Close:
      front_.Close();
      return;
    case Action::HomePage:
      front_.OpenWebAddress(config::HomeUrl);
      return;
    case Action::Nothing:
      return;
    case Action::Command:
      break;
  }
  // One command at a time: a press that arrives while one runs, or while its box waits, is
  // dropped.
  if (busy_) return;
  struct OneAtATime {
    explicit OneAtATime(bool& flag) : flag_(flag) { flag_ = true; }
    ~OneAtATime() { flag_ = false; }
    OneAtATime(const OneAtATime&) = delete;
    OneAtATime& operator=(const OneAtATime&) = delete;
    bool& flag_;
  } busy(busy_);

  Outcome outcome;
  try {
    const std::string text =
        button.reads == Area::None ? std::string() : front_.ReadArea(button.reads);
    front_.RunBusy([&] { outcome = commands_.Run(button, text); });
  } catch (const std::exception& e) {
    // Whatever the command layer could not turn into an outcome (running out of memory on a
    // huge text) ends the command like any other error: nothing is written.
    outcome = Outcome{Outcome::Kind::Error, Area::None, e.what()};
  }
  switch (outcome.kind) {
    case Outcome::Kind::Write:
      // An area that has no room for the text ends the command as an error, not as a result
      // the user would take for written.
      try {
        if (!front_.WriteArea(outcome.target, outcome.text))
          front_.ShowError(std::bad_alloc().what());
      } catch (const std::bad_alloc& e) {
        front_.ShowError(e.what());
      }
      break;
    case Outcome::Kind::Message:
      front_.ShowMessage(outcome.text);
      break;
    case Outcome::Kind::Error:
      front_.ShowError(outcome.text);
      break;
    case Outcome::Kind::Nothing:
      break;
  }
}

}  // namespace morvane
