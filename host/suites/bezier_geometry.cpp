#include "suites/bezier_geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace contorneum::host::bezier {
namespace {

// Deep enough that a piece of a curve spanning the whole float range is
// smaller than a float's spacing there; the explicit stack never holds more
// than one pending half per level.
constexpr int kMaxDepth = 48;
// A bound on the pieces one search looks at, so that no curve can make a
// search run long; far above what any real curve needs (a few hundred).
constexpr int kMaxPieces = 200000;

Point Lerp(const Point& a, const Point& b, double t) {
  return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

double Length(double dx, double dy) {
  return std::hypot(dx, dy);
}

double Distance(const Point& a, const Point& b) {
  return Length(a.x - b.x, a.y - b.y);
}

// Distance between two boxes; 0 when they overlap or touch.
double Distance(const Box& a, const Box& b) {
  const double dx = std::max({a.left - b.right, b.left - a.right, 0.0});
  const double dy = std::max({a.bottom - b.top, b.bottom - a.top, 0.0});
  return Length(dx, dy);
}

double Diagonal(const Box& box) {
  return Length(box.right - box.left, box.top - box.bottom);
}

// The size below which a piece counts as a point: a few units in the last
// place of the curve's largest coordinate.
double Resolution(const Cubic& curve) {
  double scale = 1;
  for (const Point& p : curve.p) scale = std::max({scale, std::fabs(p.x), std::fabs(p.y)});
  return scale * 1e-12;
}

struct Piece {
  Cubic curve;
  double t0, t1;  // where it lies on the whole curve
  int depth;
};

}  // namespace

bool Cubic::IsFinite() const {
  return std::all_of(p.begin(), p.end(),
                     [](const Point& q) { return std::isfinite(q.x) && std::isfinite(q.y); });
}

Point PointAt(const Cubic& curve, double t) {
  const Point a = Lerp(curve.p[0], curve.p[1], t);
  const Point b = Lerp(curve.p[1], curve.p[2], t);
  const Point c = Lerp(curve.p[2], curve.p[3], t);
  const Point ab = Lerp(a, b, t);
  const Point bc = Lerp(b, c, t);
  return Lerp(ab, bc, t);
}

void Split(const Cubic& curve, double t, Cubic* first, Cubic* second) {
  const Point a = Lerp(curve.p[0], curve.p[1], t);
  const Point b = Lerp(curve.p[1], curve.p[2], t);
  const Point c = Lerp(curve.p[2], curve.p[3], t);
  const Point ab = Lerp(a, b, t);
  const Point bc = Lerp(b, c, t);
  const Point middle = Lerp(ab, bc, t);
  const Cubic left{{curve.p[0], a, ab, middle}};
  const Cubic right{{middle, bc, c, curve.p[3]}};
  *first = left;
  *second = right;
}

Box ControlBox(const Cubic& curve) {
  Box box{curve.p[0].x, curve.p[0].y, curve.p[0].x, curve.p[0].y};
  for (const Point& p : curve.p) {
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    box.bottom = std::min(box.bottom, p.y);
    box.top = std::max(box.top, p.y);
  }
  return box;
}

double Distance(const Box& box, const Point& point) {
  const double dx = std::max({box.left - point.x, point.x - box.right, 0.0});
  const double dy = std::max({box.bottom - point.y, point.y - box.top, 0.0});
  return Length(dx, dy);
}

bool Touches(const Cubic& curve, const Box& box, double tolerance) {
  if (!curve.IsFinite()) return false;
  if (!(tolerance > 0)) tolerance = 0;  // NaN and negatives alike
  const double resolution = Resolution(curve);
  std::vector<Piece> stack{Piece{curve, 0, 1, 0}};
  for (int visited = 0; !stack.empty() && visited < kMaxPieces; ++visited) {
    const Piece piece = stack.back();
    stack.pop_back();
    const Box own = ControlBox(piece.curve);
    if (Distance(own, box) > tolerance) continue;
    // The piece's ends lie on the curve.
    if (Distance(box, piece.curve.p[0]) <= tolerance || Distance(box, piece.curve.p[3]) <= tolerance)
      return true;
    // A piece this small is a point within tolerance (its box passed).
    if (Diagonal(own) <= resolution || piece.depth >= kMaxDepth) return true;
    Piece first{{}, piece.t0, (piece.t0 + piece.t1) / 2, piece.depth + 1};
    Piece second{{}, first.t1, piece.t1, piece.depth + 1};
    Split(piece.curve, 0.5, &first.curve, &second.curve);
    stack.push_back(second);
    stack.push_back(first);
  }
  return false;
}

std::optional<NearestPoint> Nearest(const Cubic& curve, const Point& target, double maxDistance) {
  if (!curve.IsFinite() || !std::isfinite(target.x) || !std::isfinite(target.y)) return std::nullopt;
  if (!(maxDistance >= 0)) return std::nullopt;
  const double resolution = Resolution(curve);
  // A piece is dropped once it cannot beat the best by more than this, which
  // keeps an arc around the target from being split down to points; Newton's
  // steps below then make up the lost precision.
  const double slack = std::max(resolution, maxDistance * 1e-6);

  NearestPoint best{0, curve.p[0], Distance(curve.p[0], target)};
  if (const double end = Distance(curve.p[3], target); end < best.distance) best = {1, curve.p[3], end};

  std::vector<Piece> stack{Piece{curve, 0, 1, 0}};
  for (int visited = 0; !stack.empty() && visited < kMaxPieces; ++visited) {
    const Piece piece = stack.back();
    stack.pop_back();
    const Box own = ControlBox(piece.curve);
    const double bound = Distance(own, target);
    if (bound > maxDistance || bound >= best.distance - slack) continue;
    const double tm = (piece.t0 + piece.t1) / 2;
    const Point middle = PointAt(curve, tm);
    if (const double d = Distance(middle, target); d < best.distance) best = {tm, middle, d};
    if (Diagonal(own) <= resolution || piece.depth >= kMaxDepth) continue;
    Piece first{{}, piece.t0, tm, piece.depth + 1};
    Piece second{{}, tm, piece.t1, piece.depth + 1};
    Split(piece.curve, 0.5, &first.curve, &second.curve);
    // The nearer half first, so that the best falls fast and prunes the other.
    if (Distance(ControlBox(second.curve), target) < Distance(ControlBox(first.curve), target))
      std::swap(first, second);
    stack.push_back(second);
    stack.push_back(first);
  }

  // Newton on (B(t) - P) . B'(t) = 0, kept only where it improves.
  for (int step = 0; step < 8; ++step) {
    const double t = best.t;
    const double u = 1 - t;
    const auto& p = curve.p;
    const Point d1{
        3 * (u * u * (p[1].x - p[0].x) + 2 * u * t * (p[2].x - p[1].x) + t * t * (p[3].x - p[2].x)),
        3 * (u * u * (p[1].y - p[0].y) + 2 * u * t * (p[2].y - p[1].y) + t * t * (p[3].y - p[2].y))};
    const Point d2{6 * (u * (p[2].x - 2 * p[1].x + p[0].x) + t * (p[3].x - 2 * p[2].x + p[1].x)),
                   6 * (u * (p[2].y - 2 * p[1].y + p[0].y) + t * (p[3].y - 2 * p[2].y + p[1].y))};
    const double ex = best.point.x - target.x;
    const double ey = best.point.y - target.y;
    const double f = ex * d1.x + ey * d1.y;
    const double df = d1.x * d1.x + d1.y * d1.y + ex * d2.x + ey * d2.y;
    if (!(df > 0)) break;
    const double next = std::clamp(t - f / df, 0.0, 1.0);
    const Point q = PointAt(curve, next);
    const double d = Distance(q, target);
    if (!(d < best.distance)) break;
    best = {next, q, d};
  }
  if (best.distance > maxDistance) return std::nullopt;
  return best;
}

}  // namespace contorneum::host::bezier
