#include "qt/Services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "commands/MorvaneConfig.h"

namespace morvane {

// ---- Boxes and the browser ----------------------------------------------------------------------

namespace {

void ShowBox(QMessageBox::Icon icon, const QString& text) {
  // No parent: the box is application-modal and centred on the screen.
  QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::NoButton);
  // A plain "OK", as the desktop's own boxes have; a standard button would carry the style's
  // icon.
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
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

void LoadCompatibilityFonts(const QString& folder) {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  for (const char* file : {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf"}) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(file);
    if (QFileInfo::exists(path)) (void)QFontDatabase::addApplicationFont(path);
  }
}

namespace {

// Latin captions in the named fonts; Hangul, which they lack, from the first Korean font.
QFont FontOf(std::initializer_list<const char*> latin) {
  LoadCompatibilityFonts();
  QStringList families;
  for (const char* family : latin) families.append(QString::fromUtf8(family));
  const QString korean = FirstInstalledFamily({"NanumGothic", "Noto Sans CJK KR", "UnDotum"});
  if (!korean.isEmpty()) families.append(korean);
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(11);
  return font;
}

}  // namespace

QFont WindowFont() {
  return FontOf({"Tahoma", "MS Sans Serif"});
}

QFont AboutFont() {
  return FontOf({"MS Sans Serif", "Tahoma"});
}

}  // namespace morvane
