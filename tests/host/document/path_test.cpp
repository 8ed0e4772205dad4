/*
 * Drives PathArt through its growing, ranged, selection and resizing calls and checks both the
 * returned ErrorCode and the state left behind. Paths start from Line(), whose anchors carry their
 * own index as h, so an anchor can still be recognised after others are inserted or deleted around
 * it. The tests hold PathArt to one contract: a refused call reports its code and the path keeps
 * its anchors. Select states are kept by anchor, not by position, so they have to move with the
 * anchors on each insert and delete.
 */
#include "document/path.h"

#include <gtest/gtest.h>

#include <vector>

namespace contorneum::host {
namespace {

// Anchor i lies at (i, 0) with both handles on the anchor itself. A count of 0 gives an empty
// path, and p.h tells later which original anchor a segment came from.
std::vector<PathSegment> Line(int32_t count) {
  std::vector<PathSegment> segments(count);
  for (int32_t i = 0; i < count; ++i) {
    const RealPoint p{static_cast<float>(i), 0};
    segments[i] = PathSegment{p, p, p, true};
  }
  return segments;
}

// Every way to grow a path stops at 32767 anchors, and a refusal leaves the path as it was.
TEST(PathArtTest, MoreThan32767SegmentsAreRefusedNeverWrapped) {
  struct Case {
    const char* what;
    int32_t start;
    // The lambdas capture nothing, so they convert to this plain function pointer.
    ErrorCode (*grow)(PathArt&);
    ErrorCode expected;
    int32_t count;
  };
  // The refused counts are ones a 16-bit count would misread: 32768 would become -32768 and 65536
  // would become 0, which looks like a valid request to empty the path.
  const Case cases[] = {
      {"assign 32767", 0, [](PathArt& p) { return p.AssignSegments(Line(32767)); }, kNoError, 32767},
      {"assign 32768", 10, [](PathArt& p) { return p.AssignSegments(Line(32768)); }, kTooManySegmentsError,
       10},
      {"insert to 32767", 32766, [](PathArt& p) { return p.InsertSegments(0, Line(1)); }, kNoError, 32767},
      {"insert past 32767", 32767, [](PathArt& p) { return p.InsertSegments(5, Line(1)); },
       kTooManySegmentsError, 32767},
      {"count 32767", 3, [](PathArt& p) { return p.SetSegmentCount(32767); }, kNoError, 32767},
      {"count 32768", 3, [](PathArt& p) { return p.SetSegmentCount(32768); }, kTooManySegmentsError, 3},
      {"count 65536", 3, [](PathArt& p) { return p.SetSegmentCount(65536); }, kTooManySegmentsError, 3},
  };
  for (const Case& test : cases) {
    PathArt path;
    ASSERT_EQ(path.AssignSegments(Line(test.start)), kNoError);
    // With start 0 there is no anchor 0 to select, so this call itself must be refused.
    ASSERT_EQ(path.SetSelectState(0, SegmentSelectState::kAnchor),
              test.start ? kNoError : kBadParameterError);
    const PathArt before = path;
    EXPECT_EQ(test.grow(path), test.expected) << test.what;
    EXPECT_EQ(path.SegmentCount(), test.count) << test.what;
    if (test.expected != kNoError) {
      EXPECT_EQ(path, before) << test.what;
    }
  }
}

TEST(PathArtTest, RangesOutsideThePathAreRefused) {
  PathArt path;
  ASSERT_EQ(path.AssignSegments(Line(4)), kNoError);
  // Eight segments are more than the largest accepted count, 4, so no accepted case runs past the
  // buffer.
  PathSegment buffer[8];
  struct Case {
    // The range may end exactly at the path's end, so {4, 0} is accepted, while {2, 3} would end
    // at 5. INT32_MAX + 2 overflows int32_t, so a check on the plain sum could let it through.
    int32_t first, count;
    ErrorCode expected;
  };
  const Case cases[] = {
      {0, 4, kNoError},
      {3, 1, kNoError},
      {4, 0, kNoError},
      {-1, 1, kBadParameterError},
      {2, 3, kBadParameterError},
      {0, -1, kBadParameterError},
      {INT32_MAX, 2, kBadParameterError},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(path.GetSegments(test.first, test.count, buffer), test.expected)
        << test.first << "+" << test.count;
    EXPECT_EQ(path.SetSegments(test.first, test.count, buffer), test.expected)
        << test.first << "+" << test.count;
    // Deleting from a copy keeps four anchors in path for the next case.
    PathArt copy = path;
    EXPECT_EQ(copy.DeleteSegments(test.first, test.count), test.expected) << test.first << "+" << test.count;
  }
  EXPECT_EQ(path.GetSegments(0, 1, nullptr), kBadParameterError);
  // Index 4 would append to the four anchors; 5 lies beyond the end.
  EXPECT_EQ(path.InsertSegments(5, Line(1)), kBadParameterError);
  EXPECT_EQ(path.SetSegmentCount(-1), kBadParameterError);
}

TEST(PathArtTest, SelectionStatesFollowTheirAnchors) {
  PathArt path;
  ASSERT_EQ(path.AssignSegments(Line(4)), kNoError);
  ASSERT_EQ(path.SetSelectState(1, SegmentSelectState::kInHandle), kNoError);
  ASSERT_EQ(path.SetSelectState(3, SegmentSelectState::kAnchor), kNoError);
  ASSERT_EQ(path.InsertSegments(1, Line(2)), kNoError);  // anchors 0 n n 1 2 3
  ASSERT_EQ(path.DeleteSegments(4, 1), kNoError);        // anchors 0 n n 1 3
  // The state set on anchor 1 moves to index 3 behind the two inserted anchors. The one on anchor
  // 3 moves to 5, then back to 4 when old anchor 2 goes.
  const SegmentSelectState expected[] = {SegmentSelectState::kNone, SegmentSelectState::kNone,
                                         SegmentSelectState::kNone, SegmentSelectState::kInHandle,
                                         SegmentSelectState::kAnchor};
  ASSERT_EQ(path.SegmentCount(), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(path.SelectState(i), expected[i]) << i;
  EXPECT_EQ(path.Segments()[4].p.h, 3);
  // Reading a state past the end gives kNone, whereas setting one there is an error.
  EXPECT_EQ(path.SelectState(5), SegmentSelectState::kNone);
  EXPECT_EQ(path.SetSelectState(5, SegmentSelectState::kAnchor), kBadParameterError);
  EXPECT_EQ(path.SetSelectState(0, static_cast<SegmentSelectState>(5)), kBadParameterError);
  EXPECT_TRUE(path.AnySegmentSelected());
  path.SetAllSelectStates(SegmentSelectState::kNone);
  EXPECT_FALSE(path.AnySegmentSelected());
}

TEST(PathArtTest, GrowingRepeatsTheLastAnchorUnselected) {
  PathArt path;
  // An empty path has no last anchor to repeat, so growing it gives default segments.
  ASSERT_EQ(path.SetSegmentCount(2), kNoError);
  EXPECT_EQ(path.Segments()[1], PathSegment{});
  ASSERT_EQ(path.AssignSegments(Line(3)), kNoError);
  ASSERT_EQ(path.SetSelectState(2, SegmentSelectState::kAnchor), kNoError);
  ASSERT_EQ(path.SetSegmentCount(5), kNoError);
  // Growing from 3 to 5 copies anchor 2 with its handles into 3 and 4, but not its selection.
  EXPECT_EQ(path.Segments()[4], path.Segments()[2]);
  EXPECT_EQ(path.SelectState(4), SegmentSelectState::kNone);
  // Shrinking cuts from the end, so anchor 0 survives.
  ASSERT_EQ(path.SetSegmentCount(1), kNoError);
  EXPECT_EQ(path.Segments()[0].p.h, 0);
}

}  // namespace
}  // namespace contorneum::host
