// The passes over one contour's fitted pieces after the segmentation: the
// join pass (which joins are smooth, refinement of every piece, where the
// pieces meet), the flattening of curves that barely bulge, and the tangent
// pass that makes nearly aligned joins exactly smooth.
//
// The pairs are the consecutive pieces: (0, 1) .. (n-2, n-1) on an open
// contour; (n-1, 0), (0, 1) .. (n-2, n-1) on a cyclic one.
#pragma once

#include <cstdint>

#include "curves/binomial_table.h"
#include "curves/fit_primitive.h"
#include "curves/outline_sampling.h"

namespace contorneum {

// Joins turning by at most 15 degrees may be smooth.
inline constexpr double kSmoothTurn = 0.261799387799149;
// Joins of a sine of turn below sin 15 degrees meet at the midpoint.
inline constexpr double kParallelSine = 0.258819045102521;
// Reference points closer than this give no direction (pixels).
inline constexpr double kMinReferenceDistance = 0.1;
// The intersection joint may lie this many tolerances from the midpoint (at
// most this many pixels from a tolerance of 1 up).
inline constexpr double kJointLimitTolerances = 3;
// Curves bulging less than this many tolerances become straight.
inline constexpr double kFlatBulge = 0.2;
// The tangent pass smooths joins turning by at most 60 degrees ...
inline constexpr double kTangentTurn = 1.0471975511965976;
// ... and counts a piece of arc length below this many tolerances as short.
inline constexpr double kShortPiece = 9;

struct ContourPieces {
  FitPrimitive* pieces;
  int32_t count;
  bool cyclic;
};

// The distance the intersection joint may lie from the midpoint of the ends.
double JointLimit(double tolerance);

// Step 1 of the join pass: sets bit 1 of the first piece of every pair whose
// join may be smooth, clears it elsewhere.
void MarkSmoothJoins(const ContourPieces& contour, double tolerance);

// Step 2: refines every piece with its neighbours.
[[nodiscard]] ErrorCode RefinePieces(const ContourPieces& contour, const Outline& outline,
                                     const BinomialTable& binomial, double tolerance);

// Step 3: moves the two ends of every pair to one joint. With the outline,
// a joint where the tangents cross stays within the tolerance of it.
void PlaceJoints(const ContourPieces& contour, double tolerance, const Outline* outline = nullptr);

// The whole join pass: steps 1 to 3.
[[nodiscard]] ErrorCode JoinPieces(const ContourPieces& contour, const Outline& outline,
                                   const BinomialTable& binomial, double tolerance);

// How far a cubic's handles stand off its chord (0.75 of the larger
// distance), or off its start when the chord is shorter than 0.1.
double Bulge(const FitPrimitive& piece);

// Turns every curve of bulge below 0.2 tolerance into a straight piece (its
// control points stay).
void FlattenShallowCurves(const ContourPieces& contour, double tolerance);

// Makes every join turning by at most 60 degrees whose reference points
// allow it exactly smooth: the shared anchor and the two handles beside it
// on one line.
void AlignTangents(const ContourPieces& contour, double tolerance);

}  // namespace contorneum
