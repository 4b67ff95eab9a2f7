/*
 * Gives Qt's accessibility layer, the keyboard and the painting code the behaviour that the stock
 * widgets lack here. The main window installs the accessibility factory before it builds its
 * controls, and Qt later asks that factory for an object by class name. Keys and screen-reader
 * actions end in the same signals and clicks as the mouse, so the receivers need no separate
 * paths. The palette functions keep no state: they take the application's palette and replace a
 * colour only where the contrast with the text allows it.
 */
#include "qt/Access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QProxyStyle>
#include <QStyleOption>
#include <algorithm>
#include <optional>
#include <utility>

#include "commands/Accessibility.h"

namespace morvane {

namespace {

// The About link: a link whose name and value are its address, pressed as it is clicked.
class LinkAccessible final : public QAccessibleWidget {
 public:
  explicit LinkAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Link) {}

  QString text(QAccessible::Text t) const override {
    const auto* label = static_cast<const QLabel*>(widget());
    if (t == QAccessible::Name || t == QAccessible::Value) return label->text();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.linked = true;
    return state;
  }
  // The press action goes ahead of the base class's own actions, which stay available after it.
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  // Emits the signal that the Enter and Space keys emit, so one connection serves both. The cast
  // holds because the factory makes this object for AboutLink widgets only.
  void doAction(const QString& name) override {
    if (name == pressAction()) {
      emit static_cast<AboutLink*>(widget())->activated();
      return;
    }
    QAccessibleWidget::doAction(name);
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    if (name == pressAction()) return {QStringLiteral("Return"), QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(name);
  }
};

// Qt calls this with a class name, trying the base classes in turn, and null lets it go on to its
// own objects. The keys must match the namespace-qualified names that Q_OBJECT records: after a
// rename the class would quietly lose its special role.
QAccessibleInterface* AccessibleObject(const QString& key, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  // The main window is a window to a screen reader, not a plain pane.
  if (key == QLatin1String("morvane::TForm1"))
    return new QAccessibleWidget(widget, QAccessible::Window);
  if (key == QLatin1String("morvane::Announcer"))
    return new QAccessibleWidget(widget, QAccessible::Notification);
  if (key == QLatin1String("morvane::AboutLink")) return new LinkAccessible(widget);
  return nullptr;
}

class FocusFrame final : public QProxyStyle {
 public:
  // Room for a frame of two pixels, which the focus frame fills.
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    return metric == PM_DefaultFrameWidth ? std::max(base, 2) : base;
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    QProxyStyle::drawControl(element, option, painter, widget);
    // The base style has already drawn the normal frame, so the highlight goes over it.
    if (element != CE_ShapedFrame || !(option->state & State_HasFocus)) return;
    painter->save();
    QPen pen(option->palette.color(QPalette::Highlight), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A two-pixel pen straddles its path, so the path is inset by one. For a 401 x 185 area it
    // runs from (1, 1) to (400, 184), and the stroke fills exactly the outer two pixels.
    painter->drawRect(QRectF(option->rect).adjusted(1, 1, -1, -1));
    painter->restore();
  }
};

Rgb ToRgb(const QColor& colour) {
  return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
          static_cast<std::uint8_t>(colour.blue())};
}

QColor FromRgb(Rgb colour) {
  return QColor(colour.red, colour.green, colour.blue);
}

bool Readable(const QColor& text, const QColor& background) {
  return ContrastRatio(ToRgb(text), ToRgb(background)) >= MinimumTextContrast;
}

}  // namespace

void InstallAccessibleObjects() {
  static const bool installed = [] {
    QAccessible::installFactory(&AccessibleObject);
    return true;
  }();
  (void)installed;
}

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("announcer"));
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // It draws nothing: the pixel it stands on shows the window behind it.
  setGeometry(0, 0, 1, 1);
  // An explicit hide keeps the widget hidden when its parent is shown; otherwise it would appear
  // then without any words.
  hide();
}

void Announcer::Announce(const QString& words) {
  // Shown anew each time, so that the same words said twice are heard twice.
  hide();
  // The name is set while the widget is hidden, so it is already in place when the show is
  // reported.
  setAccessibleName(words);
  show();
}

GridKeys::GridKeys(QObject* parent, std::function<QPushButton*(const Button&)> find)
    : QObject(parent), find_(std::move(find)) {}

// True swallows the key, false lets the button handle it. The button is looked up by its object
// name, which must therefore equal its name in the table.
bool GridKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* widget = qobject_cast<QPushButton*>(watched);
  const auto* key = static_cast<QKeyEvent*>(event);
  // The keypad flag is ignored so that the keypad's Enter and arrows work too; with Shift, Ctrl or
  // Alt held the key passes through.
  if (!widget || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  const Button* button = FindButton(widget->objectName().toStdString());
  if (!button) return false;
  std::optional<Direction> direction;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Holding Enter down clicks once; the repeats are still swallowed.
      if (!key->isAutoRepeat() && widget->isEnabled()) widget->click();
      return true;
    case Qt::Key_Left:
      direction = Direction::Left;
      break;
    case Qt::Key_Right:
      direction = Direction::Right;
      break;
    case Qt::Key_Up:
      direction = Direction::Up;
      break;
    case Qt::Key_Down:
      direction = Direction::Down;
      break;
    default:
      return false;
  }
  // At the edge of the grid the focus stays: the arrows never leave the group.
  if (const Button* next = NeighbourButton(*button, *direction))
    if (QPushButton* target = find_(*next)) target->setFocus(Qt::TabFocusReason);
  // Consumed even when the focus did not move, since QPushButton's own arrow handling would
  // otherwise step along the tab order.
  return true;
}

// The text areas share this one style. QWidget::setStyle takes no ownership, so the application
// object owns it and must exist before the first call.
QStyle* FocusFrameStyle() {
  static QStyle* const style = [] {
    auto* made = new FocusFrame;
    made->setParent(QCoreApplication::instance());
    return made;
  }();
  return style;
}

AboutLink::AboutLink(const QString& address, QWidget* parent) : QLabel(address, parent) {
  // Plain text keeps QLabel from interpreting the address as markup.
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::StrongFocus);
}

void AboutLink::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool press = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
  if (press && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // A repeat from a held key opens nothing more, but it is accepted below so that it does not
    // travel on to the dialog.
    if (!event->isAutoRepeat()) emit activated();
    event->accept();
    return;
  }
  QLabel::keyPressEvent(event);
}

void AboutLink::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  QPen pen(palette().color(foregroundRole()), 1, Qt::DotLine);
  painter.setPen(pen);
  // With a one-pixel pen drawRect reaches one pixel past the given width and height: a label 100
  // pixels wide needs 99 to stay within columns 0 to 99.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Callers pass the application's palette, not the widget's: a light background set earlier would
// otherwise survive a change to a dark scheme.
QPalette WindowPalette(const QPalette& application) {
  QPalette palette = application;
  if (Readable(application.color(QPalette::WindowText), QColor(Colour3DLight)))
    palette.setColor(QPalette::Window, QColor(Colour3DLight));
  return palette;
}

AboutColours AboutPalette(const QPalette& application) {
  AboutColours colours{application, {}, {}};
  const QColor text = application.color(QPalette::WindowText);
  if (Readable(text, QColor(Qt::white))) colours.box.setColor(QPalette::Window, Qt::white);
  // Read back only after the background has been chosen, because both text colours are judged
  // against what is really drawn.
  const Rgb background = ToRgb(colours.box.color(QPalette::Window));
  colours.brand = FromRgb(ReadableOn(background, {ToRgb(QColor(BrandGreen)), ToRgb(text)}));
  colours.link =
      FromRgb(ReadableOn(background, {ToRgb(application.color(QPalette::Link)), ToRgb(text)}));
  return colours;
}

}  // namespace morvane
