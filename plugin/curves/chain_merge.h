// Curve chain merge: takes a chain of k cubic Beziers sharing their anchors
// (3k + 1 points) and gives the single cubic with the same end anchors that is
// closest to the whole chain in the least-squares sense, in closed form, with
// the integrated squared distance between the two (the residual).
//
// The chain is parametrised by the city-block lengths of its curves (ten
// chords each), so the merged curve's parameter runs over each curve in
// proportion to its length.
#pragma once

#include <cstdint>

#include "contorneum/types.h"

namespace contorneum {

// The quadratic objective of one coordinate:
// E(X1, X2) = c0 + c1 X1 + c2 X2 + c3 X1 X2 + c4 X1^2 + c5 X2^2.
struct MergeObjective {
  double c[6] = {0, 0, 0, 0, 0, 0};

  double At(double x1, double x2) const {
    return c[0] + c[1] * x1 + c[2] * x2 + c[3] * x1 * x2 + c[4] * x1 * x1 + c[5] * x2 * x2;
  }
};

// The minimum of the objective, X1 = (c2 c3 - 2 c1 c5) / D and
// X2 = (c1 c3 - 2 c2 c4) / D with D = 4 c4 c5 - c3^2. False, with x1 and x2
// untouched, when the system is singular or the minimum does not fit in a
// 32-bit float coordinate.
bool MinimizeMergeObjective(const MergeObjective& objective, double* x1, double* x2);

// The city-block length of one cubic: the sum of |dx| + |dy| over the ten
// chords between its points at t = r / 10, computed in single precision.
double CityBlockLength(const RealPoint* curve);

// Merges the chain points[0 .. 3k] in place: point 1 and point 3k - 1 become
// the inner control points of the merged curve; no other point changes. The
// residual, when asked for, is the integrated squared distance (a squared
// length over the normalised parameter), never negative.
//
// A chain of zero (or non-finite) total length, or one whose system has no
// usable minimum, is left unchanged with an infinite residual, so that no
// caller ever writes an undefined coordinate. Returns kBadParameterError for
// k < 1 and the block allocator's error when the length block cannot be had
// (nothing changed then).
[[nodiscard]] ErrorCode MergeChain(RealPoint* points, int32_t k, double* residual);

}  // namespace contorneum
