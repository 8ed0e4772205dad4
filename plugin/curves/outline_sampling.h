// Walks along a contour's outline polygon: the side lengths and vertex
// weights, the point at a distance from a vertex, and the binomially smoothed
// point. Indices wrap modulo the vertex count on a cyclic outline; every walk
// is bounded by the vertex count, so a position past the polygon's end can
// never run away (it stops on the last vertex reachable).
#pragma once

#include <cstdint>

#include "curves/binomial_table.h"
#include "curves/curve_geometry.h"
#include "curves/outline_point.h"

namespace contorneum {

struct Outline {
  OutlinePoint* vertices = nullptr;
  int32_t count = 0;
  bool cyclic = false;

  // 0 on a cyclic outline, the last vertex on an open one.
  int32_t StopIndex() const { return cyclic ? 0 : count - 1; }
  int32_t Next(int32_t i) const { return i + 1 == count ? 0 : i + 1; }
  int32_t Previous(int32_t i) const { return i == 0 ? count - 1 : i - 1; }
  Point2 At(int32_t i) const { return {vertices[i].x, vertices[i].y}; }
  double Len(int32_t i) const { return vertices[i].len; }
  double Weight(int32_t i) const { return vertices[i].weight; }
};

// len(i) = |v(i) - v(i-1)|, wrapping on a cyclic outline; vertex 0 of an open
// outline gets len 0. weight(i) = (len(i) + len(i+1)) / 2; on an open outline
// weight(n-1) = len(n-1) and weight(0) = len(1) / 2.
void ComputeLengthsAndWeights(const Outline& outline);

struct DistancePoint {
  int32_t index;  // the vertex at which the walk ended
  Point2 point;
};

// The point at distance s walking forward from vertex start (not stopping at
// the stop index): i = start + 1; while len(i) < s, s -= len(i) and i moves
// on; then the point at s / len(i) between v(i-1) and v(i).
DistancePoint PointAtDistance(const Outline& outline, int32_t start, double s);

// The average of the samples spread evenly over [s - h, s + h] from vertex
// start, clamped to the vertices start..stop, weighted by a binomial row: the
// number of taps is 2h / tolerance, truncated and clamped to 1..14.
Point2 SmoothedPoint(const Outline& outline, const BinomialTable& binomial, double tolerance, int32_t start,
                     int32_t stop, double s, double h);

// value truncated toward zero and clamped to low..high, safely for any double
// (infinities and NaN included: NaN gives low).
int32_t TruncateClamped(double value, int32_t low, int32_t high);

}  // namespace contorneum
