// The fitting stage's own rules: where two pieces meet, how junction ends are
// weighted, and the stage driver's answers to cancel and a missing graph.
#include "curves/bezier_fitting.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "curves/junction_averaging.h"
#include "curves/primitive_joins.h"
#include "curves_test_fixture.h"
#include "raster/handle_array.h"
#include "raster/handle_lock.h"

namespace contorneum {
namespace {

// A straight piece from a to b whose tangents are the given directions.
FitPrimitive Straight(Point2 a, Point2 b, double startAngle, double endAngle) {
  FitPrimitive piece{};
  piece.p0 = ToRealPoint(a);
  piece.p3 = ToRealPoint(b);
  piece.p1 = ToRealPoint(a + 0.2 * (b - a));
  piece.p2 = ToRealPoint(b - 0.2 * (b - a));
  piece.arc.radius = kStraightRadius;
  piece.arc.arcLength = static_cast<float>(Distance(a, b));
  piece.arc.startAngle = static_cast<float>(startAngle);
  piece.arc.endAngle = static_cast<float>(endAngle);
  return piece;
}

TEST(JointTest, JointLimitScalesBelowATolerance) {
  struct Case {
    double tolerance, limit;
  };
  for (const Case& c :
       {Case{0.25, 0.75}, Case{0.5, 1.5}, Case{0.99, 2.97}, Case{1, 3}, Case{1.5, 3}, Case{4, 3}}) {
    EXPECT_DOUBLE_EQ(JointLimit(c.tolerance), c.limit) << c.tolerance;
  }
}

TEST(JointTest, PiecesMeetAtTheTangentIntersectionOrTheMidpoint) {
  constexpr double kEast = 0;
  struct Case {
    const char* what;
    double tolerance;
    Point2 cStart;
    double cAngle;
    Point2 joint;
  };
  const double down = std::numbers::pi / 2;
  const Case cases[] = {
      {"intersection 1.41 from the midpoint, limit 1.2", 0.4, {12, 2}, down, {11, 1}},
      {"intersection 1.41 from the midpoint, limit 1.5", 0.5, {12, 2}, down, {12, 0}},
      {"intersection 1.41 from the midpoint, limit 3", 4, {12, 2}, down, {12, 0}},
      {"intersection 4.24 away: beyond the limit of 3 at any tolerance", 4, {16, 6}, down, {13, 3}},
      {"nearly parallel (sin 0.199): midpoint", 4, {11, 1}, 0.2, {10.5, 0.5}},
      {"just past parallel (sin 0.296): intersection", 4, {11, 1}, 0.3, {11 - 1 / std::tan(0.3), 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FitPrimitive pieces[2] = {Straight({0, 0}, {10, 0}, kEast, kEast),
                              Straight(c.cStart, c.cStart + 10 * UnitAt(c.cAngle), c.cAngle, c.cAngle)};
    PlaceJoints({pieces, 2, false}, c.tolerance);
    EXPECT_NEAR(pieces[0].p3.h, c.joint.x, 1e-4);
    EXPECT_NEAR(pieces[0].p3.v, c.joint.y, 1e-4);
    EXPECT_EQ(std::memcmp(&pieces[0].p3, &pieces[1].p0, sizeof(RealPoint)), 0) << "one shared point";
    EXPECT_EQ(pieces[0].p2.h, Straight({0, 0}, {10, 0}, 0, 0).p2.h) << "handles are not moved";
  }
}

TEST(JointTest, ShortPieceInAGentleTurnBecomesPartOfASmoothCurve) {
  // A long straight piece followed by a short one turning by 40 degrees.
  const double turn = 40 * std::numbers::pi / 180;
  FitPrimitive pieces[2] = {Straight({0, 0}, {30, 0}, 0, 0),
                            Straight({30, 0}, Point2{30, 0} + 2 * UnitAt(turn), turn, turn)};
  AlignTangents({pieces, 2, false}, 1.0);
  EXPECT_TRUE(HasSmoothJoin(pieces[0]));
  EXPECT_TRUE(IsCurve(pieces[1])) << "the short piece is a curve now";
  EXPECT_FALSE(IsCurve(pieces[0]));
  // The handle before the joint, the joint and the handle after it are on one line.
  const Point2 before = ToPoint2(pieces[0].p2), joint = ToPoint2(pieces[0].p3),
               after = ToPoint2(pieces[1].p1);
  EXPECT_NEAR(Cross(joint - before, after - joint), 0, 1e-3);
  EXPECT_EQ(std::memcmp(&pieces[0].p3, &pieces[1].p0, sizeof(RealPoint)), 0);
}

class JunctionAveragingTest : public CurvesTest {
 protected:
  // A contour between two junctions with the given pieces (none: no list).
  MemHandle AddContour(ContourGraph* graph, MemHandle start, MemHandle end,
                       const std::vector<FitPrimitive>& pieces) {
    Contour record{};
    record.startJunction = start;
    record.endJunction = end;
    MemHandle contour = 0;
    EXPECT_EQ(graph->NewContour(record, &contour), kNoError);
    if (!pieces.empty()) {
      EXPECT_EQ(suites::Memory()->NewHandle(pieces.size() * sizeof(FitPrimitive), &record.primitives),
                kNoError);
      for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(WriteRecord(record.primitives, i * sizeof(FitPrimitive), pieces[i]), kNoError);
      }
      EXPECT_EQ(WriteContour(contour, record), kNoError);
    }
    return contour;
  }

  static FitPrimitive Piece(Point2 a, Point2 b, float arcLength) {
    FitPrimitive piece = Straight(a, b, 0, 0);
    piece.arc.arcLength = arcLength;
    return piece;
  }

  static std::vector<FitPrimitive> Pieces(MemHandle contour) {
    Contour record{};
    EXPECT_EQ(ReadContour(contour, &record), kNoError);
    size_t count = 0;
    EXPECT_EQ(CountRecords(record.primitives, 0, sizeof(FitPrimitive), &count), kNoError);
    std::vector<FitPrimitive> pieces(count);
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(ReadRecord(record.primitives, i * sizeof(FitPrimitive), &pieces[i]), kNoError);
    }
    return pieces;
  }
};

TEST_F(JunctionAveragingTest, EndsMeetAtTheAverageWeightedByEndPieceLength) {
  ContourGraph graph;
  ASSERT_EQ(graph.Create(), kNoError);
  MemHandle j = 0, far = 0;
  ASSERT_EQ(graph.FindOrCreateJunction(5, 5, &j), kNoError);
  ASSERT_EQ(graph.FindOrCreateJunction(50, 50, &far), kNoError);
  // Starts at j: weight 4. Ends at j: arc length 0.5 weighs 1. A loop at j,
  // listed twice: each listing adds both of its ends at half weight (2 each).
  const MemHandle a = AddContour(&graph, j, far, {Piece({0, 0}, {40, 40}, 4)});
  const MemHandle b = AddContour(&graph, far, j, {Piece({40, 40}, {10, 0}, 0.5f)});
  const MemHandle loop = AddContour(
      &graph, j, j, {Piece({0, 10}, {3, 3}, 2), Piece({3, 3}, {1, 1}, 9), Piece({1, 1}, {0, 12}, 2)});
  const MemHandle bare = AddContour(&graph, j, far, {});
  ASSERT_EQ(AverageJunctionEnds(j), kNoError);
  const RealPoint expected{10.0f / 9, 44.0f / 9};
  const RealPoint ends[] = {Pieces(a).front().p0, Pieces(b).back().p3, Pieces(loop).front().p0,
                            Pieces(loop).back().p3};
  EXPECT_NEAR(ends[0].h, expected.h, 1e-5);
  EXPECT_NEAR(ends[0].v, expected.v, 1e-5);
  for (const RealPoint& end : ends) EXPECT_EQ(std::memcmp(&end, &ends[0], sizeof(RealPoint)), 0);
  EXPECT_EQ(Pieces(a).back().p3.h, 40) << "the far end is another junction's";
  EXPECT_EQ(Pieces(loop)[1].p0.h, 3) << "inner anchors stay";
  EXPECT_EQ(Pieces(a).front().p1.h, Piece({0, 0}, {40, 40}, 4).p1.h) << "handles are not moved";
  (void)bare;
}

// Two boundaries meet the top side at the two ends of one frame piece two
// pixels long, their ends pulled a pixel inwards and their tangents leaning
// towards each other, each crossing the side beyond the other junction. Each
// junction slides towards the other, but by no more than half the short
// piece, so that the piece never turns back and folds the border.
TEST_F(JunctionAveragingTest, FrameJunctionsOnOneShortPieceDoNotSlidePastEachOther) {
  ContourGraph graph;
  ASSERT_EQ(graph.Create(), kNoError);
  MemHandle left = 0, right = 0, far = 0;
  ASSERT_EQ(graph.FindOrCreateJunction(10, 0, &left), kNoError);
  ASSERT_EQ(graph.FindOrCreateJunction(12, 0, &right), kNoError);
  ASSERT_EQ(graph.FindOrCreateJunction(40, 30, &far), kNoError);
  auto frame = [&](MemHandle start, MemHandle end, Point2 a, Point2 b, float length) {
    const MemHandle contour = AddContour(&graph, start, end, {Piece(a, b, length)});
    Contour record{};
    EXPECT_EQ(ReadContour(contour, &record), kNoError);
    record.leftValue = kPixelOutside;
    EXPECT_EQ(WriteContour(contour, record), kNoError);
    return contour;
  };
  frame(far, left, {0, 0}, {10, 0}, 10);
  const MemHandle shortPiece = frame(left, right, {10, 0}, {12, 0}, 2);
  frame(right, far, {12, 0}, {40, 0}, 28);
  // Their tangents cross the side at x = 13 and x = 9.
  AddContour(&graph, left, far, {Piece({10, 1}, {4, 3}, 6)});
  AddContour(&graph, right, far, {Piece({12, 1}, {18, 3}, 6)});
  ASSERT_EQ(AverageJunctionEnds(left), kNoError);
  ASSERT_EQ(AverageJunctionEnds(right), kNoError);
  const FitPrimitive piece = Pieces(shortPiece).front();
  EXPECT_GT(piece.p0.h, 10) << "the left junction slides right";
  EXPECT_LT(piece.p3.h, 12) << "the right junction slides left";
  EXPECT_LE(piece.p0.h, piece.p3.h) << "the frame piece keeps its direction";
  EXPECT_EQ(piece.p0.v, 0);
  EXPECT_EQ(piece.p3.v, 0);
}

class FittingStageTest : public CurvesTest {};

TEST_F(FittingStageTest, AnswersCancelAndAMissingGraph) {
  ContourGraph graph;
  ProgressMeter meter;
  EXPECT_EQ(FitAllContours(&graph, 1.0, binomial(), &meter), kVectorizeError) << "no contour list";
  ASSERT_EQ(graph.Create(), kNoError);
  controls().RequestCancel(true);
  EXPECT_EQ(FitAllContours(&graph, 1.0, binomial(), &meter), kUserCanceledError);
  controls().RequestCancel(false);
  EXPECT_EQ(FitAllContours(&graph, 1.0, binomial(), &meter), kNoError) << "an empty graph";
}

}  // namespace
}  // namespace contorneum
