#include "qt/Services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QMessageBox>

#include "commands/MorvaneConfig.h"

namespace morvane {

// ---- Boxes and the browser ----------------------------------------------------------------------

namespace {

void ShowBox(QMessageBox::Icon icon, const QString& text) {
  // No parent: the box is application-modal and centred on the screen.
  QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok);
  box.exec();
}

}  // namespace

void SystemDialogs::ShowMessage(const QString& text) {
  ShowBox(QMessageBox::NoIcon, text);
}
void SystemDialogs::ShowError(const QString& text) {
  ShowBox(QMessageBox::Critical, text);
}

void DesktopUrlOpener::OpenUrl(const QUrl& url) {
  // Whether a browser could be started is deliberately not reported.
  (void)QDesktopServices::openUrl(url);
}

QUrl HomePageUrl() {
  return QUrl(QString::fromUtf8(config::HomeUrl), QUrl::StrictMode);
}

// ---- Fonts and colours --------------------------------------------------------------------------

QString FirstInstalledFamily(std::initializer_list<const char*> families) {
  for (const char* family : families) {
    const QString name = QString::fromUtf8(family);
    if (QFontDatabase::hasFamily(name)) return name;
  }
  return {};
}

QFont WindowFont() {
  QFont font;
  const QString family = FirstInstalledFamily({"Tahoma", "NanumGothic", "Noto Sans CJK KR"});
  if (!family.isEmpty()) font.setFamily(family);
  font.setPixelSize(11);
  return font;
}

}  // namespace morvane
