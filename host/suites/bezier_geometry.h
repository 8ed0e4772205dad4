// Cubic Bezier arithmetic behind the Bezier and hit-test suites, in double so
// that float coordinates far from the origin keep their fraction.
//
// The searches subdivide: the control polygon's bounding box holds its piece
// of the curve, so a piece whose box is too far from what is sought is dropped
// whole, and a piece that passes is split at its middle. This finds a curve
// that passes through a rectangle with every control point outside it, and
// the nearest point of a curve whatever its shape (a point at the centre of an
// arc included, where every point is nearly as near as the nearest).
#ifndef CONTORNEUM_HOST_SUITES_BEZIER_GEOMETRY_H
#define CONTORNEUM_HOST_SUITES_BEZIER_GEOMETRY_H

#include <array>
#include <optional>

namespace contorneum::host::bezier {

struct Point {
  double x = 0, y = 0;
};

// A rectangle with left <= right and bottom <= top (document space, v up).
struct Box {
  double left = 0, bottom = 0, right = 0, top = 0;
};

// p[0] to p[3], with the handles p[1] and p[2].
struct Cubic {
  std::array<Point, 4> p{};

  bool IsFinite() const;
};

Point PointAt(const Cubic& curve, double t);
// De Casteljau split at t; first and second are computed before either is
// written, so both may be the curve itself.
void Split(const Cubic& curve, double t, Cubic* first, Cubic* second);
// The bounding box of the control points, which holds the curve.
Box ControlBox(const Cubic& curve);

// Euclidean distance from point to the box; 0 inside it or on its border.
double Distance(const Box& box, const Point& point);

// Whether some point of the curve lies no farther than tolerance from the
// box (inside it included). False for a curve with a non-finite coordinate.
bool Touches(const Cubic& curve, const Box& box, double tolerance);

struct NearestPoint {
  double t = 0;
  Point point;
  double distance = 0;
};

// The point of the curve nearest to target when it is no farther than
// maxDistance; nothing otherwise (or for a non-finite curve or target).
std::optional<NearestPoint> Nearest(const Cubic& curve, const Point& target, double maxDistance);

}  // namespace contorneum::host::bezier

#endif
