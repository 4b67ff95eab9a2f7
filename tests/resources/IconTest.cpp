// The program icon in resources/icons: every size is what the emblem generator draws, on a
// transparent square; the small ones still show the emblem's three colours; morvane.ico holds
// all seven, as the icon readers of Windows take them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr int Sizes[] = {16, 24, 32, 48, 64, 128, 256};

QString IconPath(const QString& folder, int size) {
  return folder + QStringLiteral("/morvane-%1.png").arg(size);
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

unsigned U16(const QByteArray& b, int at) {
  return std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8;
}

unsigned U32(const QByteArray& b, int at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

class Icon : public ::testing::TestWithParam<int> {};

TEST_P(Icon, IsTheEmblemOnATransparentSquare) {
  const int n = GetParam();
  const QImage icon(IconPath(QStringLiteral(MORVANE_ICON_DIR), n));
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(n, n));
  ASSERT_TRUE(icon.hasAlphaChannel());
  // The corners lie outside the round medallion; its centre is opaque.
  for (QPoint corner : {QPoint(0, 0), QPoint(n - 1, 0), QPoint(0, n - 1), QPoint(n - 1, n - 1)})
    EXPECT_EQ(qAlpha(icon.pixel(corner)), 0) << "corner " << corner.x() << "," << corner.y();
  EXPECT_EQ(qAlpha(icon.pixel(n / 2, n / 2)), 255);

  // The emblem's colours, which a blob would lose: the frond's green, the face's teal and the
  // rim's gold, each in a few opaque pixels at least.
  int green = 0, teal = 0, gold = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const QRgb c = icon.pixel(x, y);
      if (qAlpha(c) < 200) continue;
      const int r = qRed(c), g = qGreen(c), b = qBlue(c);
      if (g > r + 40 && g > b + 40) ++green;
      if (b > r + 30 && g > r + 20 && g < 170) ++teal;
      if (r > 150 && g > 100 && b < 120 && r > b + 60) ++gold;
    }
  const int few = n * n / 64;
  EXPECT_GE(green, few) << "green pixels";
  EXPECT_GE(teal, few) << "teal pixels";
  EXPECT_GE(gold, few) << "gold pixels";
}

INSTANTIATE_TEST_SUITE_P(Sizes, Icon, ::testing::ValuesIn(Sizes),
                         [](const auto& info) { return std::to_string(info.param) + "px"; });

TEST(Icons, AreWhatTheGeneratorDrawsNow) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess generator;
  generator.start(QStringLiteral(MORVANE_MAKE_EMBLEM), {QStringLiteral("--icons"), dir.path()});
  ASSERT_TRUE(generator.waitForFinished(60000));
  ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
  for (int n : Sizes) {
    const QImage kept = QImage(IconPath(QStringLiteral(MORVANE_ICON_DIR), n))
                            .convertToFormat(QImage::Format_ARGB32);
    const QImage drawn = QImage(IconPath(dir.path(), n)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(kept.size(), drawn.size()) << n;
    int worst = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const QRgb a = kept.pixel(x, y), b = drawn.pixel(x, y);
        for (int d :
             {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b), qAlpha(a) - qAlpha(b)})
          worst = std::max(worst, std::abs(d));
      }
    // A different rasteriser version may round an edge pixel differently, no more.
    EXPECT_LE(worst, 8) << "resources/icons/morvane-" << n
                        << ".png is not what the generator draws: run "
                           "morvane_make_emblem --icons resources/icons";
  }
}

// The .ico: a header of type 1 and seven entries of the seven sizes, 32 bits each, whose data
// lie inside the file: bitmaps with their masks up to 128 pixels, a PNG file at 256.
TEST(Icons, IcoHoldsEverySize) {
  const QByteArray ico = ReadAll(QStringLiteral(MORVANE_ICON_DIR "/morvane.ico"));
  ASSERT_GE(ico.size(), 6 + 7 * 16);
  EXPECT_EQ(U16(ico, 0), 0u);
  EXPECT_EQ(U16(ico, 2), 1u);
  ASSERT_EQ(U16(ico, 4), 7u);
  for (int i = 0; i < 7; ++i) {
    const int entry = 6 + 16 * i;
    const int n = Sizes[i];
    SCOPED_TRACE(n);
    EXPECT_EQ(std::uint8_t(ico[entry]), n == 256 ? 0 : n);
    EXPECT_EQ(std::uint8_t(ico[entry + 1]), n == 256 ? 0 : n);
    EXPECT_EQ(U16(ico, entry + 6), 32u);
    const unsigned bytes = U32(ico, entry + 8), offset = U32(ico, entry + 12);
    ASSERT_LE(qint64(offset) + bytes, ico.size());
    const QByteArray image = ico.mid(int(offset), int(bytes));
    if (n == 256) {
      EXPECT_TRUE(image.startsWith("\x89PNG\r\n\x1a\n"));
      EXPECT_EQ(QImage::fromData(image, "PNG").size(), QSize(256, 256));
      continue;
    }
    const unsigned maskStride = ((n + 31) / 32) * 4;
    EXPECT_EQ(U32(ico, int(offset)), 40u);  // the bitmap's header
    EXPECT_EQ(U32(ico, int(offset) + 4), unsigned(n));
    EXPECT_EQ(U32(ico, int(offset) + 8), unsigned(2 * n));
    EXPECT_EQ(U16(ico, int(offset) + 14), 32u);
    EXPECT_EQ(bytes, 40 + unsigned(n * n * 4) + maskStride * n);
    // Its pixels are the PNG's, bottom row first, in blue, green, red, alpha.
    const QImage png = QImage(IconPath(QStringLiteral(MORVANE_ICON_DIR), n))
                           .convertToFormat(QImage::Format_ARGB32);
    const int y = n / 3, x = n / 2;
    const int at = 40 + ((n - 1 - y) * n + x) * 4;
    const QRgb c = png.pixel(x, y);
    EXPECT_EQ(std::uint8_t(image[at]), qBlue(c));
    EXPECT_EQ(std::uint8_t(image[at + 1]), qGreen(c));
    EXPECT_EQ(std::uint8_t(image[at + 2]), qRed(c));
    EXPECT_EQ(std::uint8_t(image[at + 3]), qAlpha(c));
  }
}

}  // namespace
