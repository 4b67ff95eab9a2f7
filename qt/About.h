// The About box: the maker's brand line, the program's emblem and the home-page address.
#pragma once

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <string>

#include "qt/Services.h"

namespace morvane {

// The program's emblem from the resources: 256 x 256 pixels, 24 bits a pixel.
QImage Emblem();

// Where a client area of the given size goes so that its window, frame included, is centred on
// ownerFrame.
QPoint CentredClientPosition(const QRect& ownerFrame, const QSize& client, const QMargins& frame);

class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  static constexpr int ClientWidth = 225;
  static constexpr int ClientHeight = 196;

  // owner is the main window: the box is centred over it whenever it is shown.
  TfrmAbout(Dialogs& dialogs, UrlOpener& opener, QWidget* owner = nullptr);

  // Runs the hidden key sequence for a key that went down with modifiers held.
  void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  // The 1-based position in FKeySequence of the next expected key.
  int KeyIndex() const { return FKeyIndex; }

  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;

 public slots:
  void Label1Click();
  void Image1Click();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  // The box's colours under the application's palette.
  void ApplyColours();
  // The frame around the box: its own once known, else the main window's.
  QMargins FrameMargins() const;
  void CentreOverOwner();

  Dialogs& dialogs_;
  UrlOpener& opener_;
  std::string FKeySequence;
  int FKeyIndex = 1;
  // The frame the box was last centred with, and whether its real frame is still to come.
  QMargins centredMargins_;
  QMargins knownMargins_;
  bool fitting_ = false;
};

}  // namespace morvane
