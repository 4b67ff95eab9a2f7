// What the window and the About box do for screen readers, keyboard users and colour schemes:
// the accessible objects of their own (the main window as a window, the About link as a link,
// the announcement of a written area), the arrow and Enter keys on the buttons, the text areas'
// focus frame, and the colours drawn on the window's and the box's backgrounds.
#pragma once

#include <QColor>
#include <QLabel>
#include <QObject>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <string_view>

#include "commands/Commands.h"

class QStyle;

namespace morvane {

// Makes the windows' own classes known to the accessibility layer; once, before they are shown.
void InstallAccessibleObjects();

// A hidden object whose role is "notification": each Announce shows it anew with the words as
// its name, which a screen reader says although the focus stays where it was.
class Announcer : public QWidget {
  Q_OBJECT

 public:
  explicit Announcer(QWidget* parent);
  void Announce(const QString& words);
};

// Enter presses the focused button, as Space does; the arrow keys move the focus to the
// neighbouring button of its group's grid. find gives the widget of a button of the table.
class GridKeys : public QObject {
  Q_OBJECT

 public:
  GridKeys(QObject* parent, std::function<QPushButton*(const Button&)> find);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<QPushButton*(const Button&)> find_;
};

// The style of the text areas: the application's, with a frame in the highlight colour while
// the area has the focus.
QStyle* FocusFrameStyle();

// The About box's address: a link, reached with Tab and opened with Enter or Space as with a
// click, drawn underlined with a focus frame while it has the focus.
class AboutLink : public QLabel {
  Q_OBJECT

 public:
  AboutLink(const QString& address, QWidget* parent);

 signals:
  void activated();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// The colour of the About box's brand line.
inline constexpr QRgb BrandGreen = qRgb(0x00, 0x80, 0x00);
// The light 3-D shade the window is drawn on.
inline constexpr QRgb Colour3DLight = qRgb(0xE3, 0xE3, 0xE3);

// The window's palette under the application's: the light 3-D shade as the background while the
// palette's window text can be read on it, else (a dark or high-contrast scheme) the
// palette's own window colours.
QPalette WindowPalette(const QPalette& application);

// The About box's colours under the application's palette: white as the background while the
// window text can be read on it, else the palette's window colours; the brand line in green and
// the link in the palette's link colour where they can be read there, else in the window text.
struct AboutColours {
  QPalette box;
  QColor brand;
  QColor link;
};
AboutColours AboutPalette(const QPalette& application);

}  // namespace morvane
