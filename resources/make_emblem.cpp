// Draws the program's emblem: a fern fiddlehead unrolling inside a dial of 64 marks, on a
// teal medallion with a golden rim. Run once; the picture it writes is kept in the resources.
//
//   morvane_make_emblem resources/emblem.png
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
void Leaflet(QPainter& p, QPointF base, double angle, double length, double width) {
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
  p.setPen(QPen(QColor(0x14, 0x4d, 0x24), 0.8));
  p.setBrush(fill);
  p.drawPath(blade);

  p.setPen(QPen(QColor(0xd8, 0xf0, 0x9c, 170), 0.7, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(base + Along(angle, length * 0.08), base + Along(angle, length * 0.8));
}

void Medallion(QPainter& p) {
  // Soft shadow under the medallion.
  for (int i = 12; i >= 1; --i) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x30, 0x38, 9));
    p.drawEllipse(Centre + QPointF(3.0, 5.0), Radius + i * 0.9, Radius + i * 0.9);
  }
  // Rim: a golden band with a darker edge on either side.
  QLinearGradient gold(QPointF(30, 20), QPointF(226, 236));
  gold.setColorAt(0.0, QColor(0xf6, 0xdf, 0x8e));
  gold.setColorAt(0.45, QColor(0xd0, 0xa2, 0x3a));
  gold.setColorAt(0.7, QColor(0xf1, 0xd2, 0x74));
  gold.setColorAt(1.0, QColor(0x8e, 0x63, 0x1a));
  p.setPen(QPen(QColor(0x6b, 0x48, 0x12), 1.2));
  p.setBrush(gold);
  p.drawEllipse(Centre, Radius, Radius);

  // The face: deep teal, lighter towards the upper left.
  QRadialGradient face(Centre + QPointF(-30, -38), Radius * 1.25);
  face.setColorAt(0.0, QColor(0x2e, 0x8c, 0x8f));
  face.setColorAt(0.55, QColor(0x14, 0x55, 0x66));
  face.setColorAt(1.0, QColor(0x07, 0x22, 0x33));
  p.setPen(QPen(QColor(0x5a, 0x3e, 0x10), 1.0));
  p.setBrush(face);
  const double faceRadius = Radius - 11.0;
  p.drawEllipse(Centre, faceRadius, faceRadius);

  // A dial of 64 marks just inside the rim, every eighth one long: the 64 digits of the
  // program's own character codes.
  for (int i = 0; i < 64; ++i) {
    const double a = i * 2.0 * std::numbers::pi / 64.0 - std::numbers::pi / 2;
    const bool major = i % 8 == 0;
    const double outer = faceRadius - 4.0;
    const double inner = outer - (major ? 11.0 : 5.0);
    p.setPen(QPen(major ? QColor(0xf3, 0xd6, 0x7a) : QColor(0xa9, 0xd4, 0xcf, 190),
                  major ? 2.2 : 1.1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(Centre + Along(a, inner), Centre + Along(a, outer));
  }
  // A thin inner circle that closes the dial.
  p.setPen(QPen(QColor(0xa9, 0xd4, 0xcf, 110), 0.8));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(Centre, faceRadius - 20.0, faceRadius - 20.0);
}

void Frond(QPainter& p) {
  // Drawn a little smaller than the face, so that the frond stays clear of the dial.
  p.save();
  p.translate(Centre);
  p.scale(0.84, 0.84);
  p.translate(-Centre + QPointF(10.0, -4.0));
  const std::vector<StemPoint> stem = Stem();
  const double length = stem.back().s;

  // Leaflets in opposite pairs, longest low on the stem, none on the rolled-up tip.
  const double first = 34.0;
  const double last = length * 0.66;
  for (double s = first; s <= last; s += 11.0) {
    const StemPoint& sp = stem[static_cast<std::size_t>(s / 0.5)];
    const double u = (s - first) / (last - first);
    const double leaf = 40.0 * (1.0 - u) + 9.0 * u - 18.0 * std::pow(1.0 - u, 6.0);
    for (int side : {-1, 1}) {
      const double angle = sp.heading + side * (1.05 - 0.35 * u);
      Leaflet(p, sp.at, angle, leaf, leaf * 0.22);
    }
  }
  // The stem, tapering from base to tip, drawn over the leaflets' bases.
  for (std::size_t i = 1; i < stem.size(); ++i) {
    const double u = stem[i].s / length;
    const double width = 5.2 * (1.0 - u) + 1.2 * u;
    p.setPen(QPen(QColor(0x1f, 0x6b, 0x2e), width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(stem[i - 1].at, stem[i].at);
  }
  for (std::size_t i = 1; i < stem.size(); ++i) {
    const double u = stem[i].s / length;
    const double width = 1.6 * (1.0 - u) + 0.3 * u;
    p.setPen(QPen(QColor(0x9c, 0xd8, 0x6e), width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(stem[i - 1].at + QPointF(-0.8, -0.4), stem[i].at + QPointF(-0.8, -0.4));
  }
  p.restore();
}

void Gloss(QPainter& p) {
  // A faint highlight over the upper half of the face, as on a glazed medal.
  QPainterPath face;
  face.addEllipse(Centre, Radius - 11.0, Radius - 11.0);
  QPainterPath cap;
  cap.addEllipse(QPointF(118, 70), 92, 58);
  QLinearGradient shine(QPointF(0, 20), QPointF(0, 128));
  shine.setColorAt(0.0, QColor(255, 255, 255, 70));
  shine.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(shine);
  p.drawPath(face.intersected(cap));
}

}  // namespace
}  // namespace morvane

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  QImage image(morvane::Size, morvane::Size, QImage::Format_RGB888);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    morvane::Medallion(p);
    morvane::Frond(p);
    morvane::Gloss(p);
  }
  if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
