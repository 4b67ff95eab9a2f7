// The installed program morvane as a user starts it: its help and version without a window, and
// one clear line, status 1, when there is no desktop session.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "commands/MorvaneConfig.h"

namespace morvane {
namespace {

struct Finished {
  int status = -1;
  bool crashed = false;
  QString out, err;
};

// Runs morvane with args; the display variables are removed and then set from extra.
Finished Start(const QStringList& args, const QStringList& extra = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(QString::fromLatin1(name));
  for (const QString& setting : extra)
    environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(MORVANE_WINDOW_PROGRAM), args);
  Finished run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.crashed = process.exitStatus() != QProcess::NormalExit;
  run.status = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

TEST(ProgramTest, HelpAndVersionNeedNoDisplay) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const Finished run = Start({QString::fromLatin1(option)});
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: morvane"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("--version")));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
  }
  const Finished version = Start({QStringLiteral("--version")});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, QStringLiteral("morvane %1\n").arg(QString::fromUtf8(config::Version)));
  EXPECT_TRUE(version.err.isEmpty());
}

// An unknown option opens no window, even with a display at hand: the usage, status 64.
TEST(ProgramTest, AnUnknownOptionIsAUsageError) {
  for (const char* option : {"--bogus", "-x", "--versions", "-platformx"}) {
    SCOPED_TRACE(option);
    const Finished run =
        Start({QString::fromLatin1(option)}, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.status, 64);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith(
        QStringLiteral("morvane: unknown option '%1'\n").arg(QString::fromLatin1(option))))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: morvane"))) << run.err.toStdString();
  }
}

TEST(ProgramTest, WithoutADesktopSessionOneLineAndStatusOne) {
  // No display named at all, and a display named that is not there.
  for (const QStringList& extra : {QStringList{}, QStringList{QStringLiteral("DISPLAY=:9731")}}) {
    SCOPED_TRACE(extra.join(u' ').toStdString());
    const Finished run = Start({}, extra);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("morvane: needs a desktop session")))
        << run.err.toStdString();
  }
}

}  // namespace
}  // namespace morvane
