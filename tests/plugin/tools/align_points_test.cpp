// Align Points on documents built in the test: the search for nearly
// collinear anchors, the alignment of the selected runs, the reads of the
// tolerance and the angle, and the flags that make repeated searches advance.
#include "tools/align_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "correction_document_fixture.h"
#include "formats/svg_reader.h"
#include "formats/svg_writer.h"
#include "tools/art_filters.h"
#include "tools/selection_state.h"

namespace contorneum {
namespace {

constexpr const char* kFlagsTag = "ContorneumAlignFlags";
constexpr double kPi = 3.14159265358979323846;

struct Direction {
  double x, y;
};

Direction AtAngle(double degrees) {
  return {std::cos(degrees * kPi / 180), std::sin(degrees * kPi / 180)};
}

// count anchors spacing apart from start along angle, each moved across the
// line by offsets[i % size].
std::vector<RealPoint> Zigzag(RealPoint start, double angle, int count, double spacing,
                              const std::vector<double>& offsets) {
  const Direction u = AtAngle(angle);
  std::vector<RealPoint> points;
  for (int i = 0; i < count; ++i) {
    const double s = spacing * i;
    const double c = offsets[i % offsets.size()];
    points.push_back(
        {static_cast<float>(start.h + s * u.x + c * u.y), static_cast<float>(start.v + s * u.y - c * u.x)});
  }
  return points;
}

// Signed distance across the line through origin along angle.
double Across(RealPoint p, RealPoint origin, double angle) {
  const Direction u = AtAngle(angle);
  return (p.h - origin.h) * u.y - (p.v - origin.v) * u.x;
}

std::vector<int> Range(int first, int last) {
  std::vector<int> range;
  for (int i = first; i <= last; ++i) range.push_back(i);
  return range;
}

void ExpectPoint(RealPoint actual, double h, double v, double tolerance = 1e-4) {
  EXPECT_NEAR(actual.h, h, tolerance);
  EXPECT_NEAR(actual.v, v, tolerance);
}

bool IsStraight(const host::PathSegment& from, const host::PathSegment& to) {
  return from.out.h == from.p.h && from.out.v == from.p.v && to.in.h == to.p.h && to.in.v == to.p.v;
}

class AlignPointsTest : public CorrectionDocumentTest {
 protected:
  bool Search() {
    bool found = false;
    EXPECT_EQ(SearchNextAlignment(nullptr, &found), kNoError);
    return found;
  }

  bool Align(ArtHandle root = nullptr) {
    bool aligned = false;
    EXPECT_EQ(AlignPoints(root, &aligned), kNoError);
    return aligned;
  }

  const std::string* Flags(ArtHandle path) { return Tree().Tag(Id(path), kFlagsTag); }
};

// A symmetric zigzag within 0.3 points of a line at 20 degrees: its
// least-squares line is that line. (Neighbouring segments of a zigzag that
// swings 0.4 points either way already part by 1.6 points, more than the
// tolerance: the search could not start from any of them.)
const std::vector<double> kSymmetricOffsets = {0.3,  -0.3, 0.2,  -0.2, 0.1,  -0.1,
                                               -0.1, 0.1,  -0.2, 0.2,  -0.3, 0.3};
constexpr RealPoint kZigzagStart = {100, 200};

TEST_F(AlignPointsTest, AZigzagIsFoundWholeAlignedOnItsLineAndNotFoundAgain) {
  const ArtHandle path =
      AddPath(FirstLayerGroup(), Polyline(Zigzag(kZigzagStart, 20, 12, 15, kSymmetricOffsets)));

  ASSERT_TRUE(Search());
  EXPECT_EQ(SelectedAnchors(path), Range(0, 11));
  // Segments ending at anchors 1 to 11 are reported: 0x80 | 0x3F, 0x80 | 0x7C.
  ASSERT_NE(Flags(path), nullptr);
  EXPECT_EQ(*Flags(path), "\xBF\xFC");

  ASSERT_TRUE(Align());
  const std::vector<host::PathSegment> aligned = Segments(path);
  ASSERT_EQ(aligned.size(), 2u);
  EXPECT_FALSE(Body(path).Closed());
  const Direction u = AtAngle(20);
  ExpectPoint(aligned[0].p, kZigzagStart.h, kZigzagStart.v, 1e-3);
  ExpectPoint(aligned[1].p, kZigzagStart.h + 165 * u.x, kZigzagStart.v + 165 * u.y, 1e-3);
  EXPECT_TRUE(IsStraight(aligned[0], aligned[1]));
  // The flags follow the anchors that are left: the new segment ends at 1.
  ASSERT_NE(Flags(path), nullptr);
  EXPECT_EQ(*Flags(path), "\xA0");

  const int32_t beeps = Beeps();
  EXPECT_FALSE(Search());
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Flags(path), nullptr) << "a search that finds nothing starts the next one over";
  EXPECT_TRUE(SelectedAnchors(path).empty());
}

TEST_F(AlignPointsTest, TheSearchFindsRunsWithinTheToleranceAlongAnyLineOrTheReferenceAngle) {
  struct Case {
    const char* name;
    double angle;   // of the zigzag
    double offset;  // across its line, alternately either way
    double tolerance;
    int useReference;
    double referenceAngle;
    bool found;
  };
  const Case cases[] = {
      {"free angle, well within", 20, 0.3, 1.5, 0, 0, true},
      {"free angle, steep", -70, 0.3, 1.5, 0, 0, true},
      {"free angle, a tighter tolerance", 20, 0.1, 0.5, 0, 0, true},
      {"free angle, wider than the tolerance", 20, 0.3, 0.5, 0, 0, false},
      {"reference 0, horizontal", 0, 0.3, 1.5, 1, 0, true},
      {"reference 0, swinging wider than the free angle allows", 0, 0.6, 1.5, 1, 0, true},
      {"reference 45, at 45", 45, 0.3, 1.5, 1, 45, true},
      {"reference 135, at -45", -45, 0.3, 1.5, 1, 135, true},
      {"reference 90, horizontal", 0, 0.3, 1.5, 1, 90, false},
      {"reference 0 ignored when not used", 45, 0.3, 1.5, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NextCase();
    gGlobals->AlignPointTolerance = c.tolerance;
    gGlobals->AlignPointUseRefAngle = c.useReference;
    gGlobals->alignReferenceAngle = c.referenceAngle;
    const ArtHandle path =
        AddPath(FirstLayerGroup(), Polyline(Zigzag({300, 300}, c.angle, 8, 15, {c.offset, -c.offset})));
    const int32_t beeps = Beeps();
    EXPECT_EQ(Search(), c.found);
    EXPECT_EQ(SelectedAnchors(path), c.found ? Range(0, 7) : std::vector<int>{});
    EXPECT_EQ(Beeps(), beeps + (c.found ? 0 : 1));
  }
}

TEST_F(AlignPointsTest, AStraightPolylineIsNeverReportedAndAnAlmostStraightCurveIsReportedAlone) {
  const ArtHandle line =
      AddPath(FirstLayerGroup(), Polyline({{0, 0}, {10, 5}, {20, 10}, {30, 15}, {40, 20}}));
  ASSERT_EQ(Search(), false);
  EXPECT_TRUE(SelectedAnchors(line).empty());
  EXPECT_EQ(Flags(line), nullptr);

  // Bulging 0.375 points from its chord.
  const ArtHandle curve = AddPath(
      FirstLayerGroup(), {{{100, 100}, {100, 100}, {130, 100.5f}}, {{200, 100}, {170, 100.5f}, {200, 100}}});
  ASSERT_TRUE(Search());
  EXPECT_EQ(SelectedAnchors(curve), (std::vector<int>{0, 1}));
  EXPECT_TRUE(SelectedAnchors(line).empty());
}

TEST_F(AlignPointsTest, EachSearchFromAReportedAlignmentGoesOnToTheNextLongest) {
  const ArtHandle group = FirstLayerGroup();
  const ArtHandle longer = AddPath(group, Polyline(Zigzag({50, 50}, 10, 8, 20, {0.3, -0.3})));
  const ArtHandle shorter = AddPath(group, Polyline(Zigzag({50, 400}, 80, 8, 10, {0.3, -0.3})));

  ASSERT_TRUE(Search());
  EXPECT_EQ(SelectedAnchors(longer), Range(0, 7));
  EXPECT_TRUE(SelectedAnchors(shorter).empty());

  ASSERT_TRUE(Search());
  EXPECT_TRUE(SelectedAnchors(longer).empty());
  EXPECT_EQ(SelectedAnchors(shorter), Range(0, 7));
  // Aligning now straightens only what the last search selected.
  const host::Document reported = Doc();
  const host::PathArt longerBefore = Body(longer);
  ASSERT_TRUE(Align());
  EXPECT_EQ(Body(longer), longerBefore);
  EXPECT_EQ(Body(shorter).SegmentCount(), 2);
  Doc() = reported;

  EXPECT_FALSE(Search());
  EXPECT_EQ(Flags(longer), nullptr);
  EXPECT_EQ(Flags(shorter), nullptr);

  // Without a selection the search starts over.
  ASSERT_TRUE(Search());
  EXPECT_EQ(SelectedAnchors(longer), Range(0, 7));
}

TEST_F(AlignPointsTest, ASearchWithoutSelectionForgetsWhatWasReported) {
  const ArtHandle path = AddPath(FirstLayerGroup(), Polyline(Zigzag({50, 50}, 10, 8, 20, {0.3, -0.3})));
  ASSERT_TRUE(Search());
  ASSERT_NE(Flags(path), nullptr);
  // The user clicks into the void.
  ASSERT_EQ(DeselectAll(nullptr), kNoError);
  ASSERT_TRUE(Search());
  EXPECT_EQ(SelectedAnchors(path), Range(0, 7));
}

TEST_F(AlignPointsTest, FlagsShorterThanThePathReadAsClearBeyondTheirEnd) {
  const ArtHandle path = AddPath(FirstLayerGroup(), Polyline(Zigzag({50, 50}, 0, 12, 15, {0.3, -0.3})));
  // Anchors 1 to 6 reported, by a search made before the path gained anchors.
  ASSERT_EQ(Tree().SetTag(Id(path), kFlagsTag, "\xBF"), kNoError);
  ASSERT_EQ(DeselectAll(nullptr), kNoError);
  SelectAnchors(path, {0});  // a selection: the flags stay
  ASSERT_TRUE(Search());
  EXPECT_EQ(SelectedAnchors(path), Range(6, 11));
  ASSERT_NE(Flags(path), nullptr);
  EXPECT_EQ(*Flags(path), "\xBF\xFC");
}

TEST_F(AlignPointsTest, TheFlagsSurviveInTheDocument) {
  const ArtHandle path = AddPath(FirstLayerGroup(), Polyline(Zigzag({50, 50}, 0, 5, 15, {0.3, -0.3})));
  ASSERT_TRUE(Search());
  const host::Document copy = Doc();
  const std::string* kept = copy.Art().Tag(Id(path), kFlagsTag);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(*kept, "\xBC");  // anchors 1 to 4

  // Saved and opened again, the path still says what was reported.
  const host::StatusOr<std::string> svg = host::WriteSvg(Doc(), {});
  ASSERT_TRUE(svg.ok()) << svg.message();
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(svg.value().data()),
                                       svg.value().size());
  const host::StatusOr<host::Document> reopened = host::ReadSvgDocument(bytes, "saved.svg");
  ASSERT_TRUE(reopened.ok()) << reopened.message();
  std::vector<std::string> tags;
  reopened.value().Walk([&](host::ArtId art) {
    if (const std::string* tag = reopened.value().Art().Tag(art, kFlagsTag)) tags.push_back(*tag);
    return host::WalkStep::kContinue;
  });
  EXPECT_EQ(tags, std::vector<std::string>{"\xBC"});
}

// Aligning a run renumbers the anchors after it; the next search must still
// skip what was reported and find what was not.
TEST_F(AlignPointsTest, SearchAfterAligningFindsTheNextRunOfTheSamePath) {
  std::vector<RealPoint> points = Zigzag({0, 0}, 0, 6, 30, {0.3, -0.3});                     // anchors 0 to 5
  for (const RealPoint& p : Zigzag({200, 50}, 90, 5, 10, {0.3, -0.3})) points.push_back(p);  // 6 to 10
  const ArtHandle path = AddPath(FirstLayerGroup(), Polyline(points));

  ASSERT_TRUE(Search());
  ASSERT_EQ(SelectedAnchors(path), Range(0, 5));
  ASSERT_TRUE(Align());
  ASSERT_EQ(Body(path).SegmentCount(), 7);

  ASSERT_TRUE(Search());
  EXPECT_EQ(SelectedAnchors(path), Range(2, 6));
  ASSERT_TRUE(Align());
  EXPECT_EQ(Body(path).SegmentCount(), 4);
  EXPECT_FALSE(Search());
}

TEST_F(AlignPointsTest, AnEndAnchorSlidesAlongASteepNeighbourAndMovesAcrossAShallowOne) {
  struct Case {
    double angle;  // between the neighbouring segments and the line
    bool slides;
  };
  const Case cases[] = {{30, true}, {12, true}, {8, false}, {5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    NextCase();
    // The selected anchors 1 to 4 fit the line v = 0.1; the neighbours 0 and
    // 5 lie below, their segments rising to the run at the angle.
    const Direction d = AtAngle(c.angle);
    const float below = static_cast<float>(0.2 - 10 * d.y);
    const ArtHandle path = AddPath(FirstLayerGroup(), Polyline({{static_cast<float>(-10 * d.x), below},
                                                                {0, 0.2f},
                                                                {10, 0},
                                                                {20, 0},
                                                                {30, 0.2f},
                                                                {static_cast<float>(30 + 10 * d.x), below}}));
    const std::vector<host::PathSegment> before = Segments(path);
    SelectAnchors(path, {1, 2, 3, 4});
    ASSERT_TRUE(Align());
    const std::vector<host::PathSegment> after = Segments(path);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[3], before[5]);
    const double slide = c.slides ? 0.1 * d.x / d.y : 0;
    ExpectPoint(after[1].p, -slide, 0.1);
    ExpectPoint(after[2].p, 30 + slide, 0.1);
    EXPECT_TRUE(IsStraight(after[1], after[2]));
    EXPECT_TRUE(IsStraight(after[0], after[1]) && IsStraight(after[2], after[3]));
  }
}

// An open path has nothing before its first anchor or after its last: a run
// ending there moves straight across, never along a segment to the far end.
TEST_F(AlignPointsTest, AnOpenPathsEndAnchorMovesStraightAcross) {
  const ArtHandle path =
      AddPath(FirstLayerGroup(), Polyline({{0, 0.2f}, {10, -0.2f}, {20, -0.2f}, {30, 0.2f}, {15, 60}}));
  SelectAnchors(path, {0, 1, 2, 3});
  ASSERT_TRUE(Align());
  const std::vector<host::PathSegment> after = Segments(path);
  ASSERT_EQ(after.size(), 3u);
  ExpectPoint(after[0].p, 0, 0);
}

// A lone selected anchor slides along its incoming segment; its out handle,
// lying on it, goes with it instead of becoming a handle of the next curve.
TEST_F(AlignPointsTest, ALoneAnchorSlidesWithItsHandles) {
  const ArtHandle group = FirstLayerGroup();
  const ArtHandle line = AddPath(group, Polyline({{0, 0}, {100, 0}}));
  const ArtHandle path = AddPath(group, Polyline({{40, -10}, {50, 1}, {60, 30}}));
  SelectAll(line);
  SelectAnchors(path, {1});
  ASSERT_TRUE(Align());
  const std::vector<host::PathSegment> after = Segments(path);
  ASSERT_EQ(after.size(), 3u);
  // The line is v = 1/3, the selected anchors' mean.
  ExpectPoint(after[1].p, 50 - (2.0 / 3) * 10 / 11, 1.0 / 3);
  EXPECT_EQ(after[1].out.h, after[1].p.h);
  EXPECT_EQ(after[1].out.v, after[1].p.v);
  EXPECT_EQ(after[1].in.h, after[1].p.h);
  EXPECT_EQ(after[1].in.v, after[1].p.v);
}

TEST_F(AlignPointsTest, AClosedPathsRunAcrossAnchorZeroIsAlignedAsOneRun) {
  // The bottom edge is anchors 6, 7, 0 and 1; the steep sides from 5 to 6 and
  // from 1 to 2 keep their directions.
  const ArtHandle path = AddPath(
      FirstLayerGroup(),
      Polyline({{30, -0.2f}, {40, 0.2f}, {50, 20}, {40, 40}, {10, 40}, {0, 20}, {10, 0.2f}, {20, -0.2f}}),
      true);
  const std::vector<host::PathSegment> before = Segments(path);
  SelectAnchors(path, {6, 7, 0, 1});
  ASSERT_TRUE(Align());

  const std::vector<host::PathSegment> after = Segments(path);
  ASSERT_EQ(after.size(), 6u);
  EXPECT_TRUE(Body(path).Closed());
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(after[i], before[i + 1]) << i;
  ExpectPoint(after[0].p, 40 - 10 * 0.2 / 19.8, 0);
  ExpectPoint(after[5].p, 10 + 10 * 0.2 / 19.8, 0);
  EXPECT_TRUE(IsStraight(after[5], after[0]));
}

TEST_F(AlignPointsTest, WithTheReferenceAngleARunGoesOnThatAngleThroughItsMeanOffset) {
  const std::vector<RealPoint> run = Zigzag({100, 100}, 40, 4, 10, {0});
  const ArtHandle path = AddPath(FirstLayerGroup(), Polyline(run));
  SelectAll(path);
  UseReferenceAngle(45);
  ASSERT_TRUE(Align());

  const std::vector<host::PathSegment> after = Segments(path);
  ASSERT_EQ(after.size(), 2u);
  double mean = 0;
  for (const RealPoint& p : run) mean += Across(p, {0, 0}, 45);
  mean /= static_cast<double>(run.size());
  EXPECT_NEAR(Across(after[0].p, {0, 0}, 45), mean, 1e-3);
  EXPECT_NEAR(Across(after[1].p, {0, 0}, 45), mean, 1e-3);
  // Each end moved straight across onto the line.
  EXPECT_NEAR(Across(after[0].p, run.front(), 135), 0, 1e-3);
  EXPECT_NEAR(Across(after[1].p, run.back(), 135), 0, 1e-3);
}

TEST_F(AlignPointsTest, ASmoothEndKeepsItsOuterHandleTangentToTheNewSegment) {
  // Anchor 1 is smooth with handles; the run 1 to 3 fits v = 0.
  const ArtHandle path = AddPath(FirstLayerGroup(), {{{-20, 10}, {-20, 10}, {-20, 10}, true},
                                                     {{0, 0.3f}, {-8, 3}, {0, 0.3f}, false},
                                                     {{10, -0.6f}, {10, -0.6f}, {10, -0.6f}, true},
                                                     {{20, 0.3f}, {20, 0.3f}, {20, 0.3f}, true}});
  SelectAnchors(path, {1, 2, 3});
  ASSERT_TRUE(Align());
  const std::vector<host::PathSegment> after = Segments(path);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_NEAR(after[1].p.v, 0, 1e-4);
  EXPECT_NEAR(after[1].in.v, 0, 1e-4) << "the in handle is on the line";
  EXPECT_EQ(after[1].out.h, after[1].p.h);
  EXPECT_EQ(after[1].out.v, after[1].p.v);
}

TEST_F(AlignPointsTest, ReadAverageAngleGivesTheLinesAngleBetweenMinus90And90) {
  struct Case {
    double angle;
    double expected;
  };
  const Case cases[] = {{100, -80}, {3, 3},     {-30, -30}, {0, 0},   {91, -89},
                        {170, -10}, {-100, 80}, {60, 60},   {90, 90}, {-90, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    NextCase();
    const ArtHandle path = AddPath(FirstLayerGroup(), Polyline(Zigzag({200, 300}, c.angle, 4, 25, {0})));
    SelectAll(path);
    double angle = 0;
    bool found = false;
    ASSERT_EQ(ReadAverageAngle(nullptr, &angle, &found), kNoError);
    ASSERT_TRUE(found);
    EXPECT_NEAR(angle, c.expected, 1e-4);
  }
}

TEST_F(AlignPointsTest, ReadAlignToleranceMeasuresFromTheLongestSelectedSegment) {
  struct Case {
    const char* name;
    int useReference;
    double expected;
  };
  // The longest segment runs from (10, 0) to (20, 0.5); (0, 0) is farthest
  // from its line, and 0.25 from the horizontal through its midpoint.
  const Case cases[] = {{"along the segment", 0, 0.5 / std::sqrt(1.0025) + 0.01},
                        {"reference angle 0", 1, 0.26}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NextCase();
    gGlobals->AlignPointUseRefAngle = c.useReference;
    gGlobals->alignReferenceAngle = 0;
    const ArtHandle path = AddPath(FirstLayerGroup(), Polyline({{0, 0}, {10, 0}, {20, 0.5f}}));
    SelectAll(path);
    double tolerance = 0;
    bool found = false;
    ASSERT_EQ(ReadAlignTolerance(nullptr, &tolerance, &found), kNoError);
    ASSERT_TRUE(found);
    EXPECT_NEAR(tolerance, c.expected, 1e-5);
  }
}

// Of two segments equally long, the first is measured from: along the x axis
// (16, 9) is 9 off; along the second, (0, 0) would be 8 off.
TEST_F(AlignPointsTest, ReadAlignToleranceMeasuresFromTheFirstOfEquallyLongSegments) {
  const ArtHandle path = AddPath(FirstLayerGroup(), Polyline({{0, 0}, {10, 0}, {16, 8}, {16, 9}}));
  SelectAll(path);
  double tolerance = 0;
  bool found = false;
  ASSERT_EQ(ReadAlignTolerance(nullptr, &tolerance, &found), kNoError);
  ASSERT_TRUE(found);
  EXPECT_NEAR(tolerance, 9.01, 1e-5);
}

// A bent curve between two selected anchors is measured by its points at 1/3
// and 2/3, here 2 points above its chord.
TEST_F(AlignPointsTest, ReadAlignToleranceCountsTheInnerPointsOfSelectedCurves) {
  const ArtHandle path = AddPath(FirstLayerGroup(), {{{0, 0}, {0, 0}, {10, 3}}, {{30, 0}, {20, 3}, {30, 0}}});
  SelectAll(path);
  double tolerance = 0;
  bool found = false;
  ASSERT_EQ(ReadAlignTolerance(nullptr, &tolerance, &found), kNoError);
  ASSERT_TRUE(found);
  EXPECT_NEAR(tolerance, 2.01, 1e-5);
}

// Nothing to measure: no selection, one anchor, or anchors that all coincide.
// Nothing changes and no read answers.
TEST_F(AlignPointsTest, WithoutALineNothingIsAlignedOrRead) {
  struct Case {
    const char* name;
    std::vector<RealPoint> points;
    std::vector<int> selected;
  };
  const Case cases[] = {
      {"nothing selected", {{0, 0}, {10, 0}, {20, 0}}, {}},
      {"one anchor", {{0, 0}, {10, 0}, {20, 0}}, {1}},
      {"coincident anchors", {{5, 5}, {5, 5}, {5, 5}, {5, 5}}, {0, 1, 2, 3}},
      {"anchors closer than a float's resolution", {{0, 0}, {1e-7f, 0}, {0, 0}}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NextCase();
    const ArtHandle path = AddPath(FirstLayerGroup(), Polyline(c.points));
    if (!c.selected.empty()) SelectAnchors(path, c.selected);
    const host::PathArt before = Body(path);
    EXPECT_FALSE(Align());
    EXPECT_EQ(Body(path), before);
    double value = 0;
    bool found = true;
    ASSERT_EQ(ReadAverageAngle(nullptr, &value, &found), kNoError);
    EXPECT_FALSE(found);
    found = true;
    ASSERT_EQ(ReadAlignTolerance(nullptr, &value, &found), kNoError);
    EXPECT_FALSE(found);
  }
}

// A selected run whose anchors and neighbours all coincide has no direction to
// slide along: it goes straight across onto the line set by the rest.
TEST_F(AlignPointsTest, ARunOnAPathOfCoincidentPointsEndsAndStaysFinite) {
  const ArtHandle group = FirstLayerGroup();
  const ArtHandle line = AddPath(group, Polyline({{0, 10}, {50, 10}, {100, 10}}));
  const ArtHandle knot = AddPath(group, Polyline({{40, 12}, {40, 12}, {40, 12}, {40, 12}}), true);
  SelectAll(line);
  SelectAnchors(knot, {1, 2});
  UseReferenceAngle(0);  // the line v = 10.8, the mean of the selected anchors
  ASSERT_TRUE(Align());
  const std::vector<host::PathSegment> after = Segments(knot);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_TRUE(Body(knot).Closed());
  for (const host::PathSegment& s : after) ASSERT_TRUE(Finite(s.p) && Finite(s.in) && Finite(s.out));
  ExpectPoint(after[1].p, 40, 10.8, 1e-3);
  ExpectPoint(after[2].p, 40, 10.8, 1e-3);
}

TEST_F(AlignPointsTest, LockedAndHiddenArtIsNeitherAlignedNorFound) {
  const ArtHandle group = FirstLayerGroup();
  const ArtHandle usable = AddPath(group, Polyline(Zigzag({0, 0}, 0, 6, 20, {0.3, -0.3})));
  const ArtHandle locked =
      AddPath(group, Polyline(Zigzag({0, 100}, 0, 6, 20, {0.3, -0.3})), false, host::kArtLocked);
  const ArtHandle hidden =
      AddPath(group, Polyline(Zigzag({0, 200}, 0, 6, 20, {0.3, -0.3})), false, host::kArtHidden);
  const ArtHandle lockedGroup = AddGroup(group, host::kArtLocked);
  const ArtHandle inside = AddPath(lockedGroup, Polyline(Zigzag({0, 300}, 0, 6, 20, {0.3, -0.3})));
  const host::LayerId lockedLayer = AddLayer(true, false);
  const ArtHandle onLocked =
      AddPath(LayerGroup(lockedLayer), Polyline(Zigzag({0, 400}, 0, 6, 20, {0.3, -0.3})));
  const ArtHandle untouchable[] = {locked, hidden, inside, onLocked};

  std::vector<host::PathArt> before;
  for (ArtHandle path : untouchable) before.push_back(Body(path));
  // Searches find only the usable path, however often they run.
  for (int round = 0; round < 3; ++round) {
    Search();
    for (ArtHandle path : untouchable) EXPECT_TRUE(SelectedAnchors(path).empty());
  }
  // Anchors shown selected on art that is not usable, with the plug-in's
  // selection still pending, are left alone.
  SelectAll(usable);
  for (ArtHandle path : untouchable) {
    SetStates(path, std::vector<int>(6, 1));
  }
  SetSelectionPending(true);
  ASSERT_TRUE(Align());
  EXPECT_EQ(Body(usable).SegmentCount(), 2);
  for (size_t i = 0; i < before.size(); ++i) {
    host::PathArt expected = before[i];
    expected.SetAllSelectStates(host::SegmentSelectState::kAnchor);
    EXPECT_EQ(Body(untouchable[i]), expected) << i;
  }
}

// Random open and closed paths, straight and curved, with coincident anchors,
// and random selections: aligning never writes a non-finite coordinate, adds
// an anchor, opens or closes a path, or touches a path without selected
// anchors, and gives one answer for one input.
TEST_F(AlignPointsTest, PropertiesOverRandomPathsAndSelections) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    NextCase();
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const ArtHandle group = FirstLayerGroup();
    std::vector<ArtHandle> paths;
    for (int p = 0; p < 6; ++p) {
      const int count = 1 + static_cast<int>(unit(random) * 14);
      std::vector<TestAnchor> anchors;
      const float h0 = 600 * unit(random), v0 = 600 * unit(random);
      for (int i = 0; i < count; ++i) {
        TestAnchor a = Straight(h0 + 20 * i + unit(random), v0 + 3 * unit(random));
        if (unit(random) < 0.2f && i > 0) a.p = anchors.back().p;  // coincident with the previous
        if (unit(random) < 0.4f) {
          a.in = {a.p.h - 5 * unit(random), a.p.v + 5 * unit(random)};
          a.out = {a.p.h + 5 * unit(random), a.p.v - 5 * unit(random)};
          a.corner = unit(random) < 0.5f;
        } else {
          a.in = a.out = a.p;
        }
        anchors.push_back(a);
      }
      paths.push_back(AddPath(group, anchors, unit(random) < 0.5f));
    }
    for (ArtHandle path : paths) {
      if (unit(random) < 0.3f) continue;
      std::vector<int> selected;
      for (int i = 0; i < Body(path).SegmentCount(); ++i) {
        if (unit(random) < 0.6f) selected.push_back(i);
      }
      if (!selected.empty()) SelectAnchors(path, selected);
    }
    gGlobals->AlignPointUseRefAngle = seed % 2;
    gGlobals->alignReferenceAngle = 45.0 * (seed % 4);

    const host::Document original = Doc();
    std::vector<host::PathArt> before;
    for (ArtHandle path : paths) before.push_back(Body(path));
    Align();
    const host::Document first = Doc();
    for (size_t i = 0; i < paths.size(); ++i) {
      const host::PathArt& after = Body(paths[i]);
      EXPECT_EQ(after.Closed(), before[i].Closed());
      EXPECT_LE(after.SegmentCount(), before[i].SegmentCount());
      for (const host::PathSegment& s : after.Segments())
        ASSERT_TRUE(Finite(s.p) && Finite(s.in) && Finite(s.out));
      if (!before[i].AnySegmentSelected()) {
        EXPECT_EQ(after, before[i]) << "an unselected path changed";
      }
    }
    Doc() = original;
    SetSelectionPending(false);
    Align();
    EXPECT_TRUE(Doc().SameContent(first)) << "the same input gave another output";

    // Searching and aligning until nothing is left comes to an end.
    Doc() = original;
    ASSERT_EQ(DeselectAll(nullptr), kNoError);
    int rounds = 0;
    while (Search()) {
      ASSERT_LT(++rounds, 200) << "the search never runs out";
      Align();
    }
  }
}

}  // namespace
}  // namespace contorneum
