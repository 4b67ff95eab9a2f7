// Start-up: the application object, the main window (whose creation keys the RC4 state), the
// About box created hidden for the life of the program, then the event loop.
#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "qt/About.h"
#include "qt/Main.h"

namespace morvane {
namespace {

int RunWindow(int argc, char** argv) {
  QApplication application(argc, argv);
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
  return morvane::RunWindow(argc, argv);
}
