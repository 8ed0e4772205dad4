// The straight line that Align Points searches along, fits through the
// selection and aligns on, and the points a path feeds it. Document space
// (points, v up); directions are unit vectors.
#pragma once

#include <cstdint>

#include "contorneum/art_types.h"

namespace contorneum {

struct AlignVector {
  double x = 0;
  double y = 0;
};

// Below this a length or a determinant is degenerate: 2^-23, the resolution
// of a float near 1.
inline constexpr double kAlignDegenerate = 1.0 / 8388608.0;

struct AlignLine {
  AlignVector point;      // L, a point of the line
  AlignVector direction;  // u
  int32_t count = 0;      // points fed to the sums
  // Least-squares sums in the frame of `direction`. Along and across are
  // measured from `origin`, a point near the data, rather than from the
  // document's origin: the fit is the same, but the determinant does not lose
  // its digits to far-off coordinates.
  AlignVector origin;
  double sumAlong = 0;
  double sumAcross = 0;
  double sumAlong2 = 0;
  double sumAlongAcross = 0;
  // Largest distance from the line (point, direction) of the points fed.
  double farthest = 0;
  // Extreme selected anchors (ties keep the first met) and how many were met.
  int32_t anchorCount = 0;
  AlignVector leftmost, rightmost, lowest, highest;
};

inline AlignVector ToAlignVector(RealPoint p) {
  return {p.h, p.v};
}
inline RealPoint ToRealPoint(AlignVector p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}
inline AlignVector operator+(AlignVector a, AlignVector b) {
  return {a.x + b.x, a.y + b.y};
}
inline AlignVector operator-(AlignVector a, AlignVector b) {
  return {a.x - b.x, a.y - b.y};
}
inline AlignVector operator*(double k, AlignVector a) {
  return {k * a.x, k * a.y};
}
inline double Cross(AlignVector a, AlignVector b) {
  return a.x * b.y - a.y * b.x;
}
double Length(AlignVector a);
bool IsFinite(AlignVector a);

// Signed distance of p across the line: (p - L) x u.
double AcrossLine(const AlignLine& line, AlignVector p);
double DistanceFromLine(const AlignLine& line, AlignVector p);
// p moved perpendicularly onto the line.
AlignVector ProjectOntoLine(const AlignLine& line, AlignVector p);

// The points at t = 1/3 and 2/3 of the cubic p0, c1, c2, p3.
AlignVector CurveThird(AlignVector p0, AlignVector c1, AlignVector c2, AlignVector p3);
AlignVector CurveTwoThirds(AlignVector p0, AlignVector c1, AlignVector c2, AlignVector p3);
// Whether the curve from `from` to `to` is not straight.
bool CurveIsBent(const PathSegment& from, const PathSegment& to);

// Empties the sums and measures them in the frame of direction from origin.
void StartSums(AlignLine* line, AlignVector origin, AlignVector direction);
void FeedPoint(AlignLine* line, AlignVector p);

// The least-squares line of the sums, P1 and P2 projected onto it: L becomes
// P1's projection and u the direction from it to P2's. False, the line
// unchanged, when fewer than 2 points were fed, the determinant is below
// kAlignDegenerate or the projections coincide.
bool FitSums(AlignLine* line, AlignVector p1, AlignVector p2);
// The line along the current direction through the mean across offset of the
// points fed. False, the line unchanged, with fewer than 2 points.
bool MeanAcrossLine(AlignLine* line);

// Feeds the points of the selected anchors of the usable selection under root
// (null: the document): every selected anchor, and the points at 1/3 and 2/3
// of each bent curve between two selected anchors.
[[nodiscard]] ErrorCode FeedSelectedPoints(ArtHandle root, AlignLine* line);

// The free-angle least-squares line through the usable selection under root,
// from the lowest to the highest selected anchor when the selection is taller
// than wide, else from the leftmost to the rightmost. *fitted is false with
// fewer than 2 selected anchors or a degenerate line; the line is then
// unusable.
[[nodiscard]] ErrorCode FitSelectedLine(ArtHandle root, AlignLine* line, bool* fitted);

// The settings' reference direction (cos a, sin a).
AlignVector ReferenceDirection();
bool UseReferenceAngle();
double AlignTolerance();

}  // namespace contorneum
