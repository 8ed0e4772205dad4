// The path operations the correction tools call: range deletion and insertion
// of anchors, transforms of art, the rotation matrix, the Bezier arithmetic
// and the host's hit test of a path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "suite_test_fixture.h"
#include "suites/art_handle.h"

namespace contorneum::host {
namespace {

// A straight anchor: both handles on it.
::PathSegment Anchor(float h, float v) {
  // The order is anchor, in handle, out handle, corner flag; the tests that write segments out in
  // full rely on it.
  return ::PathSegment{{h, v}, {h, v}, {h, v}, true};
}

double Distance(const RealPoint& a, const RealPoint& b) {
  // The coordinates are widened to double before subtracting, so the measurement adds no float
  // rounding of its own to tolerances as small as 1e-5.
  return std::hypot(double{a.h} - b.h, double{a.v} - b.v);
}

// Base for the path tests and, through HitTestTest, for the hit tests. It makes a layer so that
// new paths have a place to go, and its helpers write and read paths through the suites only.
class PathEditTest : public SuiteTest {
 protected:
  PathEditTest() {
    EXPECT_EQ(host_.document().NewLayer("Layer 1", 0, &layer_), kNoError);
    root_ = host_.document().FindLayer(layer_)->group;
  }

  ArtHandle NewPath(const std::vector<::PathSegment>& segments, bool closed = false,
                    ArtHandle container = nullptr) {
    ArtHandle path = nullptr;
    // Without a container the path is placed by kPlaceAbove with a null reference; with one it
    // goes inside, on top.
    EXPECT_EQ(art_.NewArt(kArtTypePath, container ? kPlaceInsideOnTop : kPlaceAbove, container, &path),
              kNoError);
    // The count is set first so that the range written next exists. An empty list skips the write,
    // since its data pointer may be null.
    EXPECT_EQ(paths_.SetPathSegmentCount(path, static_cast<int32_t>(segments.size())), kNoError);
    if (!segments.empty()) {
      EXPECT_EQ(paths_.SetPathSegments(path, 0, static_cast<int16_t>(segments.size()), segments.data()),
                kNoError);
    }
    EXPECT_EQ(paths_.SetPathClosed(path, closed), kNoError);
    return path;
  }

  std::vector<::PathSegment> Segments(ArtHandle path) {
    // Reads the whole path afresh on each call, so the tests compare what the host stores and not
    // what they passed in.
    int16_t count = 0;
    EXPECT_EQ(paths_.GetPathSegmentCount(path, &count), kNoError);
    std::vector<::PathSegment> segments(static_cast<size_t>(count));
    EXPECT_EQ(paths_.GetPathSegments(path, 0, count, segments.data()), kNoError);
    return segments;
  }

  std::vector<float> AnchorHs(ArtHandle path) {
    std::vector<float> hs;
    // The tests give each anchor its own horizontal position, which then serves as a label showing
    // which anchors survived and in what order.
    for (const ::PathSegment& segment : Segments(path)) hs.push_back(segment.p.h);
    return hs;
  }

  std::vector<::SegmentSelectState> States(ArtHandle path) {
    std::vector<::SegmentSelectState> states;
    // The state is read one segment at a time and starts at -1, so a call that wrote nothing would
    // show up in the comparison.
    for (int16_t i = 0; i < static_cast<int16_t>(Segments(path).size()); ++i) {
      ::SegmentSelectState state = -1;
      EXPECT_EQ(paths_.GetPathSegmentSelected(path, i, &state), kNoError);
      states.push_back(state);
    }
    return states;
  }

  const ArtSuite& art_ = Acquire<ArtSuite>(kArtSuiteName, kArtSuiteVersion);
  const PathSuite& paths_ = Acquire<PathSuite>(kPathSuiteName, kPathSuiteVersion);
  const PathStyleSuite& styles_ = Acquire<PathStyleSuite>(kPathStyleSuiteName, kPathStyleSuiteVersion);
  const TransformArtSuite& transform_ =
      Acquire<TransformArtSuite>(kTransformArtSuiteName, kTransformArtSuiteVersion);
  const RealMathSuite& math_ = Acquire<RealMathSuite>(kRealMathSuiteName, kRealMathSuiteVersion);
  const RealBezierSuite& beziers_ = Acquire<RealBezierSuite>(kRealBezierSuiteName, kRealBezierSuiteVersion);
  const HitTestSuite& hits_ = Acquire<HitTestSuite>(kHitTestSuiteName, kHitTestSuiteVersion);
  LayerId layer_;
  ArtId root_;
};

TEST_F(PathEditTest, DeletedAndInsertedRangesMoveTheSelectionWithTheAnchors) {
  ArtHandle path = NewPath({Anchor(0, 0), Anchor(1, 0), Anchor(2, 0), Anchor(3, 0), Anchor(4, 0)});
  // Two different states at 1 and 3 make it visible whether a state travels with its anchor or
  // stays at its index.
  ASSERT_EQ(paths_.SetPathSegmentSelected(path, 1, kSegmentSelectAnchor), kNoError);
  ASSERT_EQ(paths_.SetPathSegmentSelected(path, 3, kSegmentSelectOutHandle), kNoError);

  // The arguments are the first index and the count. Removing anchor 2 moves the out-handle state
  // from index 3 to index 2, along with the anchor at h = 3.
  ASSERT_EQ(paths_.DeletePathSegments(path, 2, 1), kNoError);
  EXPECT_EQ(AnchorHs(path), (std::vector<float>{0, 1, 3, 4}));
  EXPECT_EQ(States(path),
            (std::vector<::SegmentSelectState>{0, kSegmentSelectAnchor, kSegmentSelectOutHandle, 0}));

  const ::PathSegment inserted[] = {Anchor(10, 0), Anchor(11, 0)};
  // The new anchors take indexes 1 and 2 and arrive unselected; the two existing states move up by
  // two.
  ASSERT_EQ(paths_.InsertPathSegments(path, 1, 2, inserted), kNoError);
  EXPECT_EQ(AnchorHs(path), (std::vector<float>{0, 10, 11, 1, 3, 4}));
  EXPECT_EQ(States(path),
            (std::vector<::SegmentSelectState>{0, 0, 0, kSegmentSelectAnchor, kSegmentSelectOutHandle, 0}));

  // first = count appends; deleting from 0 takes the head.
  ASSERT_EQ(paths_.InsertPathSegments(path, 6, 1, inserted), kNoError);
  ASSERT_EQ(paths_.DeletePathSegments(path, 0, 3), kNoError);
  EXPECT_EQ(AnchorHs(path), (std::vector<float>{1, 3, 4, 10}));
  EXPECT_EQ(States(path),
            (std::vector<::SegmentSelectState>{kSegmentSelectAnchor, kSegmentSelectOutHandle, 0, 0}));
}

TEST_F(PathEditTest, RefusedRangesChangeNothing) {
  ArtHandle path = NewPath({Anchor(0, 0), Anchor(1, 0), Anchor(2, 0), Anchor(3, 0), Anchor(4, 0)});
  // Eight segments of zeros are enough for the largest insertion below; their contents do not
  // matter here.
  const ::PathSegment one[8] = {};
  struct Case {
    bool insert;
    int16_t first, count;
    const ::PathSegment* segments;
    ErrorCode expected;
  };
  // With five anchors a deletion must keep first + count within 5, so 4 and 2 are refused. An
  // empty range may start at 5 but not at 6, and a null array is refused when there is something
  // to insert.
  const Case cases[] = {
      {false, -1, 1, nullptr, kBadParameterError},
      {false, 0, -1, nullptr, kBadParameterError},
      {false, 4, 2, nullptr, kBadParameterError},
      {false, 6, 0, nullptr, kBadParameterError},
      {false, 5, 0, nullptr, kNoError},
      {false, 0, 0, nullptr, kNoError},
      {true, -1, 1, one, kBadParameterError},
      {true, 6, 1, one, kBadParameterError},
      {true, 0, -1, one, kBadParameterError},
      {true, 0, 1, nullptr, kBadParameterError},
      {true, 5, 0, one, kNoError},
  };
  // The change count is compared as well as the anchors, because an edit that wrote the same
  // values back would leave the anchors looking untouched.
  const uint64_t before = host_.document().ChangeCount();
  for (const Case& c : cases) {
    const ErrorCode result = c.insert ? paths_.InsertPathSegments(path, c.first, c.count, c.segments)
                                      : paths_.DeletePathSegments(path, c.first, c.count);
    EXPECT_EQ(result, c.expected) << (c.insert ? "insert " : "delete ") << c.first << ", " << c.count;
  }
  EXPECT_EQ(AnchorHs(path), (std::vector<float>{0, 1, 2, 3, 4}));
  EXPECT_EQ(host_.document().ChangeCount(), before) << "a refusal or an empty range edits nothing";

  ArtHandle group = nullptr;
  ASSERT_EQ(art_.NewArt(kArtTypeGroup, kPlaceAbove, nullptr, &group), kNoError);
  // Even an empty range, which succeeds on a path, is refused when the art is a group.
  EXPECT_EQ(paths_.DeletePathSegments(group, 0, 0), kBadParameterError) << "not a path";
  EXPECT_EQ(paths_.InsertPathSegments(nullptr, 0, 1, one), kBadParameterError);

  // The anchor cap: the path stays as it was.
  ASSERT_EQ(paths_.SetPathSegmentCount(path, kMaxPathSegmentCount - 7), kNoError);
  EXPECT_EQ(paths_.InsertPathSegments(path, 0, 8, one), kTooManySegmentsError);
  int16_t count = 0;
  ASSERT_EQ(paths_.GetPathSegmentCount(path, &count), kNoError);
  EXPECT_EQ(count, kMaxPathSegmentCount - 7);
  EXPECT_EQ(paths_.InsertPathSegments(path, 0, 7, one), kNoError);
  EXPECT_EQ(paths_.InsertPathSegments(path, 0, 1, one), kTooManySegmentsError);
}

TEST_F(PathEditTest, RangeEditsAreUndoneWithTheirTransaction) {
  ArtHandle path = NewPath({Anchor(0, 0), Anchor(1, 0), Anchor(2, 0)});
  ASSERT_EQ(paths_.SetPathSegmentSelected(path, 2, kSegmentSelectAnchor), kNoError);
  UndoHistory& history = host_.undoHistory();
  // Both edits share one transaction, so a single undo must bring back the deleted anchor and take
  // out the inserted one.
  ASSERT_EQ(history.BeginTransaction(), kNoError);
  ASSERT_EQ(paths_.DeletePathSegments(path, 0, 1), kNoError);
  const ::PathSegment added[] = {Anchor(7, 0)};
  ASSERT_EQ(paths_.InsertPathSegments(path, 0, 1, added), kNoError);
  ASSERT_EQ(history.EndTransaction(TransactionEnd::kCommit), kNoError);
  EXPECT_EQ(AnchorHs(path), (std::vector<float>{7, 1, 2}));

  ASSERT_EQ(history.Undo(), kNoError);
  EXPECT_EQ(AnchorHs(path), (std::vector<float>{0, 1, 2}));
  // Deleting anchor 0 had moved this state to index 1 and the insertion moved it back to 2; undo
  // has to restore the states together with the anchors.
  EXPECT_EQ(States(path), (std::vector<::SegmentSelectState>{0, 0, kSegmentSelectAnchor}));
  ASSERT_EQ(history.Redo(), kNoError);
  EXPECT_EQ(AnchorHs(path), (std::vector<float>{7, 1, 2}));
}

TEST_F(PathEditTest, RotationIsCounterClockwiseInDocumentSpace) {
  const double pi = std::numbers::pi;
  const double angles[] = {0, pi / 2, pi, -pi / 6, 3 * pi / 4};
  for (const double angle : angles) {
    // The nines would show in the results if any element, the offsets included, were left
    // unwritten.
    RealMatrix m{9, 9, 9, 9, 9, 9};
    math_.SetMatrixRotate(&m, angle);
    RealPoint unit{1, 0};
    // The point is transformed in place. (1, 0) must land on (cos, sin), so a quarter turn takes
    // it to (0, 1).
    math_.TransformPoint(&m, &unit, &unit);
    EXPECT_NEAR(unit.h, std::cos(angle), 1e-6) << angle;
    EXPECT_NEAR(unit.v, std::sin(angle), 1e-6) << angle;
    // The second axis fixes the sense of the turn: after a quarter turn (0, 1) becomes (-1, 0).
    RealPoint up{0, 1};
    math_.TransformPoint(&m, &up, &up);
    EXPECT_NEAR(up.h, -std::sin(angle), 1e-6) << angle;
    EXPECT_NEAR(up.v, std::cos(angle), 1e-6) << angle;
  }
  RealMatrix kept{1, 2, 3, 4, 5, 6};
  math_.SetMatrixRotate(&kept, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(kept.c, 3) << "no rotation by a NaN";
  // There is no result to compare; the call only has to return when it is given no matrix.
  math_.SetMatrixRotate(nullptr, 1);
}

TEST_F(PathEditTest, TransformMovesAPathsAnchorsHandlesAndStrokeOnce) {
  // Both anchors have handles away from them, and their corner flags differ, so a handle left
  // behind or a changed flag would be noticed.
  const ::PathSegment curve[] = {{{1, 0}, {1, -1}, {1, 1}, false}, {{3, 0}, {3, 2}, {3, -2}, true}};
  ArtHandle group = nullptr;
  ASSERT_EQ(art_.NewArt(kArtTypeGroup, kPlaceAbove, nullptr, &group), kNoError);
  ArtHandle path = NewPath({curve[0], curve[1]}, false, group);
  ::PathStyle style{};
  // The style is read first and then altered, so the fields the test does not care about keep
  // their values.
  ASSERT_EQ(styles_.GetPathStyle(path, &style), kNoError);
  style.strokePaint = true;
  style.strokeWidth = 1.5f;
  ASSERT_EQ(styles_.SetPathStyle(path, &style), kNoError);

  // A quarter turn, then a move by (10, 20): (h, v) -> (10 - v, 20 + h).
  RealMatrix m{};
  math_.SetMatrixRotate(&m, std::numbers::pi / 2);
  // The offsets are set after the rotation because SetMatrixRotate writes the whole matrix.
  m.tx = 10;
  m.ty = 20;
  // The group first, as a walk reaches it: it must not move the path.
  ASSERT_EQ(transform_.TransformArt(group, &m, 2), kNoError);
  ASSERT_EQ(transform_.TransformArt(path, &m, 2), kNoError);

  const std::vector<::PathSegment> moved = Segments(path);
  ASSERT_EQ(moved.size(), 2u);
  // Worked out apart from the matrix code: the first out handle (1, 1) must arrive at (10 - 1, 20
  // + 1) = (9, 21).
  const auto expect = [](const RealPoint& p) { return RealPoint{10 - p.v, 20 + p.h}; };
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_LT(Distance(moved[i].p, expect(curve[i].p)), 1e-5) << i;
    EXPECT_LT(Distance(moved[i].in, expect(curve[i].in)), 1e-5) << i;
    EXPECT_LT(Distance(moved[i].out, expect(curve[i].out)), 1e-5) << i;
    EXPECT_EQ(moved[i].corner, curve[i].corner);
  }
  ASSERT_EQ(styles_.GetPathStyle(path, &style), kNoError);
  // 1.5 * 2 = 3 is one scaling. Had the call on the group reached its member as well, the width
  // would be 6.
  EXPECT_FLOAT_EQ(style.strokeWidth, 3.0f);
}

TEST_F(PathEditTest, TransformPlacesRastersAndPlacedArtAfterTheirMatrix) {
  RasterArt raster;
  ASSERT_EQ(raster.Allocate({RasterColorSpace::kGrey, 8, false}, PixelRect{0, 0, 4, 2}), kNoError);
  // The raster is already turned and moved, so the test can tell whether the new matrix is applied
  // after the old one or before it.
  raster.SetMatrix(ArtMatrix{0, 1, -1, 0, 3, 4});
  PlacedArt placed;
  placed.contentBounds = RealRect{0, 10, 10, 0};
  placed.matrix = ArtMatrix{2, 0, 0, 2, 1, 1};
  ArtTree& tree = host_.document().Art();
  ArtId rasterId;
  ArtId placedId;
  // The art gets a copy, so the local raster and placed still hold the old matrices for the
  // comparison.
  ASSERT_EQ(tree.NewArt(ArtBody(raster), PaintOrder::kInsideOnTop, root_, &rasterId), kNoError);
  ASSERT_EQ(tree.NewArt(ArtBody(placed), PaintOrder::kInsideOnTop, root_, &placedId), kNoError);

  const RealMatrix m{1, 0, 0.5f, 1, -2, 7};  // a shear and a move
  // The same numbers in the tree's own matrix type, used to compute the expected points.
  const ArtMatrix outer{1, 0, 0.5f, 1, -2, 7};
  ASSERT_EQ(transform_.TransformArt(ToArtHandle(rasterId), &m, 1), kNoError);
  ASSERT_EQ(transform_.TransformArt(ToArtHandle(placedId), &m, 1), kNoError);
  // Each point goes where the old placement put it, then through m.
  const RealPoint samples[] = {{0, 0}, {4, -2}, {1.5f, 3}};
  for (const RealPoint& p : samples) {
    EXPECT_LT(Distance(tree.Raster(rasterId)->Matrix().Apply(p), outer.Apply(raster.Matrix().Apply(p))),
              1e-5);
    EXPECT_LT(Distance(tree.Placed(placedId)->matrix.Apply(p), outer.Apply(placed.matrix.Apply(p))), 1e-5);
  }
}

TEST_F(PathEditTest, TransformRefusesWhatIsNotFiniteAndChangesNothing) {
  // The first anchor is a finite float, but scaling it by 1e10 gives 1e40, beyond the largest
  // float of about 3.4e38. The second anchor would still fit, so a refusal has to come before
  // either is changed.
  ArtHandle path = NewPath({Anchor(1e30f, 0), Anchor(2, 0)});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    RealMatrix matrix;
    float lineScale;
  };
  // The matrix and the line scale must both be finite and the scale must not be negative. The last
  // case has valid arguments and fails only on the result.
  const Case cases[] = {
      {{nan, 0, 0, 1, 0, 0}, 1}, {{1, 0, 0, 1, inf, 0}, 1},
      {{1, 0, 0, 1, 0, 0}, nan}, {{1, 0, 0, 1, 0, 0}, inf},
      {{1, 0, 0, 1, 0, 0}, -1},  {{1e10f, 0, 0, 1, 0, 0}, 1},  // the first anchor would overflow
  };
  const uint64_t before = host_.document().ChangeCount();
  for (const Case& c : cases)
    EXPECT_EQ(transform_.TransformArt(path, &c.matrix, c.lineScale), kBadParameterError);
  EXPECT_EQ(host_.document().ChangeCount(), before);
  EXPECT_EQ(AnchorHs(path), (std::vector<float>{1e30f, 2}));

  // A harmless matrix, so the second call can only be refused for its null art.
  const RealMatrix identity{1, 0, 0, 1, 0, 0};
  EXPECT_EQ(transform_.TransformArt(path, nullptr, 1), kBadParameterError);
  EXPECT_EQ(transform_.TransformArt(nullptr, &identity, 1), kBadParameterError);
}

// The point of a straight line and of an arc, as the curve's own formula gives them.
TEST_F(PathEditTest, BezierPointsAndHalvesLieOnTheCurve) {
  const RealBezier curve{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  RealPoint p{};
  // The weights at the middle are 1, 3, 3 and 1 eighths: h = (30 + 10) / 8 = 5 and v = (30 + 30) /
  // 8 = 7.5.
  beziers_.BezierPointAt(&curve, 0.5, &p);
  EXPECT_FLOAT_EQ(p.h, 5);
  EXPECT_FLOAT_EQ(p.v, 7.5f);
  beziers_.BezierPointAt(&curve, 1, &p);
  EXPECT_EQ(p.h, 10);
  EXPECT_EQ(p.v, 0);
  beziers_.BezierPointAt(&curve, 7, &p);
  EXPECT_EQ(p.h, 10) << "beyond the end is the end";
  beziers_.BezierPointAt(&curve, std::numeric_limits<double>::quiet_NaN(), &p);
  EXPECT_EQ(p.h, 0) << "a NaN is the start, never a NaN point";

  for (const double t : {0.25, 0.5, 0.8}) {
    RealBezier first{};
    RealBezier second{};
    // The first part covers the parameters 0 to t and the second t to 1. The three comparisons
    // below want the outer ends kept and one shared point in the middle, so no gap can open.
    beziers_.BezierDivide(&curve, t, &first, &second);
    EXPECT_TRUE(SamePoint(first.p0, curve.p0));
    EXPECT_TRUE(SamePoint(second.p3, curve.p3));
    EXPECT_TRUE(SamePoint(first.p3, second.p0));
    for (const double s : {0.0, 0.3, 1.0}) {
      RealPoint onWhole{};
      RealPoint onFirst{};
      RealPoint onSecond{};
      // Parameter s on the first part is s * t on the whole curve; with t = 0.8 and s = 0.3 that
      // is 0.24.
      beziers_.BezierPointAt(&curve, s * t, &onWhole);
      beziers_.BezierPointAt(&first, s, &onFirst);
      EXPECT_LT(Distance(onWhole, onFirst), 1e-5) << t << " " << s;
      // On the second part s stands for t + s * (1 - t), so the same pair gives 0.8 + 0.06 = 0.86.
      beziers_.BezierPointAt(&curve, t + s * (1 - t), &onWhole);
      beziers_.BezierPointAt(&second, s, &onSecond);
      EXPECT_LT(Distance(onWhole, onSecond), 1e-5) << t << " " << s;
    }
  }
  RealBezier same = curve;
  RealBezier second{};
  // The source is also the first output, so the division must read all it needs before it writes.
  beziers_.BezierDivide(&same, 0.5, &same, &second);
  EXPECT_EQ(same.p3.v, 7.5f) << "the curve itself may receive a half";
}

TEST_F(PathEditTest, BezierTouchesARectangleWithinTolerance) {
  const RealBezier arch{{0, 0}, {0, 10}, {10, 10}, {10, 0}};    // its top is (5, 7.5)
  const RealBezier diagonal{{12, 0}, {8, 4}, {4, 8}, {0, 12}};  // the line h + v = 12
  struct Case {
    const char* what;
    const RealBezier* curve;
    RealRect rect;
    double tolerance;
    bool expected;
  };
  // Rectangles are given as left, top, right, bottom. The curve's top is at 7.5, so a rectangle
  // starting at 8 is 0.5 away: missed with tolerance 0, touched with 0.6. The diagonal passes the
  // corner (5, 5) at 2 / sqrt(2) = 1.41. Merely widening the rectangle by 1.2 would reach (6.2,
  // 6.2), beyond the line, so the last case needs the true distance.
  const Case cases[] = {
      {"through the middle, every control point outside", &arch, {4, 8, 6, 7}, 0, true},
      {"just above the top", &arch, {4, 9, 6, 8}, 0, false},
      {"above the top, within tolerance", &arch, {4, 9, 6, 8}, 0.6, true},
      {"inside the control polygon, under the arch", &arch, {4, 4, 6, 3}, 0, false},
      {"corners given the other way round", &arch, {6, 7, 4, 8}, 0, true},
      {"an end point on the border", &arch, {-2, 0, 0, -2}, 0, true},
      {"past the corner, nearer than tolerance", &diagonal, {0, 5, 5, 0}, 1.5, true},
      {"past the corner, farther than tolerance", &diagonal, {0, 5, 5, 0}, 1.2, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(beziers_.BezierIntersectsRect(c.curve, &c.rect, c.tolerance), c.expected) << c.what;
  // A missing rectangle gives the answer false, as the function has no error code to return.
  EXPECT_FALSE(beziers_.BezierIntersectsRect(&arch, nullptr, 1));
}

// Anchors at (10 i, 0); each anchor's handles hang 5 below it, 3 to either
// side, farther than the tolerance of 1 from every curve.
class HitTestTest : public PathEditTest {
 protected:
  ArtHandle Hanging(int count, bool closed) {
    std::vector<::PathSegment> segments;
    for (int i = 0; i < count; ++i) {
      const float h = 10.0f * static_cast<float>(i);
      // The curve between two such anchors goes down to 0.75 * -5 = -3.75, so the handles at -5
      // stay at least 1.25 from it and a hit near one of them cannot be taken for the curve.
      segments.push_back(::PathSegment{{h, 0}, {h - 3, -5}, {h + 3, -5}, false});
    }
    return NewPath(segments, closed);
  }

  PathHitResult Hit(ArtHandle path, RealPoint point, float tolerance = 1) {
    PathHitResult result{};
    // A miss is reported in the result and not as an error, so this expectation holds for hits and
    // misses alike.
    EXPECT_EQ(hits_.HitTestPath(path, &point, tolerance, &result), kNoError);
    return result;
  }
};

TEST_F(HitTestTest, HandlesShowForSelectedAnchorsAndSelectedCurves) {
  struct Case {
    bool closed;
    // The anchor to select, or -1 for none. The fields anchor and outHandle below name the handle
    // that is then probed.
    int16_t selected;
    ::SegmentSelectState state;
    int16_t anchor;
    bool outHandle;
    bool expected;
  };
  // A selected anchor shows its own two handles and the facing ones: the out handle before it and
  // the in handle after it. A selected out handle stands for the curve leaving the anchor, so 1
  // shows the out handle of 1 and the in handle of 2; a selected in handle stands for the arriving
  // curve.
  const Case cases[] = {
      {false, -1, 0, 1, true, false},  // nothing selected: no handle shows
      {false, 1, kSegmentSelectAnchor, 1, false, true},
      {false, 1, kSegmentSelectAnchor, 1, true, true},
      {false, 1, kSegmentSelectAnchor, 0, true, true},   // the curve arriving at 1
      {false, 1, kSegmentSelectAnchor, 2, false, true},  // the curve leaving 1
      {false, 1, kSegmentSelectAnchor, 0, false, false},
      {false, 1, kSegmentSelectAnchor, 2, true, false},
      {false, 1, kSegmentSelectOutHandle, 1, true, true},
      {false, 1, kSegmentSelectOutHandle, 2, false, true},
      {false, 1, kSegmentSelectOutHandle, 1, false, false},
      {false, 1, kSegmentSelectInHandle, 0, true, true},
      {false, 1, kSegmentSelectInHandle, 2, false, false},
      {false, 3, kSegmentSelectAnchor, 0, false, false},  // open: no curve from 3 to 0
      {true, 3, kSegmentSelectAnchor, 0, false, true},    // closed: the closing curve
      {true, 0, kSegmentSelectInHandle, 3, true, true},
  };
  for (const Case& c : cases) {
    ArtHandle path = Hanging(4, c.closed);
    if (c.selected >= 0) {
      ASSERT_EQ(paths_.SetPathSegmentSelected(path, c.selected, c.state), kNoError);
    }
    const ::PathSegment segment = Segments(path)[static_cast<size_t>(c.anchor)];
    const RealPoint handle = c.outHandle ? segment.out : segment.in;
    // The probe is half a unit beside the handle, within the default tolerance of 1, so the
    // reported point has to be the handle itself and not the point asked for.
    const PathHitResult hit = Hit(path, RealPoint{handle.h + 0.5f, handle.v});
    const std::string label = std::string(c.closed ? "closed" : "open") + " selected " +
                              std::to_string(c.selected) + " state " + std::to_string(c.state) + " handle " +
                              (c.outHandle ? "out " : "in ") + std::to_string(c.anchor);
    EXPECT_EQ(hit.hit, c.expected) << label;
    // The details are compared only after a hit, since a miss is already reported above and leaves
    // nothing to compare.
    if (c.expected && hit.hit) {
      EXPECT_EQ(hit.part, c.outHandle ? kPathHitOutHandle : kPathHitInHandle) << label;
      EXPECT_EQ(hit.segment, c.anchor) << label;
      EXPECT_TRUE(SamePoint(hit.point, handle)) << label;
    }
    // Each case builds its own path, so no selection carries over from the case before.
    ASSERT_EQ(art_.DisposeArt(path), kNoError);
  }
}

TEST_F(HitTestTest, AnchorsComeFirstThenHandlesThenCurvesEndingAtTheirAnchor) {
  ArtHandle path = Hanging(4, true);
  ASSERT_EQ(paths_.SetPathSegmentSelected(path, 1, kSegmentSelectAnchor), kNoError);

  // Near anchor 1, its curves and the in handle all lie within 6: the anchor wins.
  PathHitResult hit = Hit(path, RealPoint{10.5f, -1}, 6);
  EXPECT_EQ(hit.part, kPathHitAnchor);
  EXPECT_EQ(hit.segment, 1);
  // Two anchors in reach: the nearer.
  hit = Hit(path, RealPoint{16, 0}, 7);
  EXPECT_EQ(hit.part, kPathHitAnchor);
  EXPECT_EQ(hit.segment, 2);
  // A handle beats the curve even when the curve is nearer.
  hit = Hit(path, RealPoint{13, -4}, 2);
  EXPECT_EQ(hit.part, kPathHitOutHandle);
  EXPECT_EQ(hit.segment, 1);

  // Curve 1 -> 2 is hit as the curve ending at anchor 2; the closing curve
  // 3 -> 0 as the curve ending at anchor 0.
  RealBezier middle{{10, 0}, {13, -5}, {17, -5}, {20, 0}};
  RealPoint top{};
  beziers_.BezierPointAt(&middle, 0.5, &top);
  // The middle of the curve is (15, -3.75), so the probe is at (15, -4.25). The handles that show
  // are more than 2 away, outside the default tolerance.
  hit = Hit(path, RealPoint{top.h, top.v - 0.5f});
  EXPECT_TRUE(hit.hit);
  EXPECT_EQ(hit.part, kPathHitCurve);
  EXPECT_EQ(hit.segment, 2);
  // The reported point is the nearest one on the curve, not the probe.
  EXPECT_LT(Distance(hit.point, top), 1e-4);

  ArtHandle triangle = Hanging(3, true);
  // Built from the last anchor's out handle and the first anchor's in handle, as the closing curve
  // is. Its middle is (10, -3.75), away from the two short curves that meet at (10, 0).
  const RealBezier closing{{20, 0}, {23, -5}, {-3, -5}, {0, 0}};
  RealPoint onClosing{};
  beziers_.BezierPointAt(&closing, 0.5, &onClosing);
  hit = Hit(triangle, RealPoint{onClosing.h, onClosing.v - 0.3f});
  EXPECT_EQ(hit.part, kPathHitCurve);
  EXPECT_EQ(hit.segment, 0);

  EXPECT_FALSE(Hit(path, RealPoint{15, 5}).hit) << "a miss is no error";
}

TEST_F(HitTestTest, TheNearestPointOfACurveIsFoundAroundAnArc) {
  // A quarter circle of radius 10 about the origin: every point is nearly as
  // near as the nearest, which a coarse search gets wrong.
  const float k = 5.5228475f;
  // The outer handles sit on their anchors because the path is open; the two inner ones, each k
  // long, shape the arc.
  ArtHandle path = NewPath({{{10, 0}, {10, 0}, {10, k}, false}, {{0, 10}, {k, 10}, {0, 10}, false}});
  const RealBezier arc{{10, 0}, {10, k}, {k, 10}, {0, 10}};
  // Each tolerance reaches the curve but neither anchor.
  struct Case {
    RealPoint target;
    float tolerance;
  };
  // For (3, 4), at 5 from the centre, the arc is about 5 away and the nearer anchor about 6.7, so
  // a tolerance of 6 reaches only the curve. For (1, 1) the margin is narrower: about 8.6 against
  // 9.06, with 9 in between.
  const Case cases[] = {{{1, 1}, 9}, {{3, 4}, 6}, {{8, 8}, 6}, {{11, 2}, 2}};
  for (const auto& [target, tolerance] : cases) {
    // The reference comes from brute force: 20001 points along the curve, less than 0.001 apart,
    // of which the smallest distance is kept.
    double nearest = 1e9;
    for (int i = 0; i <= 20000; ++i) {
      RealPoint p{};
      beziers_.BezierPointAt(&arc, i / 20000.0, &p);
      nearest = std::min(nearest, Distance(p, target));
    }
    const PathHitResult hit = Hit(path, target, tolerance);
    ASSERT_TRUE(hit.hit);
    ASSERT_EQ(hit.part, kPathHitCurve) << target.h << ", " << target.v;
    // Distances are compared and not points, because close to the centre widely separated points
    // of the arc are almost equally near.
    EXPECT_NEAR(Distance(hit.point, target), nearest, 1e-4) << target.h << ", " << target.v;
  }
}

TEST_F(HitTestTest, RefusesWhatIsNoPathOrNoPoint) {
  ArtHandle path = Hanging(2, false);
  ArtHandle group = nullptr;
  ASSERT_EQ(art_.NewArt(kArtTypeGroup, kPlaceAbove, nullptr, &group), kNoError);
  PathHitResult result{};
  const RealPoint point{0, 0};
  // One coordinate that is not a number is enough to refuse the point.
  const RealPoint nowhere{std::numeric_limits<float>::quiet_NaN(), 0};
  EXPECT_EQ(hits_.HitTestPath(group, &point, 1, &result), kBadParameterError);
  // A tolerance below zero is refused and not treated as zero.
  EXPECT_EQ(hits_.HitTestPath(path, &point, -1, &result), kBadParameterError);
  EXPECT_EQ(hits_.HitTestPath(path, &nowhere, 1, &result), kBadParameterError);
  EXPECT_EQ(hits_.HitTestPath(path, nullptr, 1, &result), kBadParameterError);
  EXPECT_EQ(hits_.HitTestPath(path, &point, 1, nullptr), kBadParameterError);
  ArtHandle empty = NewPath({});
  // Preset to true so that the check proves the call wrote a miss. A path without anchors is valid
  // and simply has nothing to hit.
  result.hit = true;
  ASSERT_EQ(hits_.HitTestPath(empty, &point, 1, &result), kNoError);
  EXPECT_FALSE(result.hit);
}

}  // namespace
}  // namespace contorneum::host
