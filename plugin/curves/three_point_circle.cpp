/*
 * Finds the centre where the perpendicular bisectors of two chords cross, then measures the turn
 * about it through the middle point. Each rejected case leaves the straight geometry instead.
 */
#include "curves/three_point_circle.h"

#include <cmath>

namespace contorneum {

void SetStraightGeometry(Point2 a, Point2 b, ArcGeometry* arc) {
  const float direction = static_cast<float>(DirectionOf(b - a));
  arc->startAngle = direction;
  arc->endAngle = direction;
  arc->arcLength = static_cast<float>(Distance(a, b));
  arc->sweep = 0;
  arc->radius = kStraightRadius;
}

bool CircleThroughPoints(Point2 p1, Point2 p2, Point2 p3, ArcGeometry* arc) {
  const double chord1 = Distance(p2, p1);
  const double chord2 = Distance(p3, p2);
  if (chord1 < kMinCircleChord || chord2 < kMinCircleChord) {
    SetStraightGeometry(p1, p3, arc);
    return false;
  }
  // The perpendicular bisectors u1 . X = u1 . m1 and u2 . X = u2 . m2.
  const Point2 u1 = (1 / chord1) * (p2 - p1);
  const Point2 u2 = (1 / chord2) * (p3 - p2);
  const double c1 = Dot(u1, Midpoint(p1, p2));
  const double c2 = Dot(u2, Midpoint(p2, p3));
  const double determinant = Cross(u1, u2);
  // Both normals have unit length, so the determinant is the sine of the angle between the chords;
  // near 0 the bisectors run parallel and the division below would blow up.
  if (std::fabs(determinant) < kMinCircleSine) {
    SetStraightGeometry(p1, p3, arc);
    return false;
  }
  const Point2 centre{(c1 * u2.y - c2 * u1.y) / determinant, (u1.x * c2 - u2.x * c1) / determinant};
  const double radius = Distance(centre, p2);
  // Written as a negated range so that a NaN radius is rejected too.
  if (!(radius >= kMinCircleRadius && radius <= kMaxCircleRadius)) {
    SetStraightGeometry(p1, p3, arc);
    return false;
  }
  const double a1 = DirectionOf(p1 - centre);
  const double a2 = DirectionOf(p2 - centre);
  const double a3 = DirectionOf(p3 - centre);
  // Two partial turns keep the way round through p2: points at 0, 120 and 240 degrees sweep 240,
  // where a3 - a1 alone would normalize to -120.
  const double sweep = NormalizeAngle(a3 - a2) + NormalizeAngle(a2 - a1);
  // A tangent is the radius direction turned a quarter towards the travel: at angle 0 with a
  // positive sweep it points to 90 degrees.
  const double quarter = sweep > 0 ? kRightAngle : -kRightAngle;
  arc->centreX = static_cast<float>(centre.x);
  arc->centreY = static_cast<float>(centre.y);
  arc->radius = static_cast<float>(radius);
  arc->sweep = static_cast<float>(sweep);
  arc->arcLength = static_cast<float>(std::fabs(radius * sweep));
  arc->startAngle = static_cast<float>(NormalizeAngle(a1 + quarter));
  arc->endAngle = static_cast<float>(NormalizeAngle(a3 + quarter));
  return true;
}

}  // namespace contorneum
