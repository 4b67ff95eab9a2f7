// One application object for all of the window's tests, on the offscreen platform with one
// screen of 1280 x 1024 at 96 DPI (tests/qt/screens/desktop.json) unless the caller chose
// another.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" MORVANE_TEST_SCREENS "/desktop.json");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
