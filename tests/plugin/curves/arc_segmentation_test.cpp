// Line and arc segmentation of outline polygons with known answers: straight
// polygons, circles, near-straight arcs, and the circle through three points.
#include "curves/arc_segmentation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "curves/three_point_circle.h"
#include "curves_test_fixture.h"
#include "graph/contour_graph.h"
#include "raster/handle_lock.h"

namespace contorneum {
namespace {

std::vector<OutlinePoint> Vertices(const std::vector<Point2>& points) {
  std::vector<OutlinePoint> vertices;
  for (const Point2& p : points) vertices.push_back({static_cast<float>(p.x), static_cast<float>(p.y), 0, 0});
  return vertices;
}

std::vector<Point2> CirclePoints(double radius, int count) {
  std::vector<Point2> points;
  for (int i = 0; i < count; ++i) {
    const double a = 2 * std::numbers::pi * i / count;
    points.push_back({100 + radius * std::cos(a), 100 + radius * std::sin(a)});
  }
  return points;
}

class ArcSegmentationTest : public CurvesTest {
 protected:
  std::vector<FitPrimitive> Segment(std::vector<OutlinePoint> vertices, bool cyclic, double tolerance) {
    const Outline outline{vertices.data(), static_cast<int32_t>(vertices.size()), cyclic};
    ComputeLengthsAndWeights(outline);
    ChunkedRecordList<FitPrimitive> list(kPrimitiveChunk);
    EXPECT_EQ(list.Create(), kNoError);
    EXPECT_EQ(SegmentOutline(outline, tolerance, &list), kNoError);
    MemHandle handle = 0;
    EXPECT_EQ(list.Take(&handle), kNoError);
    std::vector<FitPrimitive> pieces;
    size_t count = 0;
    EXPECT_EQ(CountRecords(handle, 0, sizeof(FitPrimitive), &count), kNoError);
    pieces.resize(count);
    HandleLock lock;
    EXPECT_EQ(lock.Lock(handle), kNoError);
    for (size_t i = 0; i < count; ++i) pieces[i] = lock.As<FitPrimitive>()[i];
    EXPECT_EQ(lock.Unlock(), kNoError);
    EXPECT_EQ(suites::Memory()->DisposeHandle(handle), kNoError);
    return pieces;
  }
};

// The segmentation's own atan2: every quadrant, the axes with both signed
// zeros, and vectors of every length a page can hold.
TEST(DirectionOfTest, AgreesWithAtan2EverywhereWithinItsBound) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> angle(-std::numbers::pi, std::numbers::pi);
  std::uniform_real_distribution<double> exponent(-6, 6);
  std::vector<Point2> vectors = {{1, 0},     {-1, 0},   {0, 1},     {0, -1},        {-0.0, 1},
                                 {-0.0, -1}, {1, -0.0}, {-1, -0.0}, {3, 3},         {-3, 3},
                                 {3, -3},    {-3, -3},  {0, 0},     {1e-300, 1e300}};
  for (int i = 0; i < 200000; ++i) {
    const double a = angle(random);
    const double r = std::pow(10.0, exponent(random));
    vectors.push_back({r * std::cos(a), r * std::sin(a)});
  }
  double worst = 0;
  for (const Point2& v : vectors) {
    const double error = std::fabs(DirectionOf(v) - std::atan2(v.y, v.x));
    worst = std::max(worst, error);
    ASSERT_LE(error, 3e-9) << "(" << v.x << ", " << v.y << ")";
  }
  RecordProperty("worst_error", std::to_string(worst));
}

TEST_F(ArcSegmentationTest, StraightPolygonIsOneStraightPieceWithHandlesAtAFifth) {
  std::vector<Point2> points;
  for (int i = 0; i <= 12; ++i) points.push_back({3.0 * i, 2.0 * i});
  for (double tolerance : {0.5, 1.5, 4.0}) {
    SCOPED_TRACE(tolerance);
    const std::vector<FitPrimitive> pieces = Segment(Vertices(points), false, tolerance);
    ASSERT_EQ(pieces.size(), 1u);
    const FitPrimitive& piece = pieces[0];
    EXPECT_FALSE(IsCurve(piece));
    EXPECT_EQ(piece.first, 0);
    EXPECT_EQ(piece.last, 12);
    EXPECT_NEAR(piece.p1.h, 0.2 * 36, 1e-4);
    EXPECT_NEAR(piece.p1.v, 0.2 * 24, 1e-4);
    EXPECT_NEAR(piece.p2.h, 0.8 * 36, 1e-4);
    EXPECT_NEAR(piece.p2.v, 0.8 * 24, 1e-4);
  }
}

TEST_F(ArcSegmentationTest, ArcsNeverGrowPastAQuarterTurn) {
  for (double radius : {6.0, 20.0, 80.0}) {
    for (double tolerance : {0.5, 1.5, 4.0}) {
      // A circle hardly larger than the tolerance is within it of a chord
      // spanning more than a quarter: the initial line alone takes that.
      if (radius < 4 * tolerance) continue;
      SCOPED_TRACE(testing::Message() << "radius " << radius << " tolerance " << tolerance);
      const std::vector<FitPrimitive> pieces =
          Segment(Vertices(CirclePoints(radius, static_cast<int>(radius * 6))), true, tolerance);
      EXPECT_GE(pieces.size(), 4u) << "a full circle takes at least four arcs";
      for (const FitPrimitive& piece : pieces) {
        if (IsCurve(piece)) {
          EXPECT_LE(std::fabs(piece.arc.sweep), std::numbers::pi / 2 + 0.05);
          // Handles of 4/3 r tan(sweep / 4) put the curve's midpoint on the
          // circle; shorter ones would flatten every unrefined arc.
          const double midH = (piece.p0.h + 3.0 * piece.p1.h + 3.0 * piece.p2.h + piece.p3.h) / 8;
          const double midV = (piece.p0.v + 3.0 * piece.p1.v + 3.0 * piece.p2.v + piece.p3.v) / 8;
          EXPECT_NEAR(std::hypot(midH - piece.arc.centreX, midV - piece.arc.centreY), piece.arc.radius,
                      1e-3 * piece.arc.radius);
        }
      }
      EXPECT_EQ(pieces.back().last, 0) << "the last piece ends at the stop index";
    }
  }
}

TEST_F(ArcSegmentationTest, NearlyStraightArcsBecomeStraightPieces) {
  struct Case {
    const char* what;
    std::vector<Point2> points;
  };
  const Case cases[] = {
      {"radius about 250000 (20000 or more)", {{0, 0}, {500, 0.5}, {1000, 0}}},
      {"radius 5000 but a sweep of a quarter degree", {{0, 0}, {10, 0.01}, {20, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArcGeometry arc{};
    EXPECT_TRUE(CircleThroughPoints(c.points[0], c.points[1], c.points[2], &arc)) << "there is a circle";
    const std::vector<FitPrimitive> pieces = Segment(Vertices(c.points), false, 1.0);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_FALSE(IsCurve(pieces[0]));
  }
}

// Out 6 pixels, back 3.2 towards the start, then away: with a tolerance of 4
// the walk may come back sqrt(4) = 2, not 4, so the first piece ends at the
// turn.
TEST_F(ArcSegmentationTest, BacktrackAllowanceIsTheRootOfAToleranceAboveOne) {
  std::vector<Point2> points;
  for (int i = 0; i <= 6; ++i) points.push_back({double(i), 0});
  points.push_back({3, 1});
  points.push_back({3, 10});
  const std::vector<FitPrimitive> pieces = Segment(Vertices(points), false, 4.0);
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].last, 6);
}

TEST_F(ArcSegmentationTest, NoPieceIsShorterThanTheToleranceUnlessItEndsAtTheStop) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> jitter(-0.7, 0.7);
  for (double tolerance : {0.5, 1.5, 4.0}) {
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<Point2> points;
      double x = 0, y = 0;
      for (int i = 0; i < 60; ++i) {
        x += 1 + jitter(random);
        y += 3 * jitter(random);
        points.push_back({x, y});
      }
      const bool cyclic = trial % 2 == 1;
      const std::vector<FitPrimitive> pieces = Segment(Vertices(points), cyclic, tolerance);
      const int32_t stop = cyclic ? 0 : 59;
      for (const FitPrimitive& piece : pieces) {
        if (piece.last != stop) {
          EXPECT_GE(piece.len, tolerance) << "piece from " << piece.first;
        }
      }
      ASSERT_FALSE(pieces.empty());
      EXPECT_EQ(pieces.back().last, stop);
      for (size_t i = 1; i < pieces.size(); ++i) EXPECT_EQ(pieces[i].first, pieces[i - 1].last);
    }
  }
}

TEST_F(ArcSegmentationTest, CyclicOutlineCoveredByOnePieceGetsNoList) {
  const std::vector<OutlinePoint> triangle = Vertices({{0, 0}, {0.5, 0}, {0, 0.5}});
  MemHandle points = 0;
  ASSERT_EQ(suites::Memory()->NewHandle(sizeof(OutlinePoint) * 3, &points), kNoError);
  for (size_t i = 0; i < 3; ++i)
    ASSERT_EQ(WriteRecord(points, i * sizeof(OutlinePoint), triangle[i]), kNoError);
  MemHandle primitives = 7;
  EXPECT_EQ(SegmentContourOutline(points, true, 4.0, &primitives), kNoError);
  EXPECT_EQ(primitives, 0);
  EXPECT_EQ(suites::Memory()->DisposeHandle(points), kNoError);
}

// Most of a quarter circle of radius 20 whose vertices from 40 degrees on sit
// 0.9 of the tolerance outside it: each within the tolerance of the circle
// fitted through the first part, and together drifting off it by 8.5
// tolerances by 77 degrees. The growth stops there, the circle refitted
// through the longer piece takes the rest: a smooth shape stays one arc
// rather than splitting wherever the drift adds up to a few tolerances.
TEST_F(ArcSegmentationTest, AnArcDriftingJustInsideTheToleranceStaysOnePiece) {
  std::vector<Point2> points;
  for (int i = 0; i < 24; ++i) {
    const double degrees = 88.0 * i / 23;
    const double a = degrees * std::numbers::pi / 180;
    const double r = 20 + (degrees > 40 ? 0.9 : 0);
    points.push_back({100 + r * std::cos(a), 100 + r * std::sin(a)});
  }
  const std::vector<FitPrimitive> pieces = Segment(Vertices(points), false, 1.0);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(IsCurve(pieces[0]));
}

TEST(ThreePointCircleTest, FindsTheCircleOrFallsBackToTheChord) {
  struct Case {
    const char* what;
    Point2 p1, p2, p3;
    bool found;
    double radius, sweep;
  };
  const Case cases[] = {
      {"quarter circle, counter-clockwise in these axes",
       {10, 0},
       {std::sqrt(50.0), std::sqrt(50.0)},
       {0, 10},
       true,
       10,
       std::numbers::pi / 2},
      {"the same backwards",
       {0, 10},
       {std::sqrt(50.0), std::sqrt(50.0)},
       {10, 0},
       true,
       10,
       -std::numbers::pi / 2},
      {"collinear", {0, 0}, {1, 1}, {2, 2}, false, FLT_MAX, 0},
      {"two points too close", {0, 0}, {0.005, 0}, {3, 4}, false, FLT_MAX, 0},
      {"radius below 0.1", {0, 0}, {0.05, 0.05}, {0.1, 0}, false, FLT_MAX, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArcGeometry arc{};
    EXPECT_EQ(CircleThroughPoints(c.p1, c.p2, c.p3, &arc), c.found);
    EXPECT_NEAR(arc.radius, c.radius, 1e-4 * c.radius);
    EXPECT_NEAR(arc.sweep, c.sweep, 1e-5);
    if (!c.found) {
      EXPECT_NEAR(arc.arcLength, Distance(c.p3, c.p1), 1e-5);
      EXPECT_NEAR(arc.startAngle, DirectionOf(c.p3 - c.p1), 1e-6);
    } else {
      EXPECT_NEAR(arc.arcLength, c.radius * std::fabs(c.sweep), 1e-4);
    }
  }
}

}  // namespace
}  // namespace contorneum
