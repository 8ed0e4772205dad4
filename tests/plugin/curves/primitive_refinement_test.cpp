// Refinement of straight pieces: the least-squares line through the inner
// vertices must not depend on the direction the contour is walked in, or the
// two boundaries that share a contour would disagree about where it lies.
#include "curves/primitive_refinement.h"

#include <cmath>
#include <vector>

#include "curves/arc_segmentation.h"
#include "curves_test_fixture.h"

namespace contorneum {
namespace {

class PrimitiveRefinementTest : public CurvesTest {
 protected:
  // Refines one straight piece spanning the whole open outline.
  FitPrimitive RefineWholeOutline(std::vector<OutlinePoint> vertices, double tolerance) {
    const Outline outline{vertices.data(), static_cast<int32_t>(vertices.size()), false};
    ComputeLengthsAndWeights(outline);
    FitPrimitive piece{};
    piece.first = 0;
    piece.last = outline.count - 1;
    for (int32_t i = 1; i < outline.count; ++i) piece.len += outline.Len(i);
    const OutlinePoint& a = vertices.front();
    const OutlinePoint& b = vertices.back();
    piece.arc.arcLength = static_cast<float>(std::hypot(b.x - a.x, b.y - a.y));
    piece.p0 = RealPoint{a.x, a.y};
    piece.p3 = RealPoint{b.x, b.y};
    BinomialTable binomial;
    EXPECT_EQ(binomial.Build(), kNoError);
    EXPECT_EQ(RefinePrimitive(RefinementInput{outline, binomial, tolerance}, nullptr, &piece, nullptr),
              kNoError);
    return piece;
  }
};

TEST_F(PrimitiveRefinementTest, AStraightPieceOnANoisyEdgeIsTheSameWhicheverWayItIsWalked) {
  for (double tolerance : {0.5, 1.0, 1.5}) {
    SCOPED_TRACE(tolerance);
    std::vector<OutlinePoint> forward;
    for (int i = 0; i <= 40; ++i) {
      // Deterministic noise, larger near the ends where the trimming decides.
      const float noise = 0.3f * static_cast<float>(std::sin(1.7 * i) * (i < 5 || i > 35 ? 1.0 : 0.4));
      forward.push_back({static_cast<float>(i), noise, 0, 0});
    }
    const std::vector<OutlinePoint> backward(forward.rbegin(), forward.rend());
    const FitPrimitive there = RefineWholeOutline(forward, tolerance);
    const FitPrimitive back = RefineWholeOutline(backward, tolerance);
    EXPECT_NEAR(there.p0.h, back.p3.h, 1e-4);
    EXPECT_NEAR(there.p0.v, back.p3.v, 1e-4);
    EXPECT_NEAR(there.p3.h, back.p0.h, 1e-4);
    EXPECT_NEAR(there.p3.v, back.p0.v, 1e-4);
    EXPECT_GT(std::fabs(there.p0.v - forward.front().y), 1e-3) << "the line moved off the end vertex";
  }
}

}  // namespace
}  // namespace contorneum
