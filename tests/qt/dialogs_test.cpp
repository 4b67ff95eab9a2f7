// The real message and error boxes: the text, the icon and one plain "OK" button.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "qt/Services.h"

namespace morvane {
namespace {

struct Seen {
  bool shown = false;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  qsizetype buttons = 0;
  QString caption;
  bool buttonHasIcon = true;
};

// Shows a box and, once it is up, notes what it shows and presses its button.
Seen Look(const std::function<void()>& show, bool byEscape = false) {
  Seen seen;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen.shown = true;
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->buttons().size();
    if (seen.buttons == 1) {
      QAbstractButton* button = box->buttons().front();
      seen.caption = button->text();
      seen.buttonHasIcon = !button->icon().isNull();
    }
    if (byEscape) {
      box->reject();
    } else if (!box->buttons().isEmpty()) {
      box->buttons().front()->click();
    }
  });
  show();
  return seen;
}

TEST(DialogsTest, BoxesHaveOnePlainOkButton) {
  SystemDialogs dialogs;
  const Seen message = Look([&] { dialogs.ShowMessage(QStringLiteral("준비중입니다.")); });
  ASSERT_TRUE(message.shown);
  EXPECT_EQ(message.text, QStringLiteral("준비중입니다."));
  EXPECT_EQ(message.icon, QMessageBox::NoIcon);
  EXPECT_EQ(message.buttons, 1);
  EXPECT_EQ(message.caption, QStringLiteral("OK"));
  EXPECT_FALSE(message.buttonHasIcon);

  const Seen error = Look([&] { dialogs.ShowError(QStringLiteral("UUEncode: String too long.")); });
  ASSERT_TRUE(error.shown);
  EXPECT_EQ(error.icon, QMessageBox::Critical);
  EXPECT_EQ(error.buttons, 1);
  EXPECT_EQ(error.caption, QStringLiteral("OK"));
  EXPECT_FALSE(error.buttonHasIcon);

  // Escape closes the box as well.
  EXPECT_TRUE(Look([&] { dialogs.ShowMessage(QStringLiteral("x")); }, true).shown);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace morvane
