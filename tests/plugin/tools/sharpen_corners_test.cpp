// Sharpen Corners called directly on documents built in the test: which runs
// the searches find and select, what Sharpen makes of selected runs (exact
// intersections, the midpoint when the lines meet too flat, runs across
// anchor 0 of a closed path, open paths), the reads of tolerance and angle,
// and properties over random polygons and smooth paths.
#include "tools/sharpen_corners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "selection_fixture.h"
#include "tools/corner_run.h"
#include "tools/selection_bits.h"
#include "tools/selection_state.h"

namespace contorneum {
namespace {

using Points = std::vector<RealPoint>;
using Bits = std::vector<int>;

// Both handles of each anchor lie on the anchor itself, so the path is made of straight lines, and
// the direction at an anchor can only come from its neighbours.
std::vector<TestAnchor> Polygon(const Points& points) {
  std::vector<TestAnchor> anchors;
  for (RealPoint p : points) anchors.push_back(Straight(p.h, p.v));
  return anchors;
}

// A square of side 100 whose corners are cut by chamfers of about 4.2
// points (3 points along each side), anchor 0 at (3, 0).
const Points kChamferedSquare = {{3, 0}, {97, 0}, {100, 3}, {100, 97}, {97, 100}, {3, 100}, {0, 97}, {0, 3}};

// Calls the searches, Sharpen and the settings read directly on paths built in the test. The
// searches leave their result as the selection, and Sharpen takes its work from the selection, so
// most tests are a chain: set the settings, add a path, select by search or by hand, sharpen, then
// compare anchors and selection.
class SharpenCornersTest : public SelectionDocumentTest {
 protected:
  void SetUp() override {
    // The base goes first: it starts the plug-in, and gGlobals, which UseSettings writes through,
    // is checked there.
    SelectionDocumentTest::SetUp();
    // These values hold for the plug-in started here. NextCase stops and restarts it without
    // writing them again, so a test that depends on them calls UseSettings after NextCase.
    UseSettings(1.5, 20);
  }

  void TearDown() override {
    // Counted before the base teardown, while the host whose memory is asked is still up. A failed
    // EXPECT does not return, so the base teardown runs in either case.
    EXPECT_EQ(host().memory().LiveBlockCount(kCornerBlockName), 0u) << "every corner block was freed";
    SelectionDocumentTest::TearDown();
  }

  static void UseSettings(double tolerance, double minAngle) {
    gGlobals->SharpenTolerance = tolerance;
    gGlobals->SharpenMinAngle = minAngle;
  }

  // Paths share the first layer's group, and each new one goes below those before it. The order of
  // the calls is therefore the order in which a search reaches the paths.
  ArtHandle AddPolygon(const Points& points, bool closed) {
    return AddPath(FirstLayerGroup(), Polygon(points), closed);
  }

  // The selection a user made: the bits written as the host's anchor states.
  void Select(ArtHandle path, Bits bits) {
    // WriteSelectionBits gets a bare pointer without a length, so bits must hold one entry for
    // each anchor of the path. In an entry, 4 is the side leaving the anchor, 2 the side arriving
    // at it, and 7 the whole anchor; a run thus reads 4, then 7 for each inner anchor, then 2.
    std::vector<uint8_t> bytes(bits.begin(), bits.end());
    ASSERT_EQ(WriteSelectionBits(path, bytes.data()), kNoError);
    // The art's own selected attribute is separate from the states of its anchors and is set as
    // well; Selected() reads only this attribute.
    SetAttributes(path, host::kArtSelected, host::kArtSelected);
  }

  // The way back from Select: the host's anchor states turned into bits again, so that a result
  // can be compared with the same kind of list a test selects with. The list has one entry per
  // anchor now in the path, so it gets shorter when Sharpen removes anchors.
  Bits SelectionOf(ArtHandle path) {
    Bits bits;
    for (int state : States(path)) bits.push_back(BitsOfSelectState(static_cast<SegmentSelectState>(state)));
    return bits;
  }

  // Takes only the points, not the handles or corner flags; tests that care about those read the
  // segments themselves. The path must still exist, as the body is used without a null check.
  Points AnchorsOf(ArtHandle path) {
    Points points;
    for (const host::PathSegment& segment : Tree().Path(Id(path))->Segments()) points.push_back(segment.p);
    return points;
  }

  bool ClosedOf(ArtHandle path) { return Tree().Path(Id(path))->Closed(); }
  // The count runs on for as long as the host lives, so tests note it before a call and compare
  // the difference.
  int32_t Beeps() { return host().beepCount(); }

  // The selection after SearchAllCorners.
  Bits SearchAll(ArtHandle path, bool expectFound) {
    bool found = false;
    EXPECT_EQ(SearchAllCorners(nullptr, &found), kNoError);
    EXPECT_EQ(found, expectFound);
    return SelectionOf(path);
  }

  // Returns what SharpenCorners reports, which is not whether the path changed: a run collapsed to
  // the middle of its ends loses anchors and still gives false.
  bool Sharpen(int32_t mode = 0) {
    bool sharpened = false;
    EXPECT_EQ(SharpenCorners(nullptr, mode, &sharpened), kNoError);
    return sharpened;
  }
};

// Anchors as text, exact to the float, so that a failure shows them all.
std::string Text(const Points& points) {
  // Nine significant digits are enough to tell any two different floats apart, so comparing the
  // texts is an exact comparison. It is even stricter than ==, since -0 prints differently from 0.
  std::string text;
  char buffer[64];
  for (RealPoint p : points) {
    std::snprintf(buffer, sizeof buffer, "(%.9g, %.9g) ", p.h, p.v);
    text += buffer;
  }
  return text;
}

// ---- What a search finds and what Sharpen makes of it.

struct CornerCase {
  const char* name;
  Points anchors;
  bool closed;
  // In points: how far the middle of a short piece may lie from the nearer of the two lines, the
  // limit itself included.
  double tolerance;
  // In degrees, between the directions of the two lines; a 15 degree bend is refused at 20.
  double minAngle;
  Bits found;        // the selection SearchAllCorners leaves; all zero when nothing is found
  Points sharpened;  // the anchors after Sharpen (mode 0) of that selection
};

// Rounded corner of an L: down the v axis, three short curves, out along the
// h axis; the corner is at the origin.
Points RoundedL(RealPoint inner1, RealPoint inner2) {
  // Anchor 1 at (0, 4) starts the run and anchor 4 at (4, 0) ends it. The piece between the inner
  // anchors decides the fit: (0.75, 2.25) and (2.25, 0.75) have their middle at (1.5, 1.5), 1.5
  // from both lines, while (1.25, 2.75) and (2.75, 1.25) have it at (2, 2).
  return {{0, 100}, {0, 4}, inner1, inner2, {4, 0}, {100, 0}};
}

// In the chamfered square the chamfer from anchor 7 (0, 3) to anchor 0 (3, 0) gives 4 at index 7
// and 2 at index 0, which is why found begins with 2. Its new corner becomes anchor 0, so
// sharpened begins with (0, 0). In the triangle the run covers anchors 5, 6, 0, 1 and 2; five
// anchors become one and three of seven remain. In both open paths of three anchors the corner
// touches an end, where one of the two lines is lacking, so nothing is found.
const CornerCase kCornerCases[] = {
    {"chamfered square: four chamfers, one across anchor 0",
     kChamferedSquare,
     true,
     1.5,
     20,
     {2, 4, 2, 4, 2, 4, 2, 4},
     {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
    {"rounded corner whose curves' middles stay within the tolerance (1.5 exactly)",
     RoundedL({0.75, 2.25}, {2.25, 0.75}),
     false,
     1.5,
     20,
     {0, 4, 7, 7, 2, 0},
     {{0, 100}, {0, 0}, {100, 0}}},
    {"rounded corner with a middle 2 points from both lines",
     RoundedL({1.25, 2.75}, {2.75, 1.25}),
     false,
     1.5,
     20,
     {0, 0, 0, 0, 0, 0},
     {}},
    {"the same corner with a tolerance of 2",
     RoundedL({1.25, 2.75}, {2.75, 1.25}),
     false,
     2,
     20,
     {0, 4, 7, 7, 2, 0},
     {{0, 100}, {0, 0}, {100, 0}}},
    {"weighted chamfer exactly as long as the line before it",
     {{0, -8.5f}, {0, 0}, {3, 4}, {100, 4}},
     false,
     1.5,
     20,
     {0, 0, 0, 0},
     {}},
    {"weighted chamfer a little shorter than the line before it",
     {{0, -8.51f}, {0, 0}, {3, 4}, {100, 4}},
     false,
     1.5,
     20,
     {0, 4, 2, 0},
     {{0, -8.51f}, {0, 4}, {100, 4}}},
    {"lines meeting at 15 degrees, minimum 20",
     {{-100, 0}, {0, 0}, {1, 0.134f}, {97.6f, 26.0f}},
     false,
     1.5,
     20,
     {0, 0, 0, 0},
     {}},
    {"open path whose corner ends at the last anchor",
     {{0, 100}, {0, 3}, {3, 0}},
     false,
     1.5,
     20,
     {0, 0, 0},
     {}},
    {"open path whose corner starts at the first anchor",
     {{0, 3}, {3, 0}, {100, 0}},
     false,
     1.5,
     20,
     {0, 0, 0},
     {}},
    {"rounded corner across anchor 0 of a closed triangle",
     {{1, 1}, {2.5f, 0.5f}, {4, 0}, {100, 0}, {0, 100}, {0, 4}, {0.5f, 2.5f}},
     true,
     1.5,
     20,
     {7, 7, 2, 0, 0, 4, 7},
     {{0, 0}, {100, 0}, {0, 100}}},
};

// Sharpen is given exactly the selection that the search left, so a row checks both the search and
// the way its result is handed on. Each row gets a fresh document, since SearchAllCorners would
// also find corners in the paths of earlier rows.
TEST_F(SharpenCornersTest, SearchAllSelectsTheCornersAndSharpenMeetsTheLines) {
  for (const CornerCase& c : kCornerCases) {
    SCOPED_TRACE(c.name);
    NextCase();
    UseSettings(c.tolerance, c.minAngle);
    ArtHandle path = AddPolygon(c.anchors, c.closed);
    // A row of zeros means that nothing is to be found; its sharpened list is empty and the loop
    // goes on before comparing it.
    const bool expectFound = Bits(c.found.size(), 0) != c.found;
    const int32_t beeps = Beeps();
    EXPECT_EQ(SearchAll(path, expectFound), c.found);
    EXPECT_EQ(Beeps(), beeps + (expectFound ? 0 : 1)) << "a search that finds nothing beeps once";
    if (!expectFound) continue;
    EXPECT_TRUE(Sharpen());
    EXPECT_EQ(Text(AnchorsOf(path)), Text(c.sharpened));
    EXPECT_EQ(ClosedOf(path), c.closed);
    EXPECT_FALSE(Selected(path)) << "mode 0 leaves the new corners unselected";
    for (const host::PathSegment& segment : Tree().Path(Id(path))->Segments()) {
      EXPECT_TRUE(segment.corner);
    }
  }
}

// ---- Sharpen on runs selected by hand.

struct SelectedRunCase {
  // Unlike CornerCase, the selection is given and not searched for, so runs that a search would
  // refuse reach Sharpen too.
  const char* name;
  Points anchors;
  bool closed;
  double minAngle;
  Bits selection;
  int32_t mode;
  bool sharpened;  // replaced by a true intersection
  Points after;
  // One entry per anchor of after, not of anchors: a chamfer of two anchors made into one leaves
  // seven entries of eight.
  Bits selectionAfter;
};

// Where a true intersection is refused, the run becomes one anchor midway between its ends. The
// line through (1, 2) and (101, 52) rises 1 in 2 and meets the h axis at (-3, 0). With the
// previous anchor at (-2, 0) that point lies behind it, so the result is (0.5, 1), the middle of
// (0, 0) and (1, 2); with the previous anchor at (-100, 0) the point (-3, 0) is taken. A run
// without a line on both sides is left as it was, anchors and selection alike.
const SelectedRunCase kSelectedRunCases[] = {
    {"15 degree corner selected by hand collapses to the middle of its ends",
     {{-100, 0}, {0, 0}, {1, 0.134f}, {97.6f, 26.0f}},
     false,
     20,
     {0, 4, 2, 0},
     0,
     false,
     {{-100, 0}, {0.5f, 0.067f}, {97.6f, 26.0f}},
     {0, 0, 0}},
    {"mode 1 selects the curve arriving at the new corner",
     kChamferedSquare,
     true,
     20,
     {0, 4, 2, 0, 0, 0, 0, 0},
     1,
     true,
     {{3, 0}, {100, 0}, {100, 97}, {97, 100}, {3, 100}, {0, 97}, {0, 3}},
     {4, 2, 0, 0, 0, 0, 0}},
    {"a right angle is a true corner at a minimum angle of 90 degrees",
     kChamferedSquare,
     true,
     90,
     {0, 4, 2, 0, 0, 0, 0, 0},
     0,
     true,
     {{3, 0}, {100, 0}, {100, 97}, {97, 100}, {3, 100}, {0, 97}, {0, 3}},
     {0, 0, 0, 0, 0, 0, 0}},
    {"mode 2 selects the new corner whole",
     kChamferedSquare,
     true,
     20,
     {0, 4, 2, 0, 0, 0, 0, 0},
     2,
     true,
     {{3, 0}, {100, 0}, {100, 97}, {97, 100}, {3, 100}, {0, 97}, {0, 3}},
     {4, 7, 2, 0, 0, 0, 0}},
    {"a run from the last anchor to anchor 0",
     kChamferedSquare,
     true,
     20,
     {2, 0, 0, 0, 0, 0, 0, 4},
     0,
     true,
     {{0, 0}, {97, 0}, {100, 3}, {100, 97}, {97, 100}, {3, 100}, {0, 97}},
     {0, 0, 0, 0, 0, 0, 0}},
    {"a run whose inner anchors pass anchor 0",
     {{1, 1}, {2.5f, 0.5f}, {4, 0}, {100, 0}, {0, 100}, {0, 4}, {0.5f, 2.5f}},
     true,
     20,
     {7, 7, 2, 0, 0, 4, 7},
     0,
     true,
     {{0, 0}, {100, 0}, {0, 100}},
     {0, 0, 0}},
    {"a whole closed path selected has no lines around it and stays",
     kChamferedSquare,
     true,
     20,
     {7, 7, 7, 7, 7, 7, 7, 7},
     0,
     false,
     kChamferedSquare,
     {7, 7, 7, 7, 7, 7, 7, 7}},
    {"a run from the first anchor of an open path has no arriving line",
     {{0, 3}, {3, 0}, {100, 0}},
     false,
     20,
     {4, 2, 0},
     0,
     false,
     {{0, 3}, {3, 0}, {100, 0}},
     {4, 2, 0}},
    {"a run to the last anchor of an open path has no leaving line",
     {{0, 100}, {0, 3}, {3, 0}},
     false,
     20,
     {0, 4, 2},
     0,
     false,
     {{0, 100}, {0, 3}, {3, 0}},
     {0, 4, 2}},
    {"lines nearly parallel, minimum angle 0: they meet 20000 points ahead, the middle instead",
     {{-100, 0}, {0, 0}, {1, 1}, {200001, -9}},
     false,
     0,
     {0, 4, 2, 0},
     0,
     false,
     {{-100, 0}, {0.5f, 0.5f}, {200001, -9}},
     {0, 0, 0}},
    {"lines meeting back beyond the anchor before the run: the middle instead",
     {{-2, 0}, {0, 0}, {1, 2}, {101, 52}},
     false,
     20,
     {0, 4, 2, 0},
     0,
     false,
     {{-2, 0}, {0.5f, 1}, {101, 52}},
     {0, 0, 0}},
    {"lines meeting behind the run's start but before the anchor before it",
     {{-100, 0}, {0, 0}, {1, 2}, {101, 52}},
     false,
     20,
     {0, 4, 2, 0},
     0,
     true,
     {{-100, 0}, {-3, 0}, {101, 52}},
     {0, 0, 0}},
    {"two runs in one path",
     kChamferedSquare,
     true,
     20,
     {0, 4, 2, 4, 2, 0, 0, 0},
     0,
     true,
     {{3, 0}, {100, 0}, {100, 100}, {3, 100}, {0, 97}, {0, 3}},
     {0, 0, 0, 0, 0, 0}},
};

TEST_F(SharpenCornersTest, SharpenReplacesEachSelectedRunByOneCornerAnchor) {
  for (const SelectedRunCase& c : kSelectedRunCases) {
    SCOPED_TRACE(c.name);
    NextCase();
    // The tolerance is the same for all rows; the table varies only the minimum angle, which
    // decides between the intersection and the middle.
    UseSettings(1.5, c.minAngle);
    ArtHandle path = AddPolygon(c.anchors, c.closed);
    Select(path, c.selection);
    EXPECT_EQ(Sharpen(c.mode), c.sharpened);
    EXPECT_EQ(Text(AnchorsOf(path)), Text(c.after));
    EXPECT_EQ(ClosedOf(path), c.closed);
    EXPECT_EQ(SelectionOf(path), c.selectionAfter);
  }
}

TEST_F(SharpenCornersTest, SharpenKeepsTheHandlesOfTheSurroundingCurves) {
  // The arriving curve bends into s along the v axis; its handle at s stays,
  // so that the curve still arrives along the same line at the new corner.
  ArtHandle path = AddPath(FirstLayerGroup(),
                           {Straight(50, 100), TestAnchor{{0, 3}, {0, 20}, {0, 3}, false}, Straight(3, 0),
                            TestAnchor{{100, 0}, {100, 0}, {100, 0}, true}},
                           false);
  Select(path, {0, 4, 2, 0});
  EXPECT_TRUE(Sharpen());
  const auto segments = Tree().Path(Id(path))->Segments();
  ASSERT_EQ(segments.size(), 3u);
  // This shows that the handle gives the direction. From (0, 20) to (0, 3) the line runs down the
  // v axis and meets the h axis at the origin; the chord from (50, 100) to (0, 3) would meet it at
  // about h = -1.55.
  EXPECT_EQ(segments[1].p.h, 0);
  EXPECT_EQ(segments[1].p.v, 0);
  // The handle stays at its place in the document: s moves down by 3, from (0, 3) to (0, 0), but
  // the handle is not moved along to 17.
  EXPECT_EQ(segments[1].in.v, 20) << "the in handle of s";
  EXPECT_EQ(segments[1].out.h, 0) << "e had no out handle: the new corner has none";
  EXPECT_TRUE(segments[1].corner);
}

// A handle a few float units from its anchor is the anchor rounded, not a
// direction; two anchors on one point give no direction at all.
TEST_F(SharpenCornersTest, HandlesOnTheirAnchorsGiveNoDirection) {
  struct Case {
    const char* name;
    std::vector<TestAnchor> anchors;
    bool sharpened;
    Points after;
  };
  // Taken as a direction, the tiny handle in the first case would make the arriving line vertical,
  // parallel to the leaving line at h = 3, and they would never meet. With the previous anchor
  // used instead, the line is the h axis and the corner is (3, 0). In the second case the search
  // for a direction does not go back past the doubled anchor to (-100, 0), so all five anchors
  // stay.
  const Case cases[] = {
      {"in handle of s 0.000003 off its anchor",
       {Straight(-100, 0), TestAnchor{{0, 0}, {0, 0.000003f}, {0, 0}, true}, Straight(3, 3),
        Straight(3, 100)},
       true,
       {{-100, 0}, {3, 0}, {3, 100}}},
      {"the anchor before s on s itself",
       {Straight(-100, 0), Straight(0, 0), Straight(0, 0), Straight(3, 3), Straight(3, 100)},
       false,
       {{-100, 0}, {0, 0}, {0, 0}, {3, 3}, {3, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NextCase();
    UseSettings(1.5, 20);
    ArtHandle path = AddPath(FirstLayerGroup(), c.anchors, false);
    Bits bits(c.anchors.size(), 0);
    // The run is always the third and second anchor from the end: indexes 1 and 2 of four anchors,
    // 2 and 3 of five.
    bits[c.anchors.size() - 3] = 4;
    bits[c.anchors.size() - 2] = 2;
    Select(path, bits);
    EXPECT_EQ(Sharpen(), c.sharpened);
    EXPECT_EQ(Text(AnchorsOf(path)), Text(c.after));
  }
}

TEST_F(SharpenCornersTest, NothingSelectedDoesNothing) {
  ArtHandle path = AddPolygon(kChamferedSquare, true);
  EXPECT_FALSE(Sharpen());
  EXPECT_EQ(Text(AnchorsOf(path)), Text(kChamferedSquare));
  // Start values that no read would give here: found must be written as false, while tolerance
  // must be left alone. The null for the angle shows that a caller may leave out a value it does
  // not want.
  double tolerance = -1;
  bool found = true;
  EXPECT_EQ(ReadCornerSettings(nullptr, &tolerance, nullptr, &found), kNoError);
  EXPECT_FALSE(found);
  EXPECT_EQ(tolerance, -1);
}

// ---- Search next.

TEST_F(SharpenCornersTest, SearchNextGoesOnAfterTheSelectedCornerThenToLaterPathsThenBeeps) {
  // Two corners in the first path, one in the second.
  ArtHandle first = AddPolygon({{0, 100}, {0, 3}, {3, 0}, {100, 0}, {100, 97}, {97, 100}, {50, 100}}, false);
  // Added second and so below the first path, which makes it the later one for the search.
  ArtHandle second = AddPolygon({{200, 100}, {200, 3}, {203, 0}, {300, 0}}, false);
  bool found = false;
  ASSERT_EQ(SearchNextCorner(nullptr, &found), kNoError);
  EXPECT_TRUE(found);
  EXPECT_EQ(SelectionOf(first), (Bits{0, 4, 2, 0, 0, 0, 0}));
  ASSERT_EQ(SearchNextCorner(nullptr, &found), kNoError);
  EXPECT_TRUE(found);
  // The earlier corner at anchors 1 and 2 is deselected again, so just one corner is selected at a
  // time and marks where the next search goes on.
  EXPECT_EQ(SelectionOf(first), (Bits{0, 0, 0, 0, 4, 2, 0}));
  ASSERT_EQ(SearchNextCorner(nullptr, &found), kNoError);
  EXPECT_TRUE(found);
  EXPECT_EQ(SelectionOf(second), (Bits{0, 4, 2, 0}));
  const int32_t beeps = Beeps();
  ASSERT_EQ(SearchNextCorner(nullptr, &found), kNoError);
  EXPECT_FALSE(found);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_FALSE(SelectionPending()) << "nothing left: everything deselected";
}

TEST_F(SharpenCornersTest, SearchNextDoesNotComeAroundAClosedPathAgain) {
  // Anchor 0 starts a chamfer: past the last corner the search would come
  // around to it and go on finding the same four corners for ever.
  ArtHandle square =
      AddPolygon({{97, 0}, {100, 3}, {100, 97}, {97, 100}, {3, 100}, {0, 97}, {0, 3}, {3, 0}}, true);
  // The chamfers at anchors 2, 4 and 6 come in turn. The one from anchor 0 to anchor 1 is in none
  // of these steps, because the first search already starts with the run at anchor 2 and later
  // ones do not wrap.
  const Bits expected[] = {{0, 0, 4, 2, 0, 0, 0, 0}, {0, 0, 0, 0, 4, 2, 0, 0}, {0, 0, 0, 0, 0, 0, 4, 2}};
  bool found = false;
  for (const Bits& bits : expected) {
    ASSERT_EQ(SearchNextCorner(nullptr, &found), kNoError);
    EXPECT_TRUE(found);
    EXPECT_EQ(SelectionOf(square), bits);
  }
  ASSERT_EQ(SearchNextCorner(nullptr, &found), kNoError);
  EXPECT_FALSE(found) << "the corners before the selection are not found again";
  EXPECT_EQ(SelectionOf(square), Bits(8, 0));
}

TEST_F(SharpenCornersTest, SharpenAndSearchNextWorksThroughEveryCornerOnce) {
  ArtHandle square = AddPolygon(kChamferedSquare, true);
  ArtHandle corner = AddPolygon({{200, 100}, {200, 3}, {203, 0}, {300, 0}}, false);
  bool found = false;
  ASSERT_EQ(SearchNextCorner(nullptr, &found), kNoError);
  ASSERT_TRUE(found);
  int rounds = 0;
  // The limit of 10 turns a search that never ends into a failure: found would still be true after
  // the loop.
  for (; found && rounds < 10; ++rounds) {
    // Mode 1 leaves the curve arriving at the new corner selected, which gives the next search its
    // place to go on from; mode 0 would leave nothing selected.
    EXPECT_TRUE(Sharpen(1));
    ASSERT_EQ(SearchNextCorner(nullptr, &found), kNoError);
  }
  EXPECT_FALSE(found);
  // The chamfer across anchor 0 comes last in its path, after the search
  // went on from the corner before it.
  EXPECT_EQ(Text(AnchorsOf(square)), Text(Points{{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
  EXPECT_EQ(Text(AnchorsOf(corner)), Text(Points{{200, 100}, {200, 0}, {300, 0}}));
  // Four corners of the square and one of the open path.
  EXPECT_EQ(rounds, 5);
}

// ---- Reads.

TEST_F(SharpenCornersTest, ReadToleranceIsAcceptedByASearchWithIt) {
  ArtHandle path = AddPolygon(RoundedL({1.25, 2.75}, {2.75, 1.25}), false);
  bool found = false;
  ASSERT_EQ(SearchAllCorners(nullptr, &found), kNoError);
  ASSERT_FALSE(found) << "not a corner within 1.5 points";
  // Selected only after the search, which leaves its own selection behind.
  Select(path, {0, 4, 7, 7, 2, 0});
  double tolerance = 0;
  double angle = 0;
  ASSERT_EQ(ReadCornerSettings(nullptr, &tolerance, &angle, &found), kNoError);
  ASSERT_TRUE(found);
  // The largest distance of a piece's middle from the nearer line, here 2 at (2, 2), plus 0.01.
  // The outer pieces count less: the middle of the first is (0.625, 3.375), only 0.625 from the v
  // axis.
  EXPECT_DOUBLE_EQ(tolerance, 2.01);
  EXPECT_DOUBLE_EQ(angle, 90.01);
  // Only the tolerance is taken over from the read; the minimum angle stays at 20, well below the
  // 90 degrees of this corner.
  UseSettings(tolerance, 20);
  ASSERT_EQ(SearchAllCorners(nullptr, &found), kNoError);
  EXPECT_TRUE(found);
  EXPECT_EQ(SelectionOf(path), (Bits{0, 4, 7, 7, 2, 0}));
}

TEST_F(SharpenCornersTest, ReadTakesTheLargestMeasuresOfAllSelectedRuns) {
  // A 90 degree chamfer of the square and a 15 degree one elsewhere.
  ArtHandle square = AddPolygon(kChamferedSquare, true);
  // This path lies below the square and is reached after it, so a read that kept just the last
  // run's measures would give about 15 degrees instead of 90.
  ArtHandle flat = AddPolygon({{-100, 0}, {0, 0}, {1, 0.134f}, {97.6f, 26.0f}}, false);
  Select(square, {0, 4, 2, 0, 0, 0, 0, 0});
  Select(flat, {0, 4, 2, 0});
  double tolerance = 0;
  double angle = 0;
  bool found = false;
  ASSERT_EQ(ReadCornerSettings(nullptr, &tolerance, &angle, &found), kNoError);
  ASSERT_TRUE(found);
  EXPECT_NEAR(tolerance, 1.5 + 0.01, 1e-6) << "the chamfer's middle lies 1.5 from each side";
  EXPECT_NEAR(angle, 90.01, 1e-9);
}

// ---- Properties over random paths.

// Random closed polygons with cut and rounded corners, smooth closed blobs,
// and open polylines.
std::vector<std::vector<TestAnchor>> RandomShapes(uint32_t seed, std::vector<bool>* closed) {
  // The same seed gives the same shapes within one build. The standard fixes the engine's numbers
  // but not how the distribution turns them into floats, so another library may give other shapes
  // and no test may rely on a particular one.
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<std::vector<TestAnchor>> shapes;
  closed->clear();
  for (int shape = 0; shape < 6; ++shape) {
    const float cx = 200 * unit(random), cy = 200 * unit(random);
    const float radius = 5 + 60 * unit(random);
    const int corners = 3 + static_cast<int>(unit(random) * 6);
    // Shapes 1 and 4 are smooth. Shapes 0 to 3 are closed, so shape 4 is a smooth open path and
    // shape 5 an open polyline.
    const bool smooth = shape % 3 == 1;
    std::vector<TestAnchor> anchors;
    for (int i = 0; i < corners; ++i) {
      const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(corners);
      const float h = cx + radius * std::cos(angle), v = cy + radius * std::sin(angle);
      if (smooth) {
        const float handle = radius * (0.2f + 0.4f * unit(random));
        // The unit tangent of the circle at this angle. One handle goes back along it and the
        // other forward by the same length, so the two are in line with the anchor and the join is
        // smooth.
        const float th = -std::sin(angle), tv = std::cos(angle);
        anchors.push_back(TestAnchor{
            {h, v}, {h - handle * th, v - handle * tv}, {h + handle * th, v + handle * tv}, false});
        continue;
      }
      // Cut or round the corner: one to three short pieces near it.
      const int pieces = static_cast<int>(unit(random) * 4);
      const float cut = 0.5f + 4 * unit(random);
      for (int k = 0; k <= pieces; ++k) {
        // Spreads the anchors evenly from -0.5 to 0.5 around the corner, for example -0.5, 0 and
        // 0.5 with two pieces. With no pieces there is a single anchor, and the test for 0 avoids
        // dividing 0 by 0.
        const float t = pieces == 0 ? 0 : (static_cast<float>(k) / static_cast<float>(pieces) - 0.5f);
        anchors.push_back(Straight(h + cut * t * std::cos(angle + 1.5f) + 0.3f * unit(random),
                                   v + cut * t * std::sin(angle + 1.5f)));
      }
    }
    // A shape has at least three corners, so index 1 exists.
    if (shape == 3) anchors.insert(anchors.begin() + 1, anchors[1]);  // two anchors on one point
    shapes.push_back(anchors);
    closed->push_back(shape < 4);
  }
  return shapes;
}

class SharpenPropertiesTest : public SharpenCornersTest {
 protected:
  // The handles come back in the order of the shapes, so an index means the same path in paths, in
  // Bodies and in the checks.
  std::vector<ArtHandle> OpenShapes(uint32_t seed) {
    std::vector<bool> closed;
    const auto shapes = RandomShapes(seed, &closed);
    std::vector<ArtHandle> paths;
    for (size_t i = 0; i < shapes.size(); ++i)
      paths.push_back(AddPath(FirstLayerGroup(), shapes[i], closed[i]));
    return paths;
  }

  // Copies the bodies, so that a snapshot taken before Sharpen keeps the old anchors while the
  // document changes.
  std::vector<host::PathArt> Bodies(const std::vector<ArtHandle>& paths) {
    std::vector<host::PathArt> bodies;
    for (ArtHandle path : paths) bodies.push_back(*Tree().Path(Id(path)));
    return bodies;
  }

  static bool Finite(RealPoint p) { return std::isfinite(p.h) && std::isfinite(p.v); }

  void ExpectKept(const std::vector<host::PathArt>& before, const std::vector<host::PathArt>& after) {
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].Closed(), before[i].Closed()) << "path " << i;
      EXPECT_LE(after[i].SegmentCount(), before[i].SegmentCount()) << "path " << i;
      // A run is replaced only with a line on each side. In an open path that leaves at least the
      // anchor before it, the new corner and the anchor after it; a shorter path must keep all it
      // had. In a closed path the anchors before and after the run can be the same one, so two are
      // enough.
      EXPECT_GE(after[i].SegmentCount(), before[i].Closed() ? 2 : std::min<int>(3, before[i].SegmentCount()))
          << "path " << i;
      for (const host::PathSegment& segment : after[i].Segments()) {
        ASSERT_TRUE(Finite(segment.p) && Finite(segment.in) && Finite(segment.out)) << "path " << i;
      }
    }
  }
};

TEST_F(SharpenPropertiesTest, SearchAllThenSharpenOnRandomPaths) {
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::vector<host::PathArt> results[2];
    for (int run = 0; run < 2; ++run) {
      // No settings are written after this restart, so both runs use the values the plug-in holds
      // once started.
      NextCase();
      const std::vector<ArtHandle> paths = OpenShapes(seed);
      const std::vector<host::PathArt> before = Bodies(paths);
      bool found = false;
      ASSERT_EQ(SearchAllCorners(nullptr, &found), kNoError);
      std::vector<bool> marked;
      // Noted before Sharpen, which in mode 0 deselects the new corners and so wipes out the trace
      // of which paths had runs.
      for (ArtHandle path : paths) marked.push_back(SelectionOf(path) != Bits(SelectionOf(path).size(), 0));
      (void)Sharpen();
      results[run] = Bodies(paths);
      ExpectKept(before, results[run]);
      for (size_t i = 0; i < paths.size(); ++i) {
        if (!marked[i]) {
          EXPECT_EQ(results[run][i], before[i]) << "path " << i << " had nothing selected";
        }
      }
    }
    // Both runs built the same shapes in a fresh host, so any difference would come from state
    // outside the document or from an undefined order.
    for (size_t i = 0; i < results[0].size(); ++i) EXPECT_EQ(results[0][i], results[1][i]) << "deterministic";
  }
}

TEST_F(SharpenPropertiesTest, SharpenAndSearchNextEndsOnRandomPaths) {
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    NextCase();
    const std::vector<ArtHandle> paths = OpenShapes(seed);
    const std::vector<host::PathArt> before = Bodies(paths);
    // The anchors of all paths together are a generous limit for the rounds, since a corner takes
    // up at least two anchors.
    int anchors = 0;
    for (const host::PathArt& body : before) anchors += body.SegmentCount();
    bool found = false;
    ASSERT_EQ(SearchNextCorner(nullptr, &found), kNoError);
    int rounds = 0;
    for (; found; ++rounds) {
      // Without this the loop would hang if a search kept returning to a corner already handled.
      // Sharpen's result is ignored because a collapse to the middle reports false and is still
      // progress.
      ASSERT_LE(rounds, anchors) << "every round must take the search further";
      (void)Sharpen(1);
      ASSERT_EQ(SearchNextCorner(nullptr, &found), kNoError);
    }
    ExpectKept(before, Bodies(paths));
  }
}

TEST_F(SharpenPropertiesTest, RandomHandSelectionsTouchOnlySelectedPaths) {
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    NextCase();
    // Over the seeds the two minimum angles meet all three modes, as seed % 2 and seed % 3 pass
    // through their six combinations. At 0 even nearly parallel lines get past the angle test.
    UseSettings(1.5, seed % 2 == 0 ? 0 : 20);
    const std::vector<ArtHandle> paths = OpenShapes(seed);
    const std::vector<host::PathArt> before = Bodies(paths);
    std::mt19937 random(seed);
    std::vector<bool> selected;
    for (size_t i = 0; i < paths.size(); ++i) {
      // Paths 0, 2 and 4 are selected; 1, 3 and 5 lie between them and must come out unchanged.
      selected.push_back(i % 2 == 0);
      if (!selected.back()) continue;
      Bits bits;
      // Any of the eight bit patterns, so also runs that are broken off or lack a start or an end,
      // which a search would not leave.
      for (int k = 0; k < before[i].SegmentCount(); ++k) bits.push_back(static_cast<int>(random() % 8));
      Select(paths[i], bits);
    }
    (void)Sharpen(seed % 3);
    const std::vector<host::PathArt> after = Bodies(paths);
    ExpectKept(before, after);
    for (size_t i = 0; i < paths.size(); ++i) {
      if (!selected[i]) {
        EXPECT_EQ(after[i], before[i]) << "path " << i << " was not selected";
      }
    }
  }
}

}  // namespace
}  // namespace contorneum
