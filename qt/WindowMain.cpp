// Start-up: the application object, the main window (whose creation keys the RC4 state), the
// About box created hidden for the life of the program, then the event loop.
//
// "morvane --help" and "morvane --version" answer without opening the window, an unknown option
// with the usage on standard error and status 64; without a desktop session the program says so
// in one line and ends with status 1.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/MorvaneConfig.h"
#include "qt/About.h"
#include "qt/Main.h"

namespace morvane {
namespace {

constexpr const char* Usage =
    "Usage: morvane [--help | --version]\n"
    "Opens the Morvane window, which turns text into other written forms and back\n"
    "(character codes, number bases, MIME Base64, UUencode, URL encoding, RC4, CRC-32, MD5).\n"
    "It needs a desktop session (DISPLAY or WAYLAND_DISPLAY); without one, run it under\n"
    "xvfb-run. For scripts, morvane-cli offers the same commands.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n";

constexpr const char* NoSession =
    "morvane: needs a desktop session: no display could be opened (DISPLAY and "
    "WAYLAND_DISPLAY); to start it under a virtual display, run: xvfb-run morvane\n";

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// A platform chosen by name (offscreen, vnc, ...) needs no display; else one must be named.
bool HasDesktopSession() {
  return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

// The toolkit's own options, which it takes from the command line itself: those that take a
// value, and those that stand alone. Either is written with one dash or two.
bool IsToolkitOption(std::string_view arg, bool& takesValue) {
  static constexpr std::string_view withValue[] = {"platform",
                                                   "platformpluginpath",
                                                   "platformtheme",
                                                   "plugin",
                                                   "qwindowgeometry",
                                                   "qwindowicon",
                                                   "qwindowtitle",
                                                   "display",
                                                   "geometry",
                                                   "style",
                                                   "stylesheet",
                                                   "session",
                                                   "name",
                                                   "title",
                                                   "visual",
                                                   "qmljsdebugger"};
  static constexpr std::string_view alone[] = {"reverse", "nograb", "dograb", "sync",
                                               "widgetcount"};
  if (arg.size() < 2 || arg[0] != '-') return false;
  arg.remove_prefix(arg.substr(0, 2) == "--" ? 2 : 1);
  if (const auto equals = arg.find('='); equals != std::string_view::npos) {
    arg = arg.substr(0, equals);
    for (std::string_view name : withValue)
      if (arg == name) return takesValue = false, true;
    return false;
  }
  for (std::string_view name : withValue)
    if (arg == name) return takesValue = true, true;
  for (std::string_view name : alone)
    if (arg == name) return takesValue = false, true;
  return false;
}

int Print(const char* text) {
  const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
  if (written) return 0;
  std::fputs("morvane: cannot write standard output\n", stderr);
  return 74;
}

// While the application object connects to the display, the toolkit's notes about it are held
// back: if no platform can be opened, the one-line answer replaces them and its abort.
QtMessageHandler previousHandler = nullptr;
QStringList heldNotes;

void StartupHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::fputs(NoSession, stderr);
    std::fflush(stderr);
    std::_Exit(1);
  }
  const std::string_view category = context.category ? context.category : "";
  if (category.substr(0, 6) == "qt.qpa") {
    heldNotes.append(message);
    return;
  }
  if (previousHandler) previousHandler(type, context, message);
}

int RunWindow(int argc, char** argv) {
  previousHandler = qInstallMessageHandler(StartupHandler);
  QApplication application(argc, argv);
  qInstallMessageHandler(previousHandler);
  for (const QString& note : heldNotes) qWarning("%s", qPrintable(note));
  heldNotes.clear();

  application.setDesktopFileName(QStringLiteral("morvane"));
  application.setWindowIcon(QIcon(QPixmap::fromImage(Emblem())));

  SystemDialogs dialogs;
  DesktopUrlOpener opener;
  TForm1 form(dialogs, opener);
  TfrmAbout about(dialogs, opener, &form);
  form.SetAboutBox(&about);
  form.show();
  return application.exec();
}

}  // namespace
}  // namespace morvane

int main(int argc, char** argv) {
  using namespace morvane;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return Print(Usage);
    if (arg == "--version") {
      static const std::string line = std::string("morvane ") + config::Version + "\n";
      return Print(line.c_str());
    }
  }
  // An option that is neither the program's nor the toolkit's is a usage error.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() < 2 || arg[0] != '-') continue;
    bool takesValue = false;
    if (IsToolkitOption(arg, takesValue)) {
      if (takesValue) ++i;
      continue;
    }
    std::fprintf(stderr, "morvane: unknown option '%s'\n", argv[i]);
    std::fputs(Usage, stderr);
    return 64;
  }
  if (!HasDesktopSession()) {
    std::fputs(NoSession, stderr);
    return 1;
  }
  return RunWindow(argc, argv);
}
