// Simplify Path on documents built in the tests: the measures of removing
// anchors, the searches that select them, the apply that merges or cuts the
// selected runs, and the tolerance read back from a selection.
#include "tools/simplify_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "curves/chain_merge.h"
#include "path_correction_fixture.h"
#include "tools/art_filters.h"

namespace contorneum {
namespace {

using SimplifyPathTest = PathCorrectionTest;

// Two straight legs of length L meeting at a right angle at anchor 1.
std::vector<TestAnchor> RightAngle(float legs) {
  return {Straight(0, legs), Straight(0, 0), Straight(legs, 0)};
}

TEST_F(SimplifyPathTest, RightAngleMeasuresASixteenthOfItsLegsSquaredAndIsFoundUpToSixteenTolerances) {
  struct Case {
    float legs;
    bool found;
  };
  // The default tolerance 0.15 finds legs up to 2.4.
  const Case cases[] = {{1.0f, true}, {2.39f, true}, {2.41f, false}, {10.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legs);
    NextCase();
    SetSelectionPending(false);
    gGlobals->SuppPointsTolerance = 0.15;
    ArtHandle path = AddTestPath(RightAngle(c.legs), false);
    double measure = 0;
    ASSERT_EQ(RemovalMeasure(path, 1, &measure), kNoError);
    EXPECT_NEAR(measure, c.legs * c.legs / 256.0, 1e-6 * c.legs * c.legs);
    bool found = false;
    ASSERT_EQ(SearchNextSection(nullptr, &found), kNoError);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(States(path), (c.found ? std::vector<int>{0, 1, 0} : std::vector<int>{0, 0, 0}));
  }
}

TEST_F(SimplifyPathTest, AnchorOnTheLineBetweenItsNeighboursCostsNothing) {
  // Halfway and off centre: one-third handles keep the speed even, so the
  // merged line matches exactly.
  for (float middle : {5.0f, 3.0f}) {
    SCOPED_TRACE(middle);
    NextCase();
    gGlobals->SuppPointsTolerance = 1e-6;
    ArtHandle path = AddTestPath({Straight(0, 0), Straight(middle, 0), Straight(10, 0)}, false);
    double measure = 1;
    ASSERT_EQ(RemovalMeasure(path, 1, &measure), kNoError);
    EXPECT_LT(measure, 1e-10);
    bool found = false;
    ASSERT_EQ(SearchNextSection(nullptr, &found), kNoError);
    EXPECT_TRUE(found);
    EXPECT_EQ(States(path), (std::vector<int>{0, 1, 0}));
  }
}

TEST_F(SimplifyPathTest, OpenEndsAreJudgedByTheSizeOfTheirEndCurve) {
  ArtHandle path =
      AddTestPath({Smooth({0, 0}, {0, 0}, {3, 4}), Straight(6, 0), Smooth({10, 0}, {8, -2}, {10, 0})}, false);
  double first = 0, last = 0;
  ASSERT_EQ(RemovalMeasure(path, 0, &first), kNoError);
  ASSERT_EQ(RemovalMeasure(path, 2, &last), kNoError);
  EXPECT_DOUBLE_EQ(first, 6.0 * 6.0 + 4.0 * 4.0);  // (0,0) (3,4) (6,0) (6,0)
  EXPECT_DOUBLE_EQ(last, 4.0 * 4.0 + 2.0 * 2.0);   // (6,0) (6,0) (8,-2) (10,0)
}

TEST_F(SimplifyPathTest, SelectedEndRunsOfAnOpenPathAreCutOffNotMerged) {
  const std::vector<TestAnchor> anchors = {Straight(0, 0), Smooth({10, 0}, {8, -1}, {12, 1}),
                                           Smooth({20, 5}, {18, 4}, {22, 6}), Straight(30, 5),
                                           Straight(40, 0)};
  struct Case {
    std::vector<int> states;
    std::vector<int> kept;  // indices of the original anchors left, unchanged
  };
  const Case cases[] = {
      {{1, 0, 0, 0, 0}, {1, 2, 3, 4}}, {{1, 1, 0, 0, 0}, {2, 3, 4}}, {{0, 0, 0, 0, 1}, {0, 1, 2, 3}},
      {{0, 0, 0, 1, 1}, {0, 1, 2}},    {{1, 0, 0, 1, 1}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.states));
    NextCase();
    ArtHandle path = AddTestPath(anchors, false, c.states);
    bool found = false;
    ASSERT_EQ(SimplifySections(nullptr, &found), kNoError);
    EXPECT_TRUE(found);
    ASSERT_EQ(Body(path).SegmentCount(), static_cast<int16_t>(c.kept.size()));
    EXPECT_FALSE(Body(path).Closed());
    for (size_t i = 0; i < c.kept.size(); ++i) {
      const host::PathSegment& segment = Body(path).Segments()[i];
      const TestAnchor& original = anchors[c.kept[i]];
      EXPECT_TRUE(SamePoint(segment.p, original.p) && SamePoint(segment.in, original.in) &&
                  SamePoint(segment.out, original.out))
          << "anchor " << i;
    }
  }
}

TEST_F(SimplifyPathTest, SelectingEveryAnchorDeletesThePath) {
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed);
    NextCase();
    ArtHandle kept = AddTestPath({Straight(0, 0), Straight(5, 5), Straight(9, 0)}, closed);
    ArtHandle path =
        AddTestPath({Straight(0, 0), Straight(5, 5), Straight(9, 0), Straight(4, -3)}, closed, {1, 1, 1, 1});
    bool found = false;
    ASSERT_EQ(SimplifySections(nullptr, &found), kNoError);
    EXPECT_TRUE(found);
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(Exists(kept));
  }
}

// Anchors on a circle of radius 50 with tangent handles.
std::vector<TestAnchor> Circle(int count) {
  std::vector<TestAnchor> anchors;
  const double step = 2 * 3.14159265358979 / count;
  const double handle = 50 * 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < count; ++i) {
    const double a = step * i;
    const float h = static_cast<float>(50 * std::cos(a)), v = static_cast<float>(50 * std::sin(a));
    const float th = static_cast<float>(-std::sin(a) * handle), tv = static_cast<float>(std::cos(a) * handle);
    anchors.push_back(Smooth({h, v}, {h - th, v - tv}, {h + th, v + tv}));
  }
  return anchors;
}

TEST_F(SimplifyPathTest, RunOfAClosedPathIsMergedAsOneSectionAlsoWhenItWrapsPastAnchorZero) {
  const std::vector<TestAnchor> anchors = Circle(6);
  struct Case {
    std::vector<int> states;
    int before, after;      // the anchors around the run
    std::vector<int> kept;  // original indices, in order
  };
  const Case cases[] = {
      {{0, 1, 1, 0, 0, 0}, 0, 3, {0, 3, 4, 5}},
      {{1, 0, 0, 0, 1, 1}, 3, 1, {1, 2, 3}},  // 4, 5, 0: truncate, then delete from 0
      {{1, 1, 0, 0, 0, 1}, 4, 2, {2, 3, 4}},
      {{1, 1, 1, 1, 1, 0}, 5, 5, {5}},  // all but one: the last anchor closes on itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.states));
    NextCase();
    ArtHandle path = AddTestPath(anchors, true, c.states);
    // The oracle: the chain from the anchor before the run to the one after.
    std::vector<RealPoint> chain;
    int count = 0;
    for (int state : c.states) count += state;
    for (int i = 0; i <= count; ++i) {
      const TestAnchor& a = anchors[(c.before + i) % 6];
      const TestAnchor& b = anchors[(c.before + i + 1) % 6];
      if (i == 0) chain.push_back(a.p);
      chain.insert(chain.end(), {a.out, b.in, b.p});
    }
    ASSERT_EQ(MergeChain(chain.data(), count + 1, nullptr), kNoError);

    bool found = false;
    ASSERT_EQ(SimplifySections(nullptr, &found), kNoError);
    EXPECT_TRUE(found);
    EXPECT_TRUE(Body(path).Closed());
    ASSERT_EQ(Body(path).SegmentCount(), static_cast<int16_t>(c.kept.size()));
    for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_TRUE(SamePoint(Points(path)[i], anchors[c.kept[i]].p));
    const auto segments = Body(path).Segments();
    const auto at = [&](int original) {
      for (size_t i = 0; i < c.kept.size(); ++i)
        if (c.kept[i] == original) return segments[i];
      return host::PathSegment{};
    };
    EXPECT_TRUE(SamePoint(at(c.before).out, chain[1]));
    EXPECT_TRUE(SamePoint(at(c.after).in, chain[chain.size() - 2]));
  }
}

TEST_F(SimplifyPathTest, MergeNeverGrowsAPathWhateverTheFirstIndex) {
  struct Case {
    bool closed;
    int32_t b, c;
    ErrorCode result;
    int16_t count;
  };
  const Case cases[] = {
      {true, 7, 2, kNoError, 4},   // 7 is anchor 1
      {true, -1, 2, kNoError, 4},  // anchor 5: wraps
      {true, 5, 5, kNoError, 1},
      {true, 2, 6, kNoError, 6},  // every anchor: nothing to merge onto
      {true, 2, 0, kNoError, 6},
      {false, 0, 2, kCannotSimplifyError, 6},
      {false, 4, 2, kCannotSimplifyError, 6},
      {false, 9, 1, kCannotSimplifyError, 6},
      {false, 1, 4, kNoError, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.closed << " " << c.b << " " << c.c);
    NextCase();
    ArtHandle path = AddTestPath(Circle(6), c.closed);
    EXPECT_EQ(MergeSection(path, c.b, c.c, nullptr), c.result);
    EXPECT_EQ(Body(path).SegmentCount(), c.count);
    EXPECT_EQ(Body(path).Closed(), c.closed);
  }
}

TEST_F(SimplifyPathTest, SectionOfZeroLengthHasNoMeasureAndIsRemovedWithoutUndefinedCoordinates) {
  const std::vector<TestAnchor> anchors = {Straight(0, 0), Straight(5, 5), Straight(5, 5), Straight(5, 5),
                                           Straight(9, 0)};
  ArtHandle path = AddTestPath(anchors, false);
  double measure = 0;
  ASSERT_EQ(MergeSection(path, 2, 1, &measure), kNoError);
  EXPECT_FALSE(std::isnan(measure));

  // Selected by hand, the coincident anchor goes and the path stays finite.
  SetStates(path, {0, 0, 1, 0, 0});
  SetAttributes(path, host::kArtSelected, host::kArtSelected);
  bool found = false;
  ASSERT_EQ(SimplifySections(nullptr, &found), kNoError);
  EXPECT_EQ(Body(path).SegmentCount(), 4);
  for (const host::PathSegment& segment : Body(path).Segments())
    EXPECT_TRUE(Finite(segment.p) && Finite(segment.in) && Finite(segment.out));

  // Every anchor on one point: a section without length has no measure, so
  // there is nothing to read (at (3, 3) the single-precision chords leave a
  // length of rounding, and a tiny finite measure).
  for (float at : {0.0f, 3.0f}) {
    SCOPED_TRACE(at);
    NextCase();
    AddTestPath({Straight(at, at), Straight(at, at), Straight(at, at)}, true, {0, 1, 0});
    double tolerance = -1;
    found = true;
    ASSERT_EQ(ReadSimplifyTolerance(nullptr, &tolerance, &found), kNoError);
    EXPECT_EQ(found, at != 0);
    EXPECT_TRUE(at == 0 ? tolerance == -1 : std::fabs(tolerance - 0.01) < 1e-6) << tolerance;
  }
}

TEST_F(SimplifyPathTest, SearchNextStartsAfterTheFirstSelectedAnchorAndBeepsAfterTheLast) {
  // Collinear anchors 1, 2 and 4 are found; 3 is a corner, 0 and 5 are ends.
  const std::vector<TestAnchor> line = {Straight(0, 0),  Straight(5, 0),   Straight(10, 0),
                                        Straight(20, 0), Straight(20, 10), Straight(20, 20)};
  struct Case {
    int selectedPath;  // -1: nothing selected
    int selectedAnchor;
    int state;
    int foundPath;  // -1: nothing found
    int foundAnchor;
  };
  const Case cases[] = {
      {-1, 0, 0, 0, 1}, {0, 1, 1, 0, 2}, {0, 2, 1, 0, 4},
      {0, 0, 1, 0, 1},  {0, 3, 2, 0, 4},  // an in handle counts as the selection too
      {0, 4, 1, 1, 1},                    // past the selection, the next path is searched from its start
      {1, 1, 1, 1, 2},                    // a path before the selection is not searched
      {1, 4, 1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selectedPath << " " << c.selectedAnchor);
    NextCase();
    gGlobals->SuppPointsTolerance = 0.15;
    ArtHandle paths[2];
    std::vector<int> states[2];
    for (int i = 0; i < 2; ++i) {
      states[i].assign(line.size(), 0);
      if (i == c.selectedPath) states[i][c.selectedAnchor] = c.state;
      paths[i] = AddTestPath(line, false, i == c.selectedPath ? states[i] : std::vector<int>{});
    }
    const int32_t beeps = Beeps();
    bool found = false;
    ASSERT_EQ(SearchNextSection(nullptr, &found), kNoError);
    EXPECT_EQ(found, c.foundPath >= 0);
    EXPECT_EQ(Beeps(), beeps + (found ? 0 : 1));
    EXPECT_EQ(SelectionPending(), found);
    // Deselecting a path deselects its anchors; the anchor found alone stays.
    for (int i = 0; i < 2; ++i) states[i].assign(line.size(), 0);
    if (found) states[c.foundPath][c.foundAnchor] = 1;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(States(paths[i]), states[i]) << "path " << i;
      EXPECT_EQ(Selected(paths[i]), found && i == c.foundPath) << "path " << i;
    }
  }
}

TEST_F(SimplifyPathTest, SimplifyThenSearchNextGoesOnAfterTheMergedCurve) {
  gGlobals->SuppPointsTolerance = 0.15;
  ArtHandle path = AddTestPath(
      {Straight(0, 0), Straight(5, 0), Straight(10, 0), Straight(15, 0), Straight(20, 0), Straight(20, 10)},
      false);
  bool found = false;
  ASSERT_EQ(SearchNextSection(nullptr, &found), kNoError);
  ASSERT_EQ(States(path), (std::vector<int>{0, 1, 0, 0, 0, 0}));
  ASSERT_EQ(SimplifySections(nullptr, &found), kNoError);
  ASSERT_EQ(Body(path).SegmentCount(), 5);
  ASSERT_EQ(SearchNextSection(nullptr, &found), kNoError);
  EXPECT_TRUE(found);
  EXPECT_EQ(States(path)[2], 1) << "the anchor at 15 is next after the merged curve";
}

TEST_F(SimplifyPathTest, SearchAllGrowsRunsWhileTheirMergeStaysWithinTheTolerance) {
  gGlobals->SuppPointsTolerance = 0.15;
  // Collinear anchors 1 .. 3 merge as one run; anchor 4 turns a right angle
  // with legs of 10 (0.39 > 0.0225).
  ArtHandle path = AddTestPath(
      {Straight(0, 0), Straight(10, 0), Straight(20, 0), Straight(30, 0), Straight(40, 0), Straight(40, 10)},
      false);
  bool found = false;
  ASSERT_EQ(SearchAllSections(nullptr, &found), kNoError);
  EXPECT_TRUE(found);
  EXPECT_EQ(States(path), (std::vector<int>{0, 1, 1, 1, 0, 0}));
}

// A gentle polyline arc: each anchor alone is acceptable, but the bend of a
// run grows with its length.
std::vector<TestAnchor> Arc(const std::vector<float>& turns) {
  std::vector<TestAnchor> anchors = {Straight(0, 0)};
  double h = 0, v = 0, heading = 0;
  for (float turn : turns) {
    h += 10 * std::cos(heading);
    v += 10 * std::sin(heading);
    anchors.push_back(Straight(static_cast<float>(h), static_cast<float>(v)));
    heading += turn;
  }
  h += 10 * std::cos(heading);
  v += 10 * std::sin(heading);
  anchors.push_back(Straight(static_cast<float>(h), static_cast<float>(v)));
  return anchors;
}

TEST_F(SimplifyPathTest, SearchAllRestartsARunThatCannotGrowAtAnAnchorCheaperThanTheLast) {
  // Turns at anchors 1 .. 6 (radians).
  struct Case {
    std::vector<float> turns;
    std::vector<int> states;
  };
  const Case cases[] = {
      // Anchor 3 does not fit the run 1 .. 3 and costs less than 2: the run
      // starts again at 3, and 2 is let go so that the runs stay apart.
      {{0.05f, 0.05f, 0.02f, 0.02f, 0.02f, 0.3f}, {0, 1, 0, 1, 1, 1, 0, 0}},
      // Costing more than 2: no new run at 3; one starts at 4.
      {{0.05f, 0.05f, 0.055f, 0.02f, 0.02f, 0.3f}, {0, 1, 1, 0, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.turns));
    NextCase();
    ArtHandle path = AddTestPath(Arc(c.turns), false);
    // The tolerance admits every single anchor but the sharp one, and not the
    // run 1 .. 3. (City-block lengths make the measure of a turn depend on
    // its heading too, so the turns are not compared among themselves.)
    double singles[7] = {};
    for (int j = 1; j <= 6; ++j) ASSERT_EQ(RemovalMeasure(path, j, &singles[j]), kNoError);
    const double limit = 1.001 * *std::max_element(singles + 1, singles + 6);
    gGlobals->SuppPointsTolerance = std::sqrt(limit);
    for (int j = 1; j <= 5; ++j) ASSERT_LE(singles[j], limit) << j;
    ASSERT_GT(singles[6], limit);
    ASSERT_EQ(singles[3] < singles[2], c.states[3] == 1) << "the case's comparison of anchors 2 and 3";
    double run = 0;
    ASSERT_EQ(MergeSection(path, 1, 3, &run), kNoError);
    ASSERT_GT(run, limit);
    double tail = 0;
    ASSERT_EQ(MergeSection(path, 3, 3, &tail), kNoError);
    ASSERT_LE(tail, limit);
    ASSERT_EQ(MergeSection(path, 4, 2, &tail), kNoError);
    ASSERT_LE(tail, limit);

    bool found = false;
    ASSERT_EQ(SearchAllSections(nullptr, &found), kNoError);
    EXPECT_TRUE(found);
    EXPECT_EQ(States(path), c.states);
  }
}

TEST_F(SimplifyPathTest, SearchAllDoesNotJoinRunsAcrossAnchorZeroBeyondTheTolerance) {
  // A gentle zigzag closed by its chord, turned so that anchor 0 lies inside
  // the zigzag: runs may start at anchor 0 and end at the last anchor, which
  // the apply would take as one section through anchor 0. One curve follows a
  // zigzag ever worse as it grows.
  const std::vector<TestAnchor> arc = Arc({0.05f, -0.05f, 0.05f, -0.05f, 0.05f, -0.05f});
  std::vector<TestAnchor> anchors;
  for (int i = 0; i < 8; ++i) anchors.push_back(arc[(i + 3) % 8]);
  ArtHandle path = AddTestPath(anchors, true);
  double singles[8] = {};
  for (int j = 0; j < 8; ++j) ASSERT_EQ(RemovalMeasure(path, j, &singles[j]), kNoError);
  const double limit =
      1.001 * std::max({singles[0], singles[1], singles[2], singles[3], singles[6], singles[7]});
  gGlobals->SuppPointsTolerance = std::sqrt(limit);
  ASSERT_GT(std::min(singles[4], singles[5]), limit) << "the corners of the chord";
  double across = 0;
  ASSERT_EQ(MergeSection(path, 6, 4, &across), kNoError);
  ASSERT_GT(across, limit);

  bool found = false;
  ASSERT_EQ(SearchAllSections(nullptr, &found), kNoError);
  EXPECT_TRUE(found);
  const std::vector<int> states = States(path);
  EXPECT_EQ(states[0], 1);
  EXPECT_EQ(states[6], 1);
  EXPECT_EQ(states[7], 0) << "a run through anchor 0 beyond the tolerance";
}

TEST_F(SimplifyPathTest, ReadToleranceGivesTheSquareRootOfTheMeasurePlusAHundredthThatASearchAccepts) {
  ArtHandle path = AddTestPath(RightAngle(10), false, {0, 1, 0});
  double tolerance = 0;
  bool found = false;
  ASSERT_EQ(ReadSimplifyTolerance(nullptr, &tolerance, &found), kNoError);
  ASSERT_TRUE(found);
  EXPECT_NEAR(tolerance, 10.0 / 16 + 0.01, 1e-6);

  for (double margin : {0.0, -0.02}) {
    SCOPED_TRACE(margin);
    SetStates(path, {0, 0, 0});
    ASSERT_EQ(DeselectAll(nullptr), kNoError);
    gGlobals->SuppPointsTolerance = tolerance + margin;
    ASSERT_EQ(SearchNextSection(nullptr, &found), kNoError);
    EXPECT_EQ(found, margin == 0);
  }
}

TEST_F(SimplifyPathTest, ReadToleranceMeasuresEachRunOnceAndTheWholePathWhenAllIsSelected) {
  const std::vector<TestAnchor> anchors = Circle(6);
  struct Case {
    std::vector<int> states;
    double expected;  // squared
  };
  ArtHandle measured = AddTestPath(anchors, true);
  double wrapped = 0, single = 0;
  ASSERT_EQ(MergeSection(measured, 5, 2, &wrapped), kNoError);
  ASSERT_EQ(MergeSection(measured, 3, 1, &single), kNoError);
  const double diameter = 100 + 2 * 50 * (4.0 / 3.0 * std::tan(3.14159265358979 / 12));
  const Case cases[] = {
      {{1, 0, 0, 0, 0, 1}, wrapped},
      {{1, 0, 0, 1, 0, 1}, std::max(wrapped, single)},
      {{1, 1, 1, 1, 1, 1}, -1},  // the whole path's box, checked below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.states));
    NextCase();
    AddTestPath(anchors, true, c.states);
    double tolerance = 0;
    bool found = false;
    ASSERT_EQ(ReadSimplifyTolerance(nullptr, &tolerance, &found), kNoError);
    ASSERT_TRUE(found);
    if (c.expected >= 0) {
      EXPECT_NEAR(tolerance, std::sqrt(c.expected) + 0.01, 1e-9);
    } else {
      EXPECT_GT(tolerance, std::sqrt(2.0) * 100);
      EXPECT_LT(tolerance, std::sqrt(2.0) * diameter + 0.02);
    }
  }
}

TEST_F(SimplifyPathTest, EndRunsOfAnOpenPathAreMeasuredByEveryCurveTheirCutRemoves) {
  // A run cut off at an end takes the curve to the anchor that becomes the
  // new end with it.
  const std::vector<TestAnchor> anchors = {Straight(0, 0), Straight(1, 0), Straight(3, 0), Straight(10, 0),
                                           Straight(20, 5)};
  struct Case {
    std::vector<int> states;
    double size;  // diagonal of the box of the curves removed
  };
  const Case cases[] = {
      {{1, 0, 0, 0, 0}, 1},
      {{1, 1, 0, 0, 0}, 3},
      {{0, 0, 0, 1, 1}, std::hypot(17.0, 5.0)},
      {{0, 0, 0, 0, 1}, std::hypot(10.0, 5.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.states));
    NextCase();
    AddTestPath(anchors, false, c.states);
    double tolerance = 0;
    bool found = false;
    ASSERT_EQ(ReadSimplifyTolerance(nullptr, &tolerance, &found), kNoError);
    ASSERT_TRUE(found);
    EXPECT_NEAR(tolerance, c.size + 0.01, 1e-6);
  }
}

TEST_F(SimplifyPathTest, SearchAllTakesAWholeClosedPathOnlyWhenItIsWithinTheTolerance) {
  // Every corner of a small triangle is acceptable alone; all three together
  // would delete the path, which only a triangle smaller than the tolerance
  // may be.
  struct Case {
    float side;
    bool deleted;
  };
  const Case cases[] = {{1.0f, false}, {0.05f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    NextCase();
    gGlobals->SuppPointsTolerance = 0.15;
    ArtHandle path =
        AddTestPath({Straight(0, 0), Straight(c.side, 0), Straight(c.side / 2, c.side * 0.866f)}, true);
    for (int j = 0; j < 3; ++j) {
      double single = 0;
      ASSERT_EQ(RemovalMeasure(path, j, &single), kNoError);
      ASSERT_LE(single, 0.0225) << j;
    }
    bool found = false;
    ASSERT_EQ(SearchAllSections(nullptr, &found), kNoError);
    ASSERT_EQ(SimplifySections(nullptr, &found), kNoError);
    EXPECT_EQ(Exists(path), !c.deleted);
  }
}

TEST_F(SimplifyPathTest, NothingSelectedDoesNothing) {
  ArtHandle path = AddTestPath(RightAngle(1), false);
  bool found = true;
  ASSERT_EQ(SimplifySections(nullptr, &found), kNoError);
  EXPECT_FALSE(found);
  EXPECT_EQ(Body(path).SegmentCount(), 3);
  double tolerance = 0;
  found = true;
  ASSERT_EQ(ReadSimplifyTolerance(nullptr, &tolerance, &found), kNoError);
  EXPECT_FALSE(found);
}

// What a user gets from searching everything and simplifying it, over many
// random paths: finite coordinates, closed stays closed, anchors only go
// (those kept do not move and stay in order), and the same every time.
TEST_F(SimplifyPathTest, SearchAllThenSimplifyOnlyRemovesAnchorsOverRandomPaths) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    NextCase();
    gGlobals->SuppPointsTolerance = seed % 3 == 0 ? 2.0 : 0.15;
    std::mt19937 random(seed);
    std::vector<std::vector<TestAnchor>> shapes;
    std::vector<bool> closed;
    std::vector<ArtHandle> paths;
    for (int shape = 0; shape < 10; ++shape) {
      shapes.push_back(RandomAnchors(random, shape));
      closed.push_back(shape % 3 != 2);
      paths.push_back(AddTestPath(shapes.back(), closed.back()));
    }
    const host::Document original = Doc();
    bool found = false;
    ASSERT_EQ(SearchAllSections(nullptr, &found), kNoError);
    ASSERT_EQ(SimplifySections(nullptr, &found), kNoError);
    const host::Document first = Doc();
    for (size_t i = 0; i < paths.size(); ++i) {
      if (!Exists(paths[i])) continue;  // a path small enough to go entirely
      const host::PathArt& body = Body(paths[i]);
      EXPECT_EQ(body.Closed(), closed[i]);
      ASSERT_LE(body.SegmentCount(), static_cast<int16_t>(shapes[i].size()));
      size_t next = 0;  // kept anchors are found in order among the originals
      for (const host::PathSegment& segment : body.Segments()) {
        ASSERT_TRUE(Finite(segment.p) && Finite(segment.in) && Finite(segment.out));
        while (next < shapes[i].size() && !SamePoint(shapes[i][next].p, segment.p)) ++next;
        EXPECT_LT(next, shapes[i].size()) << "an anchor moved or changed order";
        ++next;
      }
    }
    SetSelectionPending(false);
    Doc() = original;
    ASSERT_EQ(SearchAllSections(nullptr, &found), kNoError);
    ASSERT_EQ(SimplifySections(nullptr, &found), kNoError);
    EXPECT_TRUE(Doc().SameContent(first)) << "the same paths gave another result";
  }
}

}  // namespace
}  // namespace contorneum
