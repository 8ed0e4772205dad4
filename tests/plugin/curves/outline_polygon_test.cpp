// The outline polygon: staircase reduction of run chains and the removal of
// near-collinear vertices, on chains whose polygon is worked out by hand.
#include "curves/outline_polygon.h"

#include <sstream>
#include <string>
#include <vector>

#include "curves/curve_geometry.h"
#include "curves_test_fixture.h"
#include "raster/handle_lock.h"

namespace contorneum {
namespace {

using Points = std::vector<Point2>;
// The tracer's run record (the test fixture has a Run() of its own).
using TracedRun = contorneum::Run;
using Runs = std::vector<TracedRun>;

// Runs from a start corner and moves such as "R3 D1": a direction letter and
// a length each.
Runs RunsFrom(int32_t x, int32_t y, const std::string& moves) {
  // Each move adds one record holding the corner it ends at, its length and its direction, so n
  // moves give n + 1 records. "R3 D1" from (0, 0) gives corners (0, 0), (3, 0) and (3, 1). A loop
  // such as "R1 D1 L1 U1" therefore repeats its start corner in its last record.
  Runs runs;
  std::istringstream in(moves);
  std::string move;
  while (in >> move) {
    // The number indexes kDx and kDy below, so the order up, right, down, left must match theirs.
    // A letter other than U, R or D counts as left.
    const uint16_t direction = move[0] == 'U' ? 0 : move[0] == 'R' ? 1 : move[0] == 'D' ? 2 : 3;
    const int32_t length = std::stoi(move.substr(1));
    // The start corner goes in ahead of the first move, with length 0 but that move's direction;
    // empty moves give no record at all.
    if (runs.empty()) runs.push_back({x, y, 0, direction, 0});
    static constexpr int32_t kDx[4] = {0, 1, 0, -1};
    // y grows downwards, so up is -1.
    static constexpr int32_t kDy[4] = {-1, 0, 1, 0};
    x += kDx[direction] * length;
    y += kDy[direction] * length;
    runs.push_back({x, y, length, direction, 0});
  }
  return runs;
}

// Reduce and RemoveCollinear run one stage each on plain arrays, without a graph or a contour, so
// a wrong vertex points to the stage that made it.
class OutlinePolygonTest : public CurvesTest {
 protected:
  // The points are copied out, so callers can dispose of the handle as soon as this returns. The
  // checks are EXPECT because a fatal ASSERT needs a function returning void.
  static Points Read(MemHandle handle) {
    Points points;
    size_t count = 0;
    EXPECT_EQ(CountRecords(handle, 0, sizeof(OutlinePoint), &count), kNoError);
    HandleLock lock;
    EXPECT_EQ(lock.Lock(handle), kNoError);
    for (size_t i = 0; i < count; ++i) {
      const OutlinePoint& p = lock.As<OutlinePoint>()[i];
      points.push_back({p.x, p.y});
    }
    return points;
  }

  // Take passes the handle to this function, which must dispose of it, or the fixture's handle
  // count is off at TearDown.
  static Points Reduce(const Runs& runs, bool cyclic) {
    ChunkedRecordList<OutlinePoint> list(kOutlineChunk);
    EXPECT_EQ(list.Create(), kNoError);
    EXPECT_EQ(ReduceStaircase(runs.data(), static_cast<int32_t>(runs.size()), cyclic, &list), kNoError);
    MemHandle handle = 0;
    EXPECT_EQ(list.Take(&handle), kNoError);
    Points points = Read(handle);
    EXPECT_EQ(suites::Memory()->DisposeHandle(handle), kNoError);
    return points;
  }

  // The input is narrowed to the float records the code works on, and the result is widened again
  // on reading.
  static Points RemoveCollinear(const Points& in, bool cyclic) {
    std::vector<OutlinePoint> vertices;
    for (const Point2& p : in) vertices.push_back({static_cast<float>(p.x), static_cast<float>(p.y), 0, 0});
    ChunkedRecordList<OutlinePoint> list(kOutlineChunk);
    EXPECT_EQ(list.Create(), kNoError);
    EXPECT_EQ(RemoveNearCollinear(vertices.data(), static_cast<int32_t>(vertices.size()), cyclic, &list),
              kNoError);
    MemHandle handle = 0;
    EXPECT_EQ(list.Take(&handle), kNoError);
    Points points = Read(handle);
    EXPECT_EQ(suites::Memory()->DisposeHandle(handle), kNoError);
    return points;
  }
};

// Vertices are compared index by index, so for a closed outline the starting vertex matters as
// well as the shape. The size check comes first because it leaves this helper before a shorter
// list could be indexed past its end; the caller's remaining cases still run.
void ExpectPoints(const Points& actual, const Points& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    // The margin covers float storage: 3.333... has no exact float.
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5) << "vertex " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5) << "vertex " << i;
  }
}

// In the first case the corners are (0, 0), (1, 0), (1, 1), (2, 1) and (2, 2). The two inner moves
// give their midpoints (1, 0.5) and (1.5, 1), while the open chain's ends stay where they are.
TEST_F(OutlinePolygonTest, StaircaseReduction) {
  struct Case {
    const char* what;
    Runs runs;
    bool cyclic;
    Points expected;
  };
  // About 3.333: a point on the first run, two thirds of a pixel before its corner at (4, 0).
  const double third = 4 - 1 / 1.5;
  // Closed results start on the last run: the 2 x 2 square begins with (0, 1), the middle of its
  // left side. The 3 x 3 list both starts and ends with (0, 3); the same list is an input of the
  // removal test below, which expects that point once.
  const Case cases[] = {
      {"a one-pixel staircase becomes the midpoints of its steps",
       RunsFrom(0, 0, "R1 D1 R1 D1"),
       false,
       {{0, 0}, {1, 0.5}, {1.5, 1}, {2, 2}}},
      {"a long run before one-pixel steps loses its corner",
       RunsFrom(0, 0, "R4 D1 R1 D1 R1"),
       false,
       {{0, 0}, {third, 0}, {4, 0.5}, {4.5, 1}, {5, 1.5}, {6, 2}}},
      {"long runs keep the corners between them",
       RunsFrom(0, 0, "R4 D4 L4"),
       false,
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"an open contour of one run gives its two ends", RunsFrom(2, 3, "R5"), false, {{2, 3}, {7, 3}}},
      // The two sides of a 2 x 1 fragment of a thin diagonal line, between
      // the corners where it touches its neighbours: on one chord they
      // would enclose nothing.
      {"one short turn keeps the middle of its longer run (the top of a fragment)",
       RunsFrom(146, 42, "L2 D1"),
       false,
       {{146, 42}, {145, 42}, {144, 43}}},
      {"one short turn keeps the middle of its longer run (the bottom of a fragment)",
       RunsFrom(146, 42, "D1 L2"),
       false,
       {{146, 42}, {145, 43}, {144, 43}}},
      {"a turn between two long runs keeps its corner",
       RunsFrom(0, 0, "R3 D3"),
       false,
       {{0, 0}, {3, 0}, {3, 3}}},
      {"a loop around a single pixel gives no vertex", RunsFrom(3, 2, "R1 D1 L1 U1"), true, {}},
      {"a 2 x 2 square gives the midpoints of its sides",
       RunsFrom(0, 0, "R2 D2 L2 U2"),
       true,
       {{0, 1}, {1, 0}, {2, 1}, {1, 2}}},
      {"a 3 x 3 square keeps its corners (and side midpoints, removed later)",
       RunsFrom(0, 0, "R3 D3 L3 U3"),
       true,
       {{0, 3}, {0, 0}, {1.5, 0}, {3, 0}, {3, 1.5}, {3, 3}, {1.5, 3}, {0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectPoints(Reduce(c.runs, c.cyclic), c.expected);
  }
}

// In the first case (1, 0.05) lies 0.05 from the line through (0, 0) and (2, 0) and goes. (2, 0)
// stays, being about 0.33 from the line between its neighbours (0, 0) and (3, 0.5).
TEST_F(OutlinePolygonTest, NearCollinearRemoval) {
  struct Case {
    const char* what;
    Points in;
    bool cyclic;
    Points expected;
  };
  const Case cases[] = {
      {"within 0.1 of the line goes, the ends stay",
       {{0, 0}, {1, 0.05}, {2, 0}, {3, 0.5}, {4, 0}},
       false,
       {{0, 0}, {2, 0}, {3, 0.5}, {4, 0}}},
      {"exactly on the line goes", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 0}}, false, {{0, 0}, {3, 3}, {5, 0}}},
      {"an end back on the last survivor takes its place",
       {{0, 0}, {4, 3}, {8, 0}, {4, 3}},
       false,
       {{0, 0}, {4, 3}}},
      {"the 3 x 3 square keeps its four corners",
       {{0, 3}, {0, 0}, {1.5, 0}, {3, 0}, {3, 1.5}, {3, 3}, {1.5, 3}, {0, 3}},
       true,
       {{0, 3}, {0, 0}, {3, 0}, {3, 3}}},
      {"a cyclic list begins with its old last vertex when that survives",
       {{0, 0}, {5, 0}, {5, 5}, {0, 5}},
       true,
       {{0, 5}, {0, 0}, {5, 0}, {5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectPoints(RemoveCollinear(c.in, c.cyclic), c.expected);
  }
}

// Contour-level: the runs are always released, and a polygon without two
// distinct points leaves the contour without a point list.
TEST_F(OutlinePolygonTest, ContourGetsItsPolygonAndLosesItsRuns) {
  struct Case {
    const char* what;
    Runs runs;
    size_t expectedPoints;  // after near-collinear removal; 0: no list
  };
  const Case cases[] = {
      {"single pixel: no point list", RunsFrom(3, 2, "R1 D1 L1 U1"), 0},
      {"2 x 2 square: a diamond", RunsFrom(0, 0, "R2 D2 L2 U2"), 4},
      {"3 x 3 square: its corners", RunsFrom(0, 0, "R3 D3 L3 U3"), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The test disposes of nothing itself: junction, contour and point list must go with the graph
    // at the end of each case, or the fixture's counts at TearDown differ.
    ContourGraph graph;
    ASSERT_EQ(graph.Create(), kNoError);
    MemHandle junction = 0;
    ASSERT_EQ(graph.FindOrCreateJunction(c.runs[0].x, c.runs[0].y, &junction), kNoError);
    MemHandle runs = 0;
    // The size must be exact, since record counts are worked out from a handle's size.
    ASSERT_EQ(suites::Memory()->NewHandle(c.runs.size() * sizeof(TracedRun), &runs), kNoError);
    ASSERT_EQ(WriteRecord(runs, 0, c.runs[0]), kNoError);
    for (size_t i = 0; i < c.runs.size(); ++i)
      ASSERT_EQ(WriteRecord(runs, i * sizeof(TracedRun), c.runs[i]), kNoError);
    // Zeroed, so the contour starts without a point list.
    Contour record{};
    // The same junction at both ends makes the contour a closed loop.
    record.startJunction = junction;
    record.endJunction = junction;
    record.runs = runs;
    MemHandle contour = 0;
    ASSERT_EQ(graph.NewContour(record, &contour), kNoError);
    // The order matters: the polygon is built from the runs, then thinned. Both steps must answer
    // kNoError for the single pixel too, although it yields no vertex.
    ASSERT_EQ(BuildOutlinePolygon(contour), kNoError);
    ASSERT_EQ(RemoveNearCollinearVertices(contour), kNoError);
    Contour after{};
    ASSERT_EQ(ReadContour(contour, &after), kNoError);
    EXPECT_EQ(after.runs, 0);
    if (c.expectedPoints == 0) {
      EXPECT_EQ(after.points, 0);
    } else {
      ASSERT_NE(after.points, 0);
      // The 3 x 3 square drops from eight vertices to four, while the diamond keeps its four, each
      // a full pixel from the line between its neighbours.
      EXPECT_EQ(Read(after.points).size(), c.expectedPoints);
    }
    // The first call used up the runs, so building again is an error, not a silent repeat.
    EXPECT_EQ(BuildOutlinePolygon(contour), kVectorizeError) << "a contour without runs";
  }
}

}  // namespace
}  // namespace contorneum
