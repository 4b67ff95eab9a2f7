// What the window and the About box share: the boxes they raise, the browser they open and the
// fonts they draw with. Tests replace the boxes and the browser with recorders.
#pragma once

#include <QFont>
#include <QString>
#include <QUrl>
#include <initializer_list>

namespace morvane {

// The message box and the error box. The window and the About box raise every box through
// this, so that tests can record them instead of blocking on a modal box.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Modal, centred on the screen, no icon, one OK button, the application's title as caption.
  virtual void ShowMessage(const QString& text) = 0;
  // Modal, the stop icon, one OK button, the application's title as caption.
  virtual void ShowError(const QString& text) = 0;
};

// The real boxes.
class SystemDialogs final : public Dialogs {
 public:
  void ShowMessage(const QString& text) override;
  void ShowError(const QString& text) override;
};

// Opens a web address in the desktop's browser; failures are not reported.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void OpenUrl(const QUrl& url) = 0;
};

// Through QDesktopServices: the fixed address is handed over as it is, no shell is involved.
class DesktopUrlOpener final : public UrlOpener {
 public:
  void OpenUrl(const QUrl& url) override;
};

// The maker's home page, as configured by the build.
QUrl HomePageUrl();

// The first of families that this machine has, or an empty string when it has none of them.
QString FirstInstalledFamily(std::initializer_list<const char*> families);

// Where the desktop compatibility fonts live when installed (Tahoma, MS Sans Serif); they are
// outside the font search path.
inline constexpr const char* CompatibilityFontFolder = "/usr/share/wine/fonts";
// Adds the compatibility fonts of folder as application fonts, once; missing files are skipped.
void LoadCompatibilityFonts(const QString& folder = QString::fromUtf8(CompatibilityFontFolder));

// The window's font: Tahoma at 8 points (11 pixels), MS Sans Serif where Tahoma is missing, and
// a Korean font after them for Hangul.
QFont WindowFont();
// The About box's font: MS Sans Serif at 11 pixels, then Tahoma, then a Korean font.
QFont AboutFont();

}  // namespace morvane
