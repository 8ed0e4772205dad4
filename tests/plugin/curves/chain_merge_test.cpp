// The closed-form merge of a chain of cubics into one, against chains whose
// merged curve and residual are known exactly.
#include "curves/chain_merge.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "curves_test_fixture.h"

namespace contorneum {
namespace {

using Chain = std::vector<RealPoint>;

// The two halves of a cubic split at t = 1/2 (de Casteljau), as one chain.
Chain SplitInHalves(RealPoint a, RealPoint b, RealPoint c, RealPoint d) {
  // Halving is exact for the small whole coordinates used here: {0,0}, {2,4}, {8,4}, {10,0} gives
  // the centre (5, 3) with (3, 3) and (7, 3) beside it.
  auto mid = [](RealPoint p, RealPoint q) { return RealPoint{(p.h + q.h) / 2, (p.v + q.v) / 2}; };
  const RealPoint ab = mid(a, b), bc = mid(b, c), cd = mid(c, d);
  const RealPoint abc = mid(ab, bc), bcd = mid(bc, cd);
  const RealPoint centre = mid(abc, bcd);
  // Neighbouring cubics share their joint, so k cubics take 3k + 1 points: seven here, with the
  // joint at index 3.
  return {a, ab, abc, centre, bcd, cd, d};
}

// Two straight segments of length l meeting at a right angle, with their
// handles at one and two thirds.
Chain RightAngle(float l) {
  return {{0, 0}, {l / 3, 0}, {2 * l / 3, 0}, {l, 0}, {l, l / 3}, {l, 2 * l / 3}, {l, l}};
}

// Point i of a chain of k cubics moves to 3k - i, which swaps the handles at 1 and 3k - 1.
Chain Reversed(Chain chain) {
  return Chain(chain.rbegin(), chain.rend());
}

// MergeChain allocates a block for the lengths, so its tests need the fixture's host memory, and
// the fixture's controls can make that allocation fail.
class ChainMergeTest : public CurvesTest {};

TEST_F(ChainMergeTest, MergesKnownChains) {
  struct Case {
    const char* what;
    Chain chain;
    RealPoint handle1, handle2;  // expected, NaN when not checked
    double residual;
  };
  // A NaN in handle1.h switches off all four handle comparisons of a case, leaving its residual
  // and the untouched points to be checked.
  constexpr float kUnchecked = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"halves of one cubic merge back exactly",
       SplitInHalves({0, 0}, {2, 4}, {8, 4}, {10, 0}),
       {2, 4},
       {8, 4},
       0},
      {"right angle, L = 10", RightAngle(10), {kUnchecked, 0}, {kUnchecked, 0}, 100.0 / 256},
      {"right angle, L = 20: the residual grows with the square",
       RightAngle(20),
       {kUnchecked, 0},
       {kUnchecked, 0},
       400.0 / 256},
      {"right angle, L = 1", RightAngle(1), {kUnchecked, 0}, {kUnchecked, 0}, 1.0 / 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chain points = c.chain;
    const int32_t k = static_cast<int32_t>(points.size() - 1) / 3;
    // No expected residual is negative, so a call that succeeds without writing the residual fails
    // the comparison below.
    double residual = -1;
    ASSERT_EQ(MergeChain(points.data(), k, &residual), kNoError);
    // The lengths are single precision and the points floats: a relative 1e-6.
    EXPECT_NEAR(residual, c.residual, 1e-9 + 1e-6 * c.residual);
    if (!std::isnan(c.handle1.h)) {
      EXPECT_NEAR(points[1].h, c.handle1.h, 1e-5);
      EXPECT_NEAR(points[1].v, c.handle1.v, 1e-5);
      EXPECT_NEAR(points[3 * k - 1].h, c.handle2.h, 1e-5);
      EXPECT_NEAR(points[3 * k - 1].v, c.handle2.v, 1e-5);
    }
    // Only the two inner control points of the merged curve change.
    for (int32_t i = 0; i <= 3 * k; ++i) {
      // For k = 2 the merge may rewrite points 1 and 5 only. The old joint at 3 and the handles at
      // 2 and 4 keep their values, although the merged curve runs through 0, 1, 5 and 6.
      if (i == 1 || i == 3 * k - 1) continue;
      EXPECT_EQ(points[i].h, c.chain[i].h) << i;
      EXPECT_EQ(points[i].v, c.chain[i].v) << i;
    }
  }
}

TEST_F(ChainMergeTest, ResultDoesNotDependOnTheChainsDirection) {
  // A symmetric corner, a lopsided split cubic and a chain of three cubics (ten points, k = 3), so
  // that neither symmetry nor k = 2 alone can make the directions agree.
  const Chain chains[] = {
      RightAngle(10),
      SplitInHalves({0, 0}, {1, 7}, {9, -3}, {12, 2}),
      {{0, 0}, {1, 2}, {3, 3}, {5, 3}, {6, 3}, {6.5f, 2}, {7, 0}, {8, -2}, {11, -1}, {12, 1}}};
  for (const Chain& chain : chains) {
    Chain forward = chain;
    Chain backward = Reversed(chain);
    const int32_t k = static_cast<int32_t>(chain.size() - 1) / 3;
    double forwardResidual = 0, backwardResidual = 0;
    ASSERT_EQ(MergeChain(forward.data(), k, &forwardResidual), kNoError);
    ASSERT_EQ(MergeChain(backward.data(), k, &backwardResidual), kNoError);
    // Summed in the other order, the single-precision lengths round differently.
    EXPECT_NEAR(forwardResidual, backwardResidual, 1e-9 + 1e-5 * forwardResidual);
    // The roles of point 1 and point 3k - 1 are exchanged.
    EXPECT_NEAR(forward[1].h, backward[3 * k - 1].h, 1e-4);
    EXPECT_NEAR(forward[1].v, backward[3 * k - 1].v, 1e-4);
    EXPECT_NEAR(forward[3 * k - 1].h, backward[1].h, 1e-4);
    EXPECT_NEAR(forward[3 * k - 1].v, backward[1].v, 1e-4);
  }
}

// A degenerate chain is not an error: the call returns kNoError and the infinite residual alone
// says that no merge took place, so a caller has to look at the residual before using the points.
TEST_F(ChainMergeTest, DegenerateChainsStayUnchangedWithAnInfiniteResidual) {
  constexpr float kHuge = 3e38f;
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Chain chain;
  };
  // The overflow case steps between -3e38 and 3e38, a difference of 6e38 where a float ends near
  // 3.4e38.
  const Case cases[] = {
      {"zero total length", Chain(7, RealPoint{4, 5})},
      {"lengths overflow single precision",
       {{-kHuge, 0}, {kHuge, kHuge}, {-kHuge, -kHuge}, {kHuge, 0}, {0, kHuge}, {-kHuge, 0}, {kHuge, -kHuge}}},
      {"a coordinate is NaN", {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {kNaN, 1}, {5, 1}, {6, 0}}},
      {"a coordinate is infinite", {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, kInf}, {5, 1}, {6, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chain points = c.chain;
    double residual = 0;
    ASSERT_EQ(MergeChain(points.data(), 2, &residual), kNoError);
    EXPECT_EQ(residual, std::numeric_limits<double>::infinity());
    for (size_t i = 0; i < points.size(); ++i) {
      // Compared as bytes because a NaN never equals itself, which would fail an untouched point.
      EXPECT_TRUE(std::memcmp(&points[i], &c.chain[i], sizeof(RealPoint)) == 0) << i;
    }
  }
}

// The six coefficients stand for c0 + c1 x1 + c2 x2 + c3 x1 x2 + c4 x1^2 + c5 x2^2. The regular
// bowl is x1^2 + x2^2 - 2 x1 - 4 x2, lowest at (1, 2). In the unrepresentable case D is 4e-20, not
// zero, yet x1 would be 1e300 / 2e-20, so a test of D alone does not catch it.
TEST(MergeObjectiveTest, SingularOrUnrepresentableMinimumIsRefused) {
  struct Case {
    const char* what;
    MergeObjective objective;
    bool solvable;
  };
  const Case cases[] = {
      {"flat in both unknowns", {{1, 2, 3, 0, 0, 0}}, false},
      {"D = 4 c4 c5 - c3^2 = 0", {{0, 1, 1, 2, 1, 1}}, false},
      {"minimum beyond a float coordinate", {{0, -1e300, 0, 0, 1e-20, 1}}, false},
      {"a regular bowl", {{0, -2, -4, 0, 1, 1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Neither unknown of the solvable case is 7, so the value shows whether a refusal left the
    // outputs alone.
    double x1 = 7, x2 = 7;
    EXPECT_EQ(MinimizeMergeObjective(c.objective, &x1, &x2), c.solvable);
    if (c.solvable) {
      EXPECT_DOUBLE_EQ(x1, 1);
      EXPECT_DOUBLE_EQ(x2, 2);
    } else {
      EXPECT_EQ(x1, 7);
      EXPECT_EQ(x2, 7);
    }
  }
}

TEST_F(ChainMergeTest, FailedLengthBlockChangesNothing) {
  Chain points = RightAngle(10);
  // The first allocation inside MergeChain is the one for the lengths. It has to fail before any
  // point or the residual is written, since the caller's array is changed in place and has no copy
  // to restore.
  controls().FailAllocation(1);
  double residual = 5;
  EXPECT_EQ(MergeChain(points.data(), 2, &residual), kOutOfMemoryError);
  controls().ClearAllocationFault();
  EXPECT_EQ(residual, 5);
  // With k = 2, points 1 and 5 are the two that a successful merge rewrites.
  EXPECT_EQ(points[1].h, RightAngle(10)[1].h);
  EXPECT_EQ(points[5].v, RightAngle(10)[5].v);
}

}  // namespace
}  // namespace contorneum
