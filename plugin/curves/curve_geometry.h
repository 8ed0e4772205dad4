// Plane geometry shared by the fitting steps: a double-precision point for the
// arithmetic (the stored records keep 32-bit floats), the angle constants, the
// one-step angle normalisation and distances from lines. Pixel space of the
// traced image throughout: x to the right, y downward, one unit per pixel.
#pragma once

#include <cmath>
#include <numbers>

#include "contorneum/types.h"

namespace contorneum {

// A right angle, a half turn and a full turn, in radians. asin(1), twice it and
// four times it round to exactly these doubles, so they need no run-time setup.
inline constexpr double kRightAngle = std::numbers::pi / 2;
inline constexpr double kHalfTurn = std::numbers::pi;
inline constexpr double kFullTurn = 2 * std::numbers::pi;

struct Point2 {
  double x = 0;
  double y = 0;

  friend Point2 operator+(Point2 a, Point2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Point2 operator-(Point2 a, Point2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Point2 operator*(double k, Point2 a) { return {k * a.x, k * a.y}; }
  friend bool operator==(Point2, Point2) = default;
};

inline Point2 ToPoint2(RealPoint p) {
  return {p.h, p.v};
}
inline RealPoint ToRealPoint(Point2 p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

inline double Dot(Point2 a, Point2 b) {
  return a.x * b.x + a.y * b.y;
}
inline double Cross(Point2 a, Point2 b) {
  return a.x * b.y - a.y * b.x;
}
// Pixel coordinates never come near overflow when squared in double, so the
// plain root serves; std::hypot's scaling cost 15% of the stage's time.
inline double Length(Point2 a) {
  return std::sqrt(a.x * a.x + a.y * a.y);
}
inline double Distance(Point2 a, Point2 b) {
  return Length(a - b);
}
inline Point2 Midpoint(Point2 a, Point2 b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}
// atan2(dy, dx) within 3e-9 radians (the records keep float angles), with
// atan2's quadrants and signed zeros; 0 for the zero vector. The library's
// correctly rounded atan2 was an eighth of a run on a page of text: the
// segmentation asks for three directions per candidate circle.
inline double DirectionOf(Point2 a) {
  const double ax = std::fabs(a.x);
  const double ay = std::fabs(a.y);
  if (!(ax > 0 || ay > 0) || !std::isfinite(ax) || !std::isfinite(ay)) return std::atan2(a.y, a.x);
  const bool steep = ay > ax;
  const double t = steep ? ax / ay : ay / ax;  // in [0, 1]
  // atan t = pi/4 + atan((t - 1) / (t + 1)) brings t within tan(pi/8), where
  // the series to u^17 is off by less than u^19 / 19 < 3e-9.
  constexpr double kTanEighthTurn = 0.41421356237309503;
  const bool reduced = t > kTanEighthTurn;
  const double u = reduced ? (t - 1) / (t + 1) : t;
  const double u2 = u * u;
  // Horner's rule over the odd terms' coefficients, from u^17 down.
  constexpr double kTerms[] = {1.0 / 17, -1.0 / 15, 1.0 / 13, -1.0 / 11, 1.0 / 9,
                               -1.0 / 7, 1.0 / 5,   -1.0 / 3, 1};
  double sum = 0;
  for (double term : kTerms) sum = sum * u2 + term;
  const double series = u * sum;
  double angle = reduced ? kRightAngle / 2 + series : series;
  if (steep) angle = kRightAngle - angle;
  if (std::signbit(a.x)) angle = kHalfTurn - angle;
  return std::signbit(a.y) ? -angle : angle;
}
inline Point2 UnitAt(double angle) {
  return {std::cos(angle), std::sin(angle)};
}

// One step into [-pi, pi]: enough for the difference of two directions.
inline double NormalizeAngle(double angle) {
  if (angle > kHalfTurn) return angle - kFullTurn;
  if (angle < -kHalfTurn) return angle + kFullTurn;
  return angle;
}

// Distance of p from the line through a and b; from a itself when a and b
// coincide, so that a degenerate line never divides by zero.
inline double DistanceFromLine(Point2 p, Point2 a, Point2 b) {
  const double chord = Distance(a, b);
  if (chord == 0) return Distance(p, a);
  return std::fabs(Cross(b - a, p - a)) / chord;
}

// Distance of p from the line through a with unit direction u.
inline double DistanceFromLineThrough(Point2 p, Point2 a, Point2 u) {
  return std::fabs(Cross(u, p - a));
}

}  // namespace contorneum
