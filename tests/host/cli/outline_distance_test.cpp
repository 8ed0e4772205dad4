// The --stats measure: anchors before and after, the edit script between a
// path's old and new anchors, and the Hausdorff distance between outlines,
// on shapes whose answers are known.
#include "cli/outline_distance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace contorneum::host {
namespace {

// Checks the comparison of two documents on small shapes whose answers can be worked out by hand.
// TwoDocuments builds the first document; a test copies it, edits the copy through the same path
// ids and passes both to CompareOutlines, which returns anchor counts and the largest distance.
// Corner puts an anchor and both its handles on one point, so the pieces between such anchors are
// straight. The last test goes below documents and compares PolylineHausdorffDistance with a
// brute-force search on generated points.
PathSegment Corner(float h, float v) {
  return PathSegment{{h, v}, {h, v}, {h, v}, true};
}

// Holds just the starting document; the second is the copy each test makes. paths lists the ids in
// the order of the shapes given.
struct TwoDocuments {
  Document before;
  std::vector<ArtId> paths;

  TwoDocuments(std::initializer_list<std::vector<PathSegment>> shapes, bool closed = false) {
    LayerId layer;
    // The layer comes first because the new paths are placed in its group. EXPECT is used because
    // ASSERT contains a return that a constructor does not allow.
    EXPECT_EQ(before.NewLayer("Layer 1", 0, &layer), kNoError);
    for (const std::vector<PathSegment>& shape : shapes) {
      ArtId art;
      EXPECT_EQ(
          before.Art().NewArt(ArtKind::kPath, PaintOrder::kInsideOnTop, before.FindLayer(layer)->group, &art),
          kNoError);
      EXPECT_EQ(before.Art().EditPath(art)->AssignSegments(shape), kNoError);
      before.Art().EditPath(art)->SetClosed(closed);
      paths.push_back(art);
    }
  }
};

TEST(OutlineDistanceTest, ACollinearMiddleAnchorRemovedChangesNothingOfTheOutline) {
  TwoDocuments documents({{Corner(0, 0), Corner(5, 5), Corner(10, 10)}, {Corner(0, 20), Corner(9, 20)}});
  Document after = documents.before;
  // Takes one segment from index 1, the anchor (5,5), which lies on the line from (0,0) to
  // (10,10). The second path is untouched, so the totals are 5 and 4 but just one path has
  // changed.
  ASSERT_EQ(after.Art().EditPath(documents.paths[0])->DeleteSegments(1, 1), kNoError);
  const OutlineChanges changes = CompareOutlines(documents.before, after);
  EXPECT_EQ(changes.anchorsBefore, 5);
  EXPECT_EQ(changes.anchorsAfter, 4);
  EXPECT_EQ(changes.removed, 1);
  EXPECT_EQ(changes.added, 0);
  EXPECT_EQ(changes.moved, 0);
  EXPECT_EQ(changes.reshaped, 0);
  EXPECT_EQ(changes.changes(), 1);
  EXPECT_EQ(changes.pathsChanged, 1);
  EXPECT_NEAR(changes.largestDistance, 0, 1e-5);
}

TEST(OutlineDistanceTest, EditsAndDistancesOfKnownChanges) {
  // The numbers in each row follow this field order: moved, added, removed, reshaped, then
  // distance.
  struct Case {
    const char* what;
    std::vector<PathSegment> after;
    int64_t moved, added, removed, reshaped;
    double distance;
  };
  // Before: the open polyline (0,0) (10,0) (20,0) (30,0).
  const Case cases[] = {
      {"the same", {Corner(0, 0), Corner(10, 0), Corner(20, 0), Corner(30, 0)}, 0, 0, 0, 0, 0},
      {"one anchor moved up by 3",
       {Corner(0, 0), Corner(10, 3), Corner(20, 0), Corner(30, 0)},
       1,
       0,
       0,
       0,
       3},
      {"an end cut off", {Corner(0, 0), Corner(10, 0), Corner(20, 0)}, 0, 0, 1, 0, 10},
      {"an anchor added on the line",
       {Corner(0, 0), Corner(10, 0), Corner(15, 0), Corner(20, 0), Corner(30, 0)},
       0,
       1,
       0,
       0,
       0},
      {"a corner made smooth",
       {Corner(0, 0), PathSegment{{10, 0}, {10, 0}, {10, 0}, false}, Corner(20, 0), Corner(30, 0)},
       0,
       0,
       0,
       1,
       0},
      {"an anchor moved and the next removed", {Corner(0, 0), Corner(10, 3), Corner(30, 0)}, 1, 0, 1, 0, 3},
      // A curve bulging to v = 4 at its middle: 3/4 of its handles' height.
      {"a straight piece bent",
       {Corner(0, 0), PathSegment{{10, 0}, {10, 0}, {10, 0 + 16.0f / 3}, true},
        PathSegment{{20, 0}, {20, 16.0f / 3}, {20, 0}, true}, Corner(30, 0)},
       0,
       0,
       0,
       2,
       4},
  };
  for (const Case& c : cases) {
    TwoDocuments documents({{Corner(0, 0), Corner(10, 0), Corner(20, 0), Corner(30, 0)}});
    Document after = documents.before;
    ASSERT_EQ(after.Art().EditPath(documents.paths[0])->AssignSegments(c.after), kNoError);
    const OutlineChanges changes = CompareOutlines(documents.before, after);
    EXPECT_EQ(changes.moved, c.moved) << c.what;
    EXPECT_EQ(changes.reshaped, c.reshaped) << c.what;
    EXPECT_EQ(changes.added, c.added) << c.what;
    EXPECT_EQ(changes.removed, c.removed) << c.what;
    // The larger of the two directions counts. With the anchor moved to (10,3), the old point
    // (10,0) is 30 / sqrt(109), about 2.87, from the new outline, but the new anchor is 3 from the
    // old one. With the end cut off, (30,0) is 10 from (20,0), while the shorter outline lies
    // wholly on the longer.
    EXPECT_NEAR(changes.largestDistance, c.distance, 1e-3) << c.what;
  }
}

TEST(OutlineDistanceTest, PathsThatComeAndGoCountTheirAnchorsButNoDistance) {
  TwoDocuments documents({{Corner(0, 0), Corner(1, 0)}, {Corner(50, 50), Corner(60, 50), Corner(60, 60)}});
  Document after = documents.before;
  // Removes the path with three anchors; the path added below brings two.
  ASSERT_EQ(after.Art().Dispose(documents.paths[1]), kNoError);
  ArtId added;
  ASSERT_EQ(after.Art().NewArt(ArtKind::kPath, PaintOrder::kAbove, documents.paths[0], &added), kNoError);
  const PathSegment two[] = {Corner(100, 100), Corner(200, 200)};
  ASSERT_EQ(after.Art().EditPath(added)->AssignSegments(two), kNoError);
  const OutlineChanges changes = CompareOutlines(documents.before, after);
  EXPECT_EQ(changes.pathsRemoved, 1);
  EXPECT_EQ(changes.pathsAdded, 1);
  EXPECT_EQ(changes.removed, 3);
  EXPECT_EQ(changes.added, 2);
  // The new path lies far from everything else, but it has no earlier outline to be measured
  // against, so the distance stays exactly 0.
  EXPECT_EQ(changes.largestDistance, 0);
}

TEST(OutlineDistanceTest, ClosedOutlinesIncludeTheirClosingCurve) {
  // A square against the same square without its last corner: the closing
  // side now cuts the corner, 5 * sqrt(2) from it.
  TwoDocuments documents({{Corner(0, 0), Corner(10, 0), Corner(10, 10), Corner(0, 10)}}, true);
  Document after = documents.before;
  // Index 3 is (0,10), and the closing side then runs from (10,10) to (0,0), 10 / sqrt(2) = 7.07
  // from it. Were closing sides ignored, the nearest point would be (10,10) and the answer 10.
  ASSERT_EQ(after.Art().EditPath(documents.paths[0])->DeleteSegments(3, 1), kNoError);
  const OutlineChanges changes = CompareOutlines(documents.before, after);
  EXPECT_EQ(changes.removed, 1);
  EXPECT_NEAR(changes.largestDistance, 5 * std::sqrt(2.0), 1e-4);
}

// The grid search against the plain minimum over every segment, on polylines
// with short and long segments and points far outside each other's bounds.
TEST(OutlineDistanceTest, GridSearchMatchesTheExhaustiveDistance) {
  // One direction only, and from the points of the first polyline, not from places between them.
  // The second needs at least two points, otherwise the result is infinite.
  const auto exhaustive = [](std::span<const RealPoint> from, std::span<const RealPoint> to) {
    double largest = 0;
    for (const RealPoint& q : from) {
      double best = std::numeric_limits<double>::infinity();
      for (size_t s = 0; s + 1 < to.size(); ++s) {
        const double dx = double{to[s + 1].h} - to[s].h, dy = double{to[s + 1].v} - to[s].v;
        const double length = dx * dx + dy * dy;
        // Projects the point onto the segment and clamps to its ends; a segment of zero length
        // uses its start, avoiding a division by zero. For (0,0) to (10,0) and the point (13,4), t
        // is 1.3, clamped to 1, and the distance is 5.
        const double t =
            length > 0 ? std::clamp(((q.h - to[s].h) * dx + (q.v - to[s].v) * dy) / length, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(q.h - (to[s].h + t * dx), q.v - (to[s].v + t * dy)));
      }
      largest = std::max(largest, best);
    }
    return largest;
  };
  // A fixed start makes the points the same on every run, so a failing trial number can be
  // reproduced.
  uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    // The 24 bits left after the shift fit a float exactly, so the result is at least 0 and below
    // 1.
    return static_cast<float>(state >> 8) / static_cast<float>(1 << 24);
  };
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<RealPoint> a, b;
    const int countA = 2 + trial * 7, countB = 3 + trial * 5;
    // In every third trial, starting with the first, all points have v = 0, which gives a polyline
    // whose bounds have no height.
    for (int i = 0; i < countA; ++i) a.push_back(RealPoint{next() * 100, next() * (trial % 3 == 0 ? 0 : 40)});
    for (int i = 0; i < countB; ++i) b.push_back(RealPoint{next() * 300 - 100, next() * 80 - 20});
    const double expected = std::max(exhaustive(a, b), exhaustive(b, a));
    EXPECT_NEAR(PolylineHausdorffDistance(a, b), expected, 1e-9) << "trial " << trial;
  }
}

}  // namespace
}  // namespace contorneum::host
