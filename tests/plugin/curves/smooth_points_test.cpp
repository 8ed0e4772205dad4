// Smooth Points on documents built in the tests: which joins are candidates,
// the searches that select them, the smoothing of the selected ones and the
// angle read back from a selection.
#include "tools/smooth_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "path_correction_fixture.h"

namespace contorneum {
namespace {

using SmoothPointsTest = PathCorrectionTest;

constexpr double kPi = 3.14159265358979323846;

RealPoint Towards(RealPoint from, double degrees, double length) {
  const double a = degrees * kPi / 180;
  return {static_cast<float>(from.h + length * std::cos(a)),
          static_cast<float>(from.v + length * std::sin(a))};
}

// An open path of three anchors whose middle one is the join under test.
std::vector<TestAnchor> Join(TestAnchor middle) {
  return {Smooth({-20, 0}, {-20, 0}, {-15, 0}), middle, Smooth({20, 3}, {15, 3}, {20, 3})};
}

// A corner at the origin: in handle arriving along the x axis, out handle
// leaving at the given angle.
TestAnchor Corner(double outDegrees, bool inReal = true, bool outReal = true) {
  TestAnchor anchor{{0, 0},
                    inReal ? RealPoint{-5, 0} : RealPoint{0, 0},
                    outReal ? Towards({0, 0}, outDegrees, 5) : RealPoint{0, 0},
                    true};
  return anchor;
}

TEST_F(SmoothPointsTest, CandidatesAreCornersWhoseCurvesGoOnAlmostStraight) {
  const double limit = std::sin(10 * kPi / 180);
  struct Case {
    const char* name;
    TestAnchor middle;
    bool candidate;
  };
  TestAnchor notCorner = Corner(5);
  notCorner.corner = false;
  // The next anchor's in handle is (15, 3): 11.3 degrees from the x axis.
  TestAnchor tinyOut = Corner(0, true, false);
  tinyOut.out = RealPoint{0.00001f, 0.00002f};
  const Case cases[] = {
      {"five degrees", Corner(5), true},
      {"fifteen degrees", Corner(15), false},
      {"turning back", Corner(180), true},
      {"almost turning back", Corner(176), true},
      {"smooth already", notCorner, false},
      {"both handles retracted", Corner(0, false, false), false},
      {"retracted out handle, judged by the next in handle", Corner(0, true, false), false},
      {"a handle a hair off its anchor is retracted", tinyOut, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NextCase();
    ArtHandle path = AddTestPath(Join(c.middle), false);
    int32_t anchor = 7;
    ASSERT_EQ(FindSmoothPoint(path, -1, limit, &anchor), kNoError);
    EXPECT_EQ(anchor, c.candidate ? 1 : -1);
  }
  // With a wider limit the next curve's handle makes the retracted join a
  // candidate, also when the handle is a hair off its anchor.
  for (const TestAnchor& middle : {Corner(0, true, false), tinyOut}) {
    NextCase();
    ArtHandle path = AddTestPath(Join(middle), false);
    int32_t anchor = -1;
    ASSERT_EQ(FindSmoothPoint(path, -1, std::sin(12 * kPi / 180), &anchor), kNoError);
    EXPECT_EQ(anchor, 1);
  }
}

TEST_F(SmoothPointsTest, CollinearStraightCornersAreNeverCandidates) {
  ArtHandle path = AddTestPath({Straight(0, 0), Straight(10, 0), Straight(20, 0), Straight(20, 10)}, true);
  int32_t anchor = 0;
  ASSERT_EQ(FindSmoothPoint(path, -1, 1.0, &anchor), kNoError);
  EXPECT_EQ(anchor, -1);
}

TEST_F(SmoothPointsTest, FindGoesAroundAClosedPathAndStopsAtTheEndOfAnOpenOne) {
  // Every anchor of the zigzag is a candidate at a sine limit of 1.
  std::vector<TestAnchor> anchors;
  for (int i = 0; i < 5; ++i) {
    const float h = 10.0f * i, v = (i % 2) * 3.0f;
    anchors.push_back({{h, v}, {h - 3, v + 1}, {h + 3, v - 1}, true});
  }
  struct Case {
    bool closed;
    int32_t start;
    int32_t expected;
  };
  const Case cases[] = {{true, -1, 0}, {true, 2, 3},   {true, 4, 0}, {false, -1, 1},
                        {false, 2, 3}, {false, 3, -1}, {false, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.closed << " " << c.start);
    NextCase();
    ArtHandle path = AddTestPath(anchors, c.closed);
    int32_t anchor = 9;
    ASSERT_EQ(FindSmoothPoint(path, c.start, 1.0, &anchor), kNoError);
    EXPECT_EQ(anchor, c.expected);
  }
  // A start outside the path is refused rather than searched for ever.
  NextCase();
  ArtHandle path = AddTestPath(anchors, true);
  int32_t anchor = 0;
  EXPECT_EQ(FindSmoothPoint(path, 5, 1.0, &anchor), kBadParameterError);
  EXPECT_EQ(anchor, -1);
}

TEST_F(SmoothPointsTest, SearchNextDoesNotWrapPastTheEndToAnchorsBeforeTheSelection) {
  gGlobals->SmoothTolerance = 10;
  // Candidates at anchors 0 and 2 of a closed path.
  const std::vector<TestAnchor> anchors = {Corner(3), Straight(10, 20),
                                           Smooth({30, 20}, {25, 20}, {35, 20.5f}), Straight(30, -20)};
  std::vector<TestAnchor> placed = anchors;
  placed[2].corner = true;
  struct Case {
    std::vector<int> states;
    int expected;  // -1: none
  };
  const Case cases[] = {{{}, 0}, {{1, 0, 0, 0}, 2}, {{0, 0, 1, 0}, -1}, {{0, 1, 0, 0}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.states));
    NextCase();
    gGlobals->SmoothTolerance = 10;
    ArtHandle path = AddTestPath(placed, true, c.states);
    bool found = false;
    ASSERT_EQ(SearchNextSmooth(nullptr, &found), kNoError);
    EXPECT_EQ(found, c.expected >= 0);
    if (found && c.expected >= 0) {
      EXPECT_EQ(States(path)[c.expected], 1);
    }
  }
}

TEST_F(SmoothPointsTest, SearchAllSelectsEveryCandidateButNeverTheEndsOfAnOpenPath) {
  gGlobals->SmoothTolerance = 10;
  // Ends with handles that would be candidates if they were joins.
  const std::vector<TestAnchor> anchors = {
      {{-20, 0}, {-25, 0}, {-15, 0}, true}, Corner(4), Corner(30), {{20, 0}, {15, 0}, {25, 0}, true}};
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed);
    NextCase();
    gGlobals->SmoothTolerance = 10;
    std::vector<TestAnchor> placed = anchors;
    placed[2].p = {0, 10};
    placed[2].in = {-5, 10};
    placed[2].out = Towards({0, 10}, 30, 5);
    ArtHandle path = AddTestPath(placed, closed);
    bool found = false;
    ASSERT_EQ(SearchAllSmooth(nullptr, &found), kNoError);
    EXPECT_TRUE(found);
    const std::vector<int> states = States(path);
    EXPECT_EQ(states[1], 1);
    EXPECT_EQ(states[2], 0);
    if (!closed) {
      EXPECT_EQ(states[0], 0);
      EXPECT_EQ(states[3], 0);
    }
  }
}

double Cross(RealPoint a, RealPoint b, RealPoint c) {
  return (double{b.h} - a.h) * (double{c.v} - a.v) - (double{b.v} - a.v) * (double{c.h} - a.h);
}

TEST_F(SmoothPointsTest, SmoothingPutsTheAnchorAndItsHandlesOnOneLine) {
  // Both handles real: the anchor goes to the foot of the line through
  // (I + 4 p + O) / 6 = (-1/3, 1/2) along O - I = (10, 1).
  const TestAnchor both{{0, 0}, {-6, 1}, {4, 2}, true};
  ArtHandle path = AddTestPath(Join(both), false, {0, 1, 0});
  bool found = false;
  ASSERT_EQ(SmoothPoints(nullptr, &found), kNoError);
  ASSERT_TRUE(found);
  const host::PathSegment smoothed = Body(path).Segments()[1];
  EXPECT_FALSE(smoothed.corner);
  EXPECT_NEAR(Cross(smoothed.in, smoothed.p, smoothed.out), 0, 1e-4);
  const double along = (1.0 / 3 * 10 - 0.5 * 1) / 101;  // (p - K) . d / |d|^2
  EXPECT_NEAR(smoothed.p.h, -1.0 / 3 + along * 10, 1e-5);
  EXPECT_NEAR(smoothed.p.v, 0.5 + along * 1, 1e-5);

  // One real handle: the anchor stays, the handle turns onto the line to the
  // neighbouring curve's handle.
  NextCase();
  path = AddTestPath(Join(Corner(0, true, false)), false, {0, 1, 0});
  ASSERT_EQ(SmoothPoints(nullptr, &found), kNoError);
  ASSERT_TRUE(found);
  const host::PathSegment turned = Body(path).Segments()[1];
  EXPECT_TRUE(SamePoint(turned.p, {0, 0}));
  EXPECT_TRUE(SamePoint(turned.out, {0, 0}));
  EXPECT_NEAR(Cross(turned.in, turned.p, {15, 3}), 0, 1e-4);
  EXPECT_LT(turned.in.h, 0);
  EXPECT_FALSE(turned.corner);
}

TEST_F(SmoothPointsTest, SmoothingLeavesJoinsWithoutADirectionAndTheEndsOfAnOpenPath) {
  struct Case {
    const char* name;
    std::vector<TestAnchor> anchors;
    bool closed;
    std::vector<int> states;
    bool readable;  // the angle of the join can be read
  };
  // Handles on one point across the anchor: no line to put them on, yet a
  // reversal with an angle of 0.
  const TestAnchor folded{{0, 0}, {3, 3}, {3, 3}, true};
  const Case cases[] = {
      {"handles on one point", Join(folded), false, {0, 1, 0}, true},
      {"no real handle", Join(Corner(0, false, false)), false, {0, 1, 0}, false},
      {"coincident neighbour",
       {Straight(0, 0), {{0, 0}, {-3, 1}, {0, 0}, true}, Straight(0, 0)},
       true,
       {0, 1, 0},
       false},
      {"neighbour a hair away",
       {Straight(0, 0), {{0, 0}, {-3, 1}, {0, 0}, true}, Straight(0.00003f, 0.00004f)},
       true,
       {0, 1, 0},
       false},
      {"ends of an open path", Join(Corner(0)), false, {1, 0, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NextCase();
    ArtHandle path = AddTestPath(c.anchors, c.closed, c.states);
    const host::PathArt before = Body(path);
    bool found = true;
    ASSERT_EQ(SmoothPoints(nullptr, &found), kNoError);
    EXPECT_FALSE(found);
    EXPECT_EQ(Body(path), before);
    double angle = -1;
    ASSERT_EQ(ReadSmoothAngle(nullptr, &angle, &found), kNoError);
    EXPECT_EQ(found, c.readable);
    EXPECT_EQ(angle, c.readable ? 0.01 : -1);
  }
}

TEST_F(SmoothPointsTest, ReadAngleGivesTheLargestAnglePlusAHundredthThatSearchAllFindsAgain) {
  const double angles[] = {3, 17.5, 8};
  std::vector<TestAnchor> anchors = {Smooth({-20, 0}, {-20, 0}, {-15, 0})};
  for (int i = 0; i < 3; ++i) {
    const RealPoint p{10.0f * i, 0};
    anchors.push_back({p, {p.h - 3, p.v}, Towards(p, angles[i], 3), true});
  }
  anchors.push_back(Straight(40, 0));
  ArtHandle path = AddTestPath(anchors, false, {0, 1, 1, 1, 0});
  double angle = 0;
  bool found = false;
  ASSERT_EQ(ReadSmoothAngle(nullptr, &angle, &found), kNoError);
  ASSERT_TRUE(found);
  EXPECT_NEAR(angle, 17.51, 1e-3);

  gGlobals->SmoothTolerance = angle;
  ASSERT_EQ(SearchAllSmooth(nullptr, &found), kNoError);
  EXPECT_TRUE(found);
  EXPECT_EQ(States(path), (std::vector<int>{0, 1, 1, 1, 0}));
  gGlobals->SmoothTolerance = angle - 0.02;
  ASSERT_EQ(SearchAllSmooth(nullptr, &found), kNoError);
  EXPECT_EQ(States(path), (std::vector<int>{0, 1, 0, 1, 0}));
}

TEST_F(SmoothPointsTest, AnglesBeyondARightAngleAreHeldAtIt) {
  // A join at 120 degrees has the sine of 60: only a limit of 90 finds it.
  for (double setting : {90.0, 150.0}) {
    SCOPED_TRACE(setting);
    NextCase();
    gGlobals->SmoothTolerance = setting;
    ArtHandle path = AddTestPath(Join(Corner(120)), false);
    bool found = false;
    ASSERT_EQ(SearchAllSmooth(nullptr, &found), kNoError);
    EXPECT_TRUE(found);
    EXPECT_EQ(States(path)[1], 1);
  }
}

TEST_F(SmoothPointsTest, SearchAllThenSmoothKeepsPathsFiniteAndTheirShapeOverRandomPaths) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    NextCase();
    gGlobals->SmoothTolerance = seed % 2 == 0 ? 10 : 45;
    std::mt19937 random(seed);
    std::vector<ArtHandle> paths;
    std::vector<bool> closed;
    std::vector<size_t> counts;
    for (int shape = 0; shape < 10; ++shape) {
      const std::vector<TestAnchor> anchors = RandomAnchors(random, shape);
      closed.push_back(shape % 3 != 2);
      counts.push_back(anchors.size());
      paths.push_back(AddTestPath(anchors, closed.back()));
    }
    const host::Document original = Doc();
    bool found = false;
    ASSERT_EQ(SearchAllSmooth(nullptr, &found), kNoError);
    ASSERT_EQ(SmoothPoints(nullptr, &found), kNoError);
    const host::Document first = Doc();
    for (size_t i = 0; i < paths.size(); ++i) {
      const host::PathArt& body = Body(paths[i]);
      EXPECT_EQ(body.Closed(), closed[i]);
      EXPECT_EQ(static_cast<size_t>(body.SegmentCount()), counts[i]);
      for (int32_t k = 0; k < body.SegmentCount(); ++k) {
        const host::PathSegment& segment = body.Segments()[k];
        ASSERT_TRUE(Finite(segment.p) && Finite(segment.in) && Finite(segment.out));
        if (body.SelectState(k) == host::SegmentSelectState::kAnchor) {
          EXPECT_FALSE(segment.corner);
          const double size = std::hypot(segment.in.h - segment.out.h, segment.in.v - segment.out.v);
          EXPECT_LE(std::fabs(Cross(segment.in, segment.p, segment.out)), 1e-3 * (1 + size * size));
        }
      }
    }
    SetSelectionPending(false);
    Doc() = original;
    ASSERT_EQ(SearchAllSmooth(nullptr, &found), kNoError);
    ASSERT_EQ(SmoothPoints(nullptr, &found), kNoError);
    EXPECT_TRUE(Doc().SameContent(first)) << "the same paths gave another result";
  }
}

}  // namespace
}  // namespace contorneum
