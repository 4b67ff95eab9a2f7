#include "qt/About.h"

#include <QColor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QShowEvent>
#include <QWindow>

#include "commands/KeySequence.h"
#include "qt/Access.h"

// The resources live in a static library; their initialiser has to be referenced to be linked.
static void InitMorvaneResources() {
  Q_INIT_RESOURCE(morvane);
}

namespace morvane {

QImage Emblem() {
  InitMorvaneResources();
  return QImage(QStringLiteral(":/morvane/emblem.png"));
}

namespace {

QFont LabelFont(std::initializer_list<const char*> families, int pixels, bool bold = false) {
  QFont font;
  const QString family = FirstInstalledFamily(families);
  if (!family.isEmpty()) font.setFamily(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// A left click that is released over the control, as a click on a label or a picture is.
bool IsClick(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const auto* widget = static_cast<QWidget*>(watched);
  return mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint());
}

bool IsModifierKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
      return true;
    default:
      return false;
  }
}

}  // namespace

TfrmAbout::TfrmAbout(Dialogs& dialogs, UrlOpener& opener, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      dialogs_(dialogs),
      opener_(opener) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(ClientWidth, ClientHeight);
  setFont(AboutFont());
  setAutoFillBackground(true);

  Label2 = new QLabel(QStringLiteral("Fernwick Brennix"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(16, 8, 193, 17);
  Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label2->setFont(LabelFont({"Verdana", "NanumGothic"}, 12, true));

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(24, 32, 180, 130);
  Image1->setPixmap(QPixmap::fromImage(Emblem()));
  Image1->setScaledContents(true);
  Image1->setAccessibleName(QStringLiteral("Morvane emblem"));
  Image1->setAccessibleDescription(QStringLiteral("a click closes the box"));
  Image1->installEventFilter(this);

  auto* link = new AboutLink(HomePageUrl().toString(), this);
  connect(link, &AboutLink::activated, this, &TfrmAbout::Label1Click);
  link->setAccessibleDescription(QStringLiteral("opens the home page in the browser"));
  Label1 = link;
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(24, 168, 177, 16);
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QFont linkFont = LabelFont({"Arial", "NanumGothic"}, 13);
  linkFont.setUnderline(true);
  Label1->setFont(linkFont);
  Label1->setCursor(Qt::PointingHandCursor);
  Label1->installEventFilter(this);

  ApplyColours();
  FormCreate();
}

void TfrmAbout::ApplyColours() {
  const AboutColours colours = AboutPalette(QGuiApplication::palette());
  setPalette(colours.box);
  QPalette brand = colours.box;
  brand.setColor(QPalette::WindowText, colours.brand);
  Label2->setPalette(brand);
  QPalette link = colours.box;
  link.setColor(QPalette::WindowText, colours.link);
  Label1->setPalette(link);
}

void TfrmAbout::FormCreate() {
  FKeyIndex = 1;
  FKeySequence = std::string(DeveloperKeys);
}

void TfrmAbout::Label1Click() {
  opener_.OpenUrl(HomePageUrl());
}

void TfrmAbout::Image1Click() {
  reject();
}

void TfrmAbout::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // Pressing Ctrl or Alt themselves is holding the modifiers, not typing a key of the sequence:
  // the sequence may be typed with the modifiers pressed anew for every letter, and a key typed
  // without them in the middle leaves the sequence where it was.
  if (IsModifierKey(key)) return;
  const Qt::KeyboardModifiers held =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (held != (Qt::ControlModifier | Qt::AltModifier)) return;
  if (AdvanceKeySequence(FKeyIndex, FKeySequence, static_cast<unsigned>(key)))
    dialogs_.ShowMessage(QString::fromUtf8(DeveloperMessage.data(),
                                           static_cast<qsizetype>(DeveloperMessage.size())));
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (IsClick(watched, event)) {
    if (watched == Image1) {
      Image1Click();
      return true;
    }
    if (watched == Label1) {
      Label1Click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmAbout::keyPressEvent(QKeyEvent* event) {
  FormKeyDown(event->key(), event->modifiers());
  QDialog::keyPressEvent(event);
}

QPoint CentredClientPosition(const QRect& ownerFrame, const QSize& client, const QMargins& frame) {
  QRect outer(QPoint(0, 0), client.grownBy(frame));
  outer.moveCenter(ownerFrame.center());
  return outer.topLeft() + QPoint(frame.left(), frame.top());
}

QMargins TfrmAbout::FrameMargins() const {
  if (const QWindow* own = windowHandle(); own && !own->frameMargins().isNull())
    return own->frameMargins();
  // Until the window manager has framed the box, the frame it had last time; before its first
  // showing, the main window's, from the same window manager, is the best guess.
  if (!knownMargins_.isNull()) return knownMargins_;
  if (const QWidget* owner = parentWidget())
    if (const QWindow* main = owner->window()->windowHandle()) return main->frameMargins();
  return {};
}

void TfrmAbout::CentreOverOwner() {
  const QWidget* owner = parentWidget();
  if (!owner) return;
  centredMargins_ = FrameMargins();
  // Placed by its client area, which means the same before and after the frame exists.
  setGeometry(QRect(
      CentredClientPosition(owner->window()->frameGeometry(), size(), centredMargins_), size()));
}

void TfrmAbout::showEvent(QShowEvent* event) {
  CentreOverOwner();
  fitting_ = true;
  QDialog::showEvent(event);
}

bool TfrmAbout::event(QEvent* event) {
  // The user's colour scheme changed: the box's colours follow it.
  if (event->type() == QEvent::ApplicationPaletteChange) ApplyColours();
  const bool result = QDialog::event(event);
  // The window manager reports the box's frame some time after it is on the screen; if it
  // differs from the guess, centre the box again with it. After that the box is the user's to
  // move.
  if (fitting_ && isVisible()) {
    const QWindow* own = windowHandle();
    if (own && !own->frameMargins().isNull()) {
      fitting_ = false;
      knownMargins_ = own->frameMargins();
      if (knownMargins_ != centredMargins_) CentreOverOwner();
    }
  }
  if (event->type() == QEvent::Hide) fitting_ = false;
  return result;
}

}  // namespace morvane
