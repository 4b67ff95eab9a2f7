// Pressing the buttons through a front end that records every call the press makes on it: what
// is read, what runs busy, what is written where, which box is raised, and in which order.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/FormButtons.h"
#include "commands/MorvaneConfig.h"
#include "commands/Press.h"
#include "tests/support/ButtonCases.h"

namespace morvane {
namespace {

std::string Name(Area area) {
  return area == Area::Encode ? "upper" : area == Area::Decode ? "lower" : "none";
}

class RecordingFrontEnd final : public FrontEnd {
 public:
  std::string ReadArea(Area area) const override {
    log.push_back("read " + Name(area));
    if (readFails) throw std::bad_alloc();
    const auto it = areas.find(area);
    return it == areas.end() ? std::string() : it->second;
  }
  bool WriteArea(Area area, std::string_view ansi) override {
    log.push_back("write " + Name(area));
    if (writeFails) throw std::bad_alloc();
    if (writeRefused) return false;
    areas[area] = std::string(ansi.substr(0, ansi.find('\0')));
    return true;
  }
  void ShowMessage(std::string_view text) override {
    log.push_back("message " + std::string(text));
    if (duringBox) duringBox();
  }
  void ShowError(std::string_view text) override {
    log.push_back("error " + std::string(text));
    if (duringBox) duringBox();
  }
  void ShowAbout() override { log.push_back("about"); }
  void OpenWebAddress(std::string_view address) override {
    log.push_back("open " + std::string(address));
  }
  void Close() override { log.push_back("close"); }
  void RunBusy(const std::function<void()>& job) override {
    log.push_back("busy");
    if (duringBusy) duringBusy();
    if (runsJobs) job();
    log.push_back("idle");
  }

  std::map<Area, std::string> areas = {{Area::Encode, ""}, {Area::Decode, ""}};
  mutable std::vector<std::string> log;
  bool readFails = false;
  bool writeFails = false;
  bool writeRefused = false;
  bool runsJobs = true;
  std::function<void()> duringBusy;
  std::function<void()> duringBox;
};

const Button& Named(std::string_view name) {
  const Button* button = FindButton(name);
  if (!button) throw std::invalid_argument(std::string(name));
  return *button;
}

class PressTest : public ::testing::Test {
 protected:
  void Fill(const std::string& upper, const std::string& lower) {
    front.areas[Area::Encode] = upper;
    front.areas[Area::Decode] = lower;
    front.log.clear();
  }
  void Press(std::string_view name) { presses.Press(Named(name)); }

  RecordingFrontEnd front;
  PressFlow presses{front};
};

// The calls a command's press makes: its area read, the command run busy, then its outcome.
std::vector<std::string> CommandCalls(const Button& button, const Outcome& outcome) {
  std::vector<std::string> calls;
  if (button.reads != Area::None) calls.push_back("read " + Name(button.reads));
  calls.push_back("busy");
  calls.push_back("idle");
  switch (outcome.kind) {
    case Outcome::Kind::Write:
      calls.push_back("write " + Name(outcome.target));
      break;
    case Outcome::Kind::Message:
      calls.push_back("message " + outcome.text);
      break;
    case Outcome::Kind::Error:
      calls.push_back("error " + outcome.text);
      break;
    case Outcome::Kind::Nothing:
      break;
  }
  return calls;
}

// Every command button, on a range of texts: the press reads the button's area, runs the
// command busy and applies exactly the command layer's outcome, and touches nothing else.
TEST_F(PressTest, EveryCommandAppliesTheCommandLayersOutcome) {
  CommandLayer oracle;
  for (const Button& button : Buttons()) {
    if (button.action != Action::Command) continue;
    for (const std::string& input : cases::CommandInputs()) {
      SCOPED_TRACE(std::string(button.name) + " on \"" + input + "\"");
      Fill(button.reads == Area::Encode ? input : "upper",
           button.reads == Area::Decode ? input : "lower");
      const auto before = front.areas;
      const Outcome expected = oracle.Run(button, button.reads == Area::None ? "" : input);
      presses.Press(button);
      EXPECT_EQ(front.log, CommandCalls(button, expected));
      auto after = before;
      if (expected.kind == Outcome::Kind::Write)
        after[expected.target] = expected.text.substr(0, expected.text.find('\0'));
      EXPECT_EQ(front.areas, after);
      EXPECT_FALSE(presses.Busy());
    }
  }
}

// The documented examples, pressed through the front end.
TEST_F(PressTest, DocumentedResults) {
  for (const cases::ButtonCase& c : cases::DocumentedCases()) {
    SCOPED_TRACE(std::string(c.button) + " on \"" + c.upper + "\" / \"" + c.lower + "\"");
    Fill(c.upper, c.lower);
    Press(c.button);
    EXPECT_EQ(front.areas[Area::Encode], c.upperAfter);
    EXPECT_EQ(front.areas[Area::Decode], c.lowerAfter);
    std::vector<std::string> boxes;
    for (const std::string& call : front.log)
      if (call.starts_with("message ") || call.starts_with("error ")) boxes.push_back(call);
    std::vector<std::string> expected;
    for (const cases::ExpectedBox& box : c.boxes)
      expected.push_back((box.kind == cases::ExpectedBox::Message ? "message " : "error ") +
                         box.text);
    EXPECT_EQ(boxes, expected);
  }
}

// The buttons that act on the window make their one call and read nothing; Reserved makes none.
TEST_F(PressTest, WindowButtonsActOnTheWindowAlone) {
  const struct {
    const char* button;
    std::vector<std::string> calls;
  } cases[] = {
      {"BitBtn15", {"about"}},
      {"BitBtn16", {"close"}},
      {"BitBtn17", {"open " + std::string(config::HomeUrl)}},
      {"btnDeReserved", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    Fill("upper", "lower");
    Press(c.button);
    EXPECT_EQ(front.log, c.calls);
    EXPECT_EQ(front.areas[Area::Encode], "upper");
    EXPECT_EQ(front.areas[Area::Decode], "lower");
  }
}

// The placeholders and Mac Address read no area; Mac Address writes the upper one unchecked.
TEST_F(PressTest, CommandsOfNoAreaReadNone) {
  for (const char* name : cases::NotReadyButtons()) {
    SCOPED_TRACE(name);
    Fill("", "");
    Press(name);
    EXPECT_EQ(front.log, (std::vector<std::string>{"busy", "idle", "message " + cases::NotReady}));
  }
  Fill("", "");
  Press("BitBtn18");
  EXPECT_EQ(front.log, (std::vector<std::string>{"busy", "idle", "write upper"}));
}

// One command at a time: a command pressed while another one runs, or while its box waits, is
// dropped whole (nothing read, run, written or shown); afterwards presses run again.
TEST_F(PressTest, APressWhileACommandIsUnderWayIsDropped) {
  int nested = 0;
  const auto pressAgain = [&] {
    ++nested;
    EXPECT_TRUE(presses.Busy());
    Press("btnEnBase64");
    Press("btnDeMIMEDecode");
  };
  // While the command runs.
  Fill("Man", "TWFu");
  front.duringBusy = pressAgain;
  Press("btnEnMIMEB64");
  front.duringBusy = nullptr;
  EXPECT_EQ(front.log, (std::vector<std::string>{"read upper", "busy", "idle", "write lower"}));
  EXPECT_EQ(front.areas[Area::Encode], "Man");
  // While its box waits.
  Fill("", "x");
  front.duringBox = pressAgain;
  Press("btnEnBase64");
  front.duringBox = nullptr;
  EXPECT_EQ(front.log, (std::vector<std::string>{"read upper", "busy", "idle",
                                                 "message " + cases::InputMissing}));
  EXPECT_EQ(front.areas[Area::Decode], "x");
  EXPECT_EQ(nested, 2);
  EXPECT_FALSE(presses.Busy());
  // And the next press runs.
  Fill("Man", "");
  Press("btnEnMIMEB64");
  EXPECT_EQ(front.areas[Area::Decode], "TWFu");
}

// The command runs in RunBusy and nowhere else: a front end that never runs the job gets no
// result to write.
TEST_F(PressTest, TheCommandRunsOnlyWhileBusy) {
  front.runsJobs = false;
  Fill("Man", "lower");
  Press("btnEnMIMEB64");
  EXPECT_EQ(front.log, (std::vector<std::string>{"read upper", "busy", "idle"}));
  EXPECT_EQ(front.areas[Area::Decode], "lower");
}

// Whatever fails on the way ends the press as an error box; no area changes, nothing is left
// busy, and no exception reaches the window.
TEST_F(PressTest, FailuresEndAsAnErrorBox) {
  const std::string noMemory = std::string("error ") + std::bad_alloc().what();
  const struct {
    const char* what;
    std::function<void(RecordingFrontEnd&)> fail;
    std::vector<std::string> calls;
  } cases[] = {
      {"the area cannot be read",
       [](RecordingFrontEnd& f) { f.readFails = true; },
       {"read upper", noMemory}},
      {"the command runs out of memory",
       [](RecordingFrontEnd& f) { f.duringBusy = [] { throw std::bad_alloc(); }; },
       {"read upper", "busy", noMemory}},
      {"the area refuses the result",
       [](RecordingFrontEnd& f) { f.writeRefused = true; },
       {"read upper", "busy", "idle", "write lower", noMemory}},
      {"the area has no memory for the result",
       [](RecordingFrontEnd& f) { f.writeFails = true; },
       {"read upper", "busy", "idle", "write lower", noMemory}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingFrontEnd failing;
    c.fail(failing);
    failing.areas = {{Area::Encode, "Man"}, {Area::Decode, "lower"}};
    PressFlow flow(failing);
    EXPECT_NO_THROW(flow.Press(Named("btnEnMIMEB64")));
    EXPECT_EQ(failing.log, c.calls);
    EXPECT_EQ(failing.areas[Area::Encode], "Man");
    EXPECT_EQ(failing.areas[Area::Decode], "lower");
    EXPECT_FALSE(flow.Busy());
  }
}

// Every handler that the list declares presses its own button of the table.
struct HandlerForm {
  using Control = int;
  MORVANE_FORM_BUTTON_FIELDS()
  MORVANE_FORM_CLICK_HANDLERS()
  void Press(const Button& button) { pressed.push_back(button.name); }
  std::vector<std::string_view> pressed;
};
#define MORVANE_FORM_CLASS_ HandlerForm
MORVANE_FORM_DEFINE_CLICK_HANDLERS()
#undef MORVANE_FORM_CLASS_

TEST(FormButtons, EveryClickHandlerPressesItsOwnButton) {
  HandlerForm form;
  const auto parts = form::Parts<HandlerForm, int>();
  ASSERT_EQ(parts.size(), Buttons().size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Button& button = Buttons()[i];
    SCOPED_TRACE(std::string(button.name));
    EXPECT_EQ(form::ButtonNames[i], button.name);
    // Only the button that does nothing has no handler.
    ASSERT_EQ(parts[i].click == nullptr, button.action == Action::Nothing);
    if (!parts[i].click) continue;
    form.pressed.clear();
    (form.*(parts[i].click))();
    EXPECT_EQ(form.pressed, std::vector<std::string_view>{button.name});
  }
}

}  // namespace
}  // namespace morvane
