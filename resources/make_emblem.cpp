// Draws the program's emblem: a fern fiddlehead unrolling inside a dial of 64 marks, on a
// teal medallion with a golden rim. Run when the emblem changes; what it writes is kept in the
// resources.
//
//   morvane_make_emblem resources/emblem.png     the About box's picture: 256 x 256, on white
//   morvane_make_emblem --icons resources/icons  the program icon: morvane-N.png for N = 16, 24,
//                                                32, 48, 64, 128 and 256, with transparency, and
//                                                morvane.ico holding all seven
//
// The small icons are drawn with less detail and bolder lines (no dial marks at 16 pixels, a
// stem and leaflets thick enough to stay visible), so that the 16-pixel one still reads as a
// green frond on a teal disc in a golden ring.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace morvane {
namespace {

constexpr int Size = 256;
constexpr QPointF Centre(128.0, 128.0);
constexpr double Radius = 114.0;

// How much of the emblem a picture of a given size shows. The drawing is always made in the
// 256-unit square; a small icon is the same drawing scaled down, with finer parts left out and
// thin lines made thicker.
struct Detail {
  double radius = Radius;    // the medallion's radius
  bool shadow = true;        // the soft shadow under it
  double rim = 11.0;         // width of the golden rim
  bool minorMarks = true;    // the 56 short dial marks
  bool majorMarks = true;    // the 8 long ones
  double markWidth = 1.0;    // their width, as a multiple of the full-size one
  double frondScale = 0.84;  // the frond's size within the face
  double leafStep = 11.0;    // distance between leaflet pairs along the stem
  double leafScale = 1.0;    // leaflet length and width
  double lineScale = 1.0;    // stem and outline widths
  bool highlights = true;    // the midribs and the stem's light edge
  bool bright = false;       // a light stem and unoutlined leaflets, to stand out on the face
  bool gloss = true;         // the highlight over the face
};

Detail DetailFor(int pixels) {
  Detail d;
  if (pixels >= 64) return d;
  // From 48 pixels down the medallion fills the square and the shadow goes.
  d.radius = 126.0;
  d.shadow = false;
  d.rim = 14.0;
  d.minorMarks = false;
  d.markWidth = 1.6;
  d.frondScale = 0.9;
  d.leafStep = 15.0;
  d.leafScale = 1.15;
  d.lineScale = 1.6;
  if (pixels >= 48) return d;
  d.rim = 20.0;
  d.markWidth = 2.6;
  d.leafStep = 22.0;
  d.leafScale = 1.35;
  d.lineScale = 2.6;
  d.highlights = false;
  d.bright = true;
  d.gloss = false;
  if (pixels >= 24) return d;
  d.rim = 26.0;
  d.majorMarks = false;
  d.frondScale = 0.92;
  d.leafStep = 30.0;
  d.leafScale = 1.5;
  d.lineScale = 3.6;
  return d;
}

struct StemPoint {
  QPointF at;
  double heading;  // radians, screen coordinates (y grows downwards)
  double s;        // arc length from the base
};

// The frond's stem: a curve whose bend grows along its length, so that it runs almost straight
// at the base and rolls up into a tight spiral at its tip, as a young fern leaf does.
std::vector<StemPoint> Stem() {
  std::vector<StemPoint> points;
  const double length = 330.0;
  const double step = 0.5;
  QPointF at(112.0, 226.0);
  double heading = -std::numbers::pi / 2 - 0.22;
  for (double s = 0.0; s <= length; s += step) {
    points.push_back({at, heading, s});
    const double u = s / length;
    const double bend = 0.0016 + 0.12 * std::pow(u, 3.2);
    heading += bend * step;
    at += QPointF(std::cos(heading), std::sin(heading)) * step;
  }
  return points;
}

QPointF Along(double heading, double distance) {
  return QPointF(std::cos(heading), std::sin(heading)) * distance;
}

// One leaflet: a pointed blade from its base along angle, with a paler midrib.
void Leaflet(QPainter& p, const Detail& d, QPointF base, double angle, double length,
             double width) {
  const QPointF tip = base + Along(angle, length);
  const QPointF side = Along(angle + std::numbers::pi / 2, width);
  const QPointF mid = base + Along(angle, length * 0.42);
  QPainterPath blade(base);
  blade.cubicTo(mid + side, tip - Along(angle, length * 0.18) + side * 0.35, tip);
  blade.cubicTo(tip - Along(angle, length * 0.18) - side * 0.35, mid - side, base);

  QLinearGradient fill(base, tip);
  fill.setColorAt(0.0, QColor(0x2f, 0x8a, 0x3c));
  fill.setColorAt(0.55, QColor(0x6c, 0xc2, 0x4f));
  fill.setColorAt(1.0, QColor(0xb9, 0xe4, 0x6a));
  if (d.bright)
    p.setPen(Qt::NoPen);
  else
    p.setPen(QPen(QColor(0x14, 0x4d, 0x24), 0.8 * d.lineScale));
  p.setBrush(fill);
  p.drawPath(blade);

  if (!d.highlights) return;
  p.setPen(QPen(QColor(0xd8, 0xf0, 0x9c, 170), 0.7, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(base + Along(angle, length * 0.08), base + Along(angle, length * 0.8));
}

void Medallion(QPainter& p, const Detail& d) {
  const double radius = d.radius;
  // Soft shadow under the medallion.
  for (int i = 12; d.shadow && i >= 1; --i) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x30, 0x38, 9));
    p.drawEllipse(Centre + QPointF(3.0, 5.0), radius + i * 0.9, radius + i * 0.9);
  }
  // Rim: a golden band with a darker edge on either side.
  QLinearGradient gold(QPointF(30, 20), QPointF(226, 236));
  gold.setColorAt(0.0, QColor(0xf6, 0xdf, 0x8e));
  gold.setColorAt(0.45, QColor(0xd0, 0xa2, 0x3a));
  gold.setColorAt(0.7, QColor(0xf1, 0xd2, 0x74));
  gold.setColorAt(1.0, QColor(0x8e, 0x63, 0x1a));
  p.setPen(QPen(QColor(0x6b, 0x48, 0x12), 1.2 * d.lineScale));
  p.setBrush(gold);
  p.drawEllipse(Centre, radius - 0.6 * (d.lineScale - 1.0), radius - 0.6 * (d.lineScale - 1.0));

  // The face: deep teal, lighter towards the upper left.
  QRadialGradient face(Centre + QPointF(-30, -38), radius * 1.25);
  face.setColorAt(0.0, QColor(0x2e, 0x8c, 0x8f));
  face.setColorAt(0.55, QColor(0x14, 0x55, 0x66));
  face.setColorAt(1.0, QColor(0x07, 0x22, 0x33));
  p.setPen(QPen(QColor(0x5a, 0x3e, 0x10), 1.0 * d.lineScale));
  p.setBrush(face);
  const double faceRadius = radius - d.rim;
  p.drawEllipse(Centre, faceRadius, faceRadius);

  // A dial of 64 marks just inside the rim, every eighth one long: the 64 digits of the
  // program's own character codes.
  for (int i = 0; i < 64; ++i) {
    const double a = i * 2.0 * std::numbers::pi / 64.0 - std::numbers::pi / 2;
    const bool major = i % 8 == 0;
    if (major ? !d.majorMarks : !d.minorMarks) continue;
    const double outer = faceRadius - 4.0;
    const double inner = outer - (major ? 11.0 : 5.0);
    p.setPen(QPen(major ? QColor(0xf3, 0xd6, 0x7a) : QColor(0xa9, 0xd4, 0xcf, 190),
                  (major ? 2.2 : 1.1) * d.markWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(Centre + Along(a, inner), Centre + Along(a, outer));
  }
  if (!d.minorMarks) return;
  // A thin inner circle that closes the dial.
  p.setPen(QPen(QColor(0xa9, 0xd4, 0xcf, 110), 0.8));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(Centre, faceRadius - 20.0, faceRadius - 20.0);
}

void Frond(QPainter& p, const Detail& d) {
  // Drawn a little smaller than the face, so that the frond stays clear of the dial.
  p.save();
  p.translate(Centre);
  p.scale(d.frondScale, d.frondScale);
  p.translate(-Centre + QPointF(10.0, -4.0));
  const std::vector<StemPoint> stem = Stem();
  const double length = stem.back().s;

  // Leaflets in opposite pairs, longest low on the stem, none on the rolled-up tip.
  const double first = 34.0;
  const double last = length * 0.66;
  for (double s = first; s <= last; s += d.leafStep) {
    const StemPoint& sp = stem[static_cast<std::size_t>(s / 0.5)];
    const double u = (s - first) / (last - first);
    const double leaf = (40.0 * (1.0 - u) + 9.0 * u - 18.0 * std::pow(1.0 - u, 6.0)) * d.leafScale;
    for (int side : {-1, 1}) {
      const double angle = sp.heading + side * (1.05 - 0.35 * u);
      Leaflet(p, d, sp.at, angle, leaf, leaf * 0.22 * d.leafScale);
    }
  }
  // The stem, tapering from base to tip, drawn over the leaflets' bases.
  for (std::size_t i = 1; i < stem.size(); ++i) {
    const double u = stem[i].s / length;
    const double width = (5.2 * (1.0 - u) + 1.2 * u) * d.lineScale;
    p.setPen(QPen(d.bright ? QColor(0x9c, 0xd8, 0x6e) : QColor(0x1f, 0x6b, 0x2e), width,
                  Qt::SolidLine, Qt::RoundCap));
    p.drawLine(stem[i - 1].at, stem[i].at);
  }
  for (std::size_t i = 1; d.highlights && i < stem.size(); ++i) {
    const double u = stem[i].s / length;
    const double width = 1.6 * (1.0 - u) + 0.3 * u;
    p.setPen(QPen(QColor(0x9c, 0xd8, 0x6e), width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(stem[i - 1].at + QPointF(-0.8, -0.4), stem[i].at + QPointF(-0.8, -0.4));
  }
  p.restore();
}

void Gloss(QPainter& p, const Detail& d) {
  if (!d.gloss) return;
  // A faint highlight over the upper half of the face, as on a glazed medal.
  QPainterPath face;
  face.addEllipse(Centre, d.radius - d.rim, d.radius - d.rim);
  QPainterPath cap;
  cap.addEllipse(QPointF(118, 70), 92, 58);
  QLinearGradient shine(QPointF(0, 20), QPointF(0, 128));
  shine.setColorAt(0.0, QColor(255, 255, 255, 70));
  shine.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(shine);
  p.drawPath(face.intersected(cap));
}

void Draw(QPainter& p, const Detail& d) {
  p.setRenderHint(QPainter::Antialiasing);
  Medallion(p, d);
  Frond(p, d);
  Gloss(p, d);
}

// The icon at a size: the emblem on a transparent square.
QImage Icon(int pixels) {
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.scale(pixels / double(Size), pixels / double(Size));
    Draw(p, DetailFor(pixels));
  }
  return image.convertToFormat(QImage::Format_ARGB32);
}

void Put16(QByteArray& out, unsigned v) {
  out.append(char(v & 0xff));
  out.append(char((v >> 8) & 0xff));
}

void Put32(QByteArray& out, unsigned v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

// One image of an icon file: up to 128 pixels a 32-bit bottom-up bitmap with its AND mask, as
// every reader of icons takes; 256 pixels as a PNG file, which keeps the file small.
QByteArray IconImage(const QImage& image) {
  QByteArray data;
  if (image.width() >= 256) {
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
  }
  const unsigned n = unsigned(image.width());
  const unsigned maskStride = ((n + 31) / 32) * 4;
  Put32(data, 40);     // BITMAPINFOHEADER
  Put32(data, n);      // width
  Put32(data, 2 * n);  // height: the colours and the mask
  Put16(data, 1);      // planes
  Put16(data, 32);     // bits per pixel
  Put32(data, 0);      // BI_RGB
  Put32(data, n * n * 4 + maskStride * n);
  for (int i = 0; i < 4; ++i) Put32(data, 0);
  for (int y = int(n) - 1; y >= 0; --y)
    for (int x = 0; x < int(n); ++x) {
      const QRgb c = image.pixel(x, y);
      data.append(char(qBlue(c)));
      data.append(char(qGreen(c)));
      data.append(char(qRed(c)));
      data.append(char(qAlpha(c)));
    }
  // The AND mask: a bit set where the pixel is fully transparent.
  for (int y = int(n) - 1; y >= 0; --y) {
    QByteArray row(int(maskStride), '\0');
    for (int x = 0; x < int(n); ++x)
      if (qAlpha(image.pixel(x, y)) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    data.append(row);
  }
  return data;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Writes morvane-N.png for every size and morvane.ico with all of them.
bool WriteIcons(const QString& folder) {
  const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
  std::vector<QByteArray> images;
  for (int n : sizes) {
    const QImage icon = Icon(n);
    if (!icon.save(folder + QStringLiteral("/morvane-%1.png").arg(n), "PNG")) return false;
    images.push_back(IconImage(icon));
  }
  QByteArray ico;
  Put16(ico, 0);  // reserved
  Put16(ico, 1);  // an icon
  Put16(ico, unsigned(images.size()));
  unsigned offset = 6 + 16 * unsigned(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int n = sizes[i];
    ico.append(char(n >= 256 ? 0 : n));  // width; 0 is 256
    ico.append(char(n >= 256 ? 0 : n));  // height
    ico.append(char(0));                 // no palette
    ico.append(char(0));                 // reserved
    Put16(ico, 1);                       // planes
    Put16(ico, 32);                      // bits per pixel
    Put32(ico, unsigned(images[i].size()));
    Put32(ico, offset);
    offset += unsigned(images[i].size());
  }
  for (const QByteArray& image : images) ico.append(image);
  return WriteFile(folder + QStringLiteral("/morvane.ico"), ico);
}

}  // namespace
}  // namespace morvane

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc == 3 && QByteArray(argv[1]) == "--icons") {
    if (!morvane::WriteIcons(QString::fromLocal8Bit(argv[2]))) {
      std::fprintf(stderr, "cannot write the icons into %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png | --icons FOLDER\n", argv[0]);
    return 2;
  }
  QImage image(morvane::Size, morvane::Size, QImage::Format_RGB888);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    morvane::Draw(p, morvane::Detail());
  }
  if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
