// Refinement of one fitted piece against its contour's outline polygon: a
// curve piece is re-fitted through smoothed samples of the polygon and its
// handles found by sampling the polygon and merging the sampled cubics; a
// straight piece is moved onto the least-squares line of its inner vertices
// and given handles at a fifth of its length from each end.
#pragma once

#include "curves/binomial_table.h"
#include "curves/fit_primitive.h"
#include "curves/outline_sampling.h"

namespace contorneum {

// Curve pieces whose arc length is below this many tolerances stay as they are.
inline constexpr double kMinRefinedCurve = 1;
// Straight pieces whose length is below this many tolerances stay as they are.
inline constexpr double kMinRefinedLine = 2;
// At most this many sampled cubics are merged into one curve piece.
inline constexpr int32_t kMaxSampledCubics = 6;

struct RefinementInput {
  const Outline& outline;
  const BinomialTable& binomial;
  double tolerance;
};

// Refines piece, given its predecessor before and successor after (null when
// absent), of which it reads only the flags, len, first and last. Returns the
// error of a block allocation; a piece whose circle or line cannot be fitted
// is left as the segmentation made it, which is not an error.
[[nodiscard]] ErrorCode RefinePrimitive(const RefinementInput& input, const FitPrimitive* before,
                                        FitPrimitive* piece, const FitPrimitive* after);

}  // namespace contorneum
