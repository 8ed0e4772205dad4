// Boundary tracing on small text images: junctions, contours with their runs,
// values on both sides and signed areas, and the release of the graph.
#include "vectorize/boundary_tracing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph_snapshot.h"
#include "text_image.h"
#include "vectorize/boundary_mask.h"

namespace contorneum {
namespace {

using BoundaryTracingTest = TracingTest;

// The two corners and the two values are the key FindContourFrom searches by; area and runs are
// compared once the contour is found.
struct ExpectedContour {
  int32_t startX, startY, endX, endY;
  uint32_t leftValue, rightValue;
  int32_t area;
  std::vector<contorneum::Run> runs;  // empty: not checked
};

// Returns the first contour that matches on both corners and both side values, or nullptr.
// Direction counts: a contour from (1, 1) to (2, 2) does not match an expectation from (2, 2) to
// (1, 1). Area is no part of the key, so expectations that differ only there would get the same
// contour.
const ContourCopy* FindContourFrom(const GraphSnapshot& graph, const ExpectedContour& expected) {
  for (const ContourCopy& contour : graph.contours) {
    const JunctionCopy* start = graph.FindJunction(contour.record.startJunction);
    const JunctionCopy* end = graph.FindJunction(contour.record.endJunction);
    if (start == nullptr || end == nullptr) continue;
    if (start->header.x == expected.startX && start->header.y == expected.startY &&
        end->header.x == expected.endX && end->header.y == expected.endY &&
        contour.record.leftValue == expected.leftValue && contour.record.rightValue == expected.rightValue) {
      return &contour;
    }
  }
  return nullptr;
}

TEST_F(BoundaryTracingTest, TracesTheGraphOfSmallImages) {
  // An empty junctions list or a contourCount of 0 means that the case leaves it unchecked, not
  // that none are expected.
  struct Case {
    const char* what;
    int16_t depth;
    std::vector<std::string> rows;
    std::vector<std::pair<int32_t, int32_t>> junctions;  // in (y, x) order
    size_t contourCount;
    std::vector<ExpectedContour> contours;
    std::vector<std::pair<std::pair<int32_t, int32_t>, size_t>> entryCounts;  // corner, contour entries
  };
  // The expected runs begin with the corner reached, the length and the direction: 0 up, 1 right,
  // 2 down, 3 left. The first record has length 0 and marks the start. Area adds -y * dx over the
  // horizontal steps, so clockwise loops are positive: the 4 by 3 image gets 0 along the top and 3
  // * 4 = 12 along the bottom. An open contour has only a share: right along y = 1 gives -1, left
  // along y = 2 gives 2, together the pixel's area of 1.
  const Case cases[] = {
      {"a single black pixel at (3, 2) on white",
       1,
       {".......", ".......", "...#...", ".......", "......."},
       {{0, 0}, {3, 2}},
       2,
       {{0, 0, 0, 0, kPixelOutside, 0, 35, {}},
        {3,
         2,
         3,
         2,
         0,
         1,
         1,
         {{3, 2, 0, 1, 0}, {4, 2, 1, 1, 0}, {4, 3, 1, 2, 0}, {3, 3, 1, 3, 0}, {3, 2, 1, 0, 0}}}},
       {{{3, 2}, 2}}},
      {"an image of one value: one loop around it, outside on its left",
       4,
       {"3333", "3333", "3333"},
       {{0, 0}},
       1,
       {{0,
         0,
         0,
         0,
         kPixelOutside,
         3,
         12,
         {{0, 0, 0, 1, 0}, {4, 0, 4, 1, 0}, {4, 3, 3, 2, 0}, {0, 3, 4, 3, 0}, {0, 0, 3, 0, 0}}}},
       {{{0, 0}, 2}}},
      {"a 2 by 2 checkerboard makes the centre corner a junction", 1, {"#.", ".#"}, {}, 0, {}, {{{1, 1}, 4}}},
      {"three colours meeting at a corner make it a junction of three contours",
       8,
       {"1122", "1122", "3333", "3333"},
       {},
       0,
       {},
       {{{2, 2}, 3}}},
      // The second pixel is walked from the shared junction, down first:
      // anticlockwise, its value on the left, so its area is negative.
      {"pixels touching at a corner share a junction of four contour ends",
       1,
       {".....", ".#...", "..#..", "....."},
       {},
       0,
       {{1, 1, 2, 2, 0, 1, -1, {}}, {2, 2, 1, 1, 0, 1, 2, {}}, {2, 2, 2, 2, 1, 0, -1, {}}},
       {{{2, 2}, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OffscreenImage work;
    MakeTextImage(c.rows, c.depth, &work);
    ContourGraph graph;
    ProgressMeter progress;
    ASSERT_EQ(TraceAll(work, &graph, &progress), kNoError);
    const GraphSnapshot snapshot = Snapshot(graph);
    if (!c.junctions.empty()) {
      ASSERT_EQ(snapshot.junctions.size(), c.junctions.size());
      for (size_t i = 0; i < c.junctions.size(); ++i) {
        // The pair holds x first, although the list is sorted by y and then x.
        EXPECT_EQ(snapshot.junctions[i].header.x, c.junctions[i].first) << "junction " << i;
        EXPECT_EQ(snapshot.junctions[i].header.y, c.junctions[i].second) << "junction " << i;
        EXPECT_EQ(snapshot.junctions[i].header.usedDirections, kAllDirectionsUsed);
      }
    }
    if (c.contourCount != 0) {
      EXPECT_EQ(snapshot.contours.size(), c.contourCount);
    }
    for (const ExpectedContour& expected : c.contours) {
      const ContourCopy* contour = FindContourFrom(snapshot, expected);
      // Ends the whole test when nothing matches, since the pointer is dereferenced next.
      ASSERT_NE(contour, nullptr) << "contour from (" << expected.startX << ", " << expected.startY << ")";
      EXPECT_EQ(contour->record.area, expected.area);
      // Tracing fills in the runs only; these two handles stay 0.
      EXPECT_EQ(contour->record.points, 0);
      EXPECT_EQ(contour->record.primitives, 0);
      if (expected.runs.empty()) continue;
      ASSERT_EQ(contour->runs.size(), expected.runs.size()) << RunsText(contour->runs);
      for (size_t i = 0; i < expected.runs.size(); ++i) {
        EXPECT_TRUE(SameRun(contour->runs[i], expected.runs[i]))
            << "run " << i << ": " << RunsText(contour->runs);
      }
    }
    for (const auto& [corner, entries] : c.entryCounts) {
      const JunctionCopy* junction = snapshot.JunctionAt(corner.first, corner.second);
      ASSERT_NE(junction, nullptr) << "(" << corner.first << ", " << corner.second << ") is a junction";
      // Entries count contour ends, so a closed contour enters its junction twice: at (2, 2) of
      // the touching pixels, two open contours and one loop give 1 + 1 + 2 = 4.
      EXPECT_EQ(junction->contours.size(), entries);
    }
  }
}

TEST_F(BoundaryTracingTest, ClearsEveryMaskBitItTraces) {
  OffscreenImage work;
  MakeTextImage({"..#..#", ".###..", "#.#.##", "...#.."}, 1, &work);
  OffscreenImage mask;
  ASSERT_EQ(BuildBoundaryMask(work, &mask), kNoError);
  // Taken before the scan, because tracing clears the bits it counts.
  const int64_t workCount = CountSetBits(mask);
  // Row 0 alone sets one bit for each of the 6 columns; more than 6 shows that inner edges are
  // marked too.
  EXPECT_GT(workCount, work.Width());
  ContourGraph graph;
  ASSERT_EQ(graph.Create(), kNoError);
  ProgressMeter progress;
  ASSERT_EQ(ScanMask(
                mask,
                [&](int32_t x, int32_t y) {
                  // In row 0 this reads row -1, which has to differ from the image's values for
                  // the check to hold.
                  EXPECT_NE(work.GetPixel(x, y), work.GetPixel(x, y - 1)) << "(" << x << ", " << y << ")";
                  return TraceFrom(work, mask, &graph, x, y, &progress, workCount);
                },
                [](int32_t) { return kNoError; }),
            kNoError);
  EXPECT_EQ(CountSetBits(mask), 0);
}

TEST_F(BoundaryTracingTest, BoundaryMaskMarksTopEdgesAndCountsInsideTheWidth) {
  struct Case {
    const char* what;
    int16_t depth;
    std::vector<std::string> rows;
    int64_t setBits;
  };
  // Row 0 is marked throughout, and below it each pixel that differs from the one above. The
  // changed pixel gives 4 + 1 + 1 = 6, the 8-bit image 2 + 1 = 3, as only C under B differs.
  const Case cases[] = {
      {"row 0 only, for one value (10 wide: a partial last byte)", 1, {"##########", "##########"}, 10},
      {"a changed pixel marks its own top and the one below", 4, {"1111", "1211", "1111"}, 6},
      {"8 bits compare whole values", 8, {"AB", "AC"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OffscreenImage work;
    MakeTextImage(c.rows, c.depth, &work);
    OffscreenImage mask;
    ASSERT_EQ(BuildBoundaryMask(work, &mask), kNoError);
    EXPECT_EQ(CountSetBits(mask), c.setBits);
    for (int32_t y = 0; y < work.Height(); ++y) {
      for (int32_t x = 0; x < work.Width(); ++x) {
        EXPECT_EQ(mask.TestMaskBit(x, y), y == 0 || work.GetPixel(x, y) != work.GetPixel(x, y - 1));
      }
    }
  }
}

TEST_F(BoundaryTracingTest, WithoutPixelsTheStageFailsAndAReleasedGraphOwnsNothing) {
  OffscreenImage none;
  ContourGraph graph;
  ProgressMeter progress;
  EXPECT_EQ(TraceAll(none, &graph, &progress), kVectorizeError);

  OffscreenImage work;
  MakeTextImage({"#..", ".#.", "..#"}, 1, &work);
  ASSERT_EQ(TraceAll(work, &graph, &progress), kNoError);
  EXPECT_GT(LiveHandles(), BaseHandles());
  // A second trace releases the first graph.
  ASSERT_EQ(TraceAll(work, &graph, &progress), kNoError);
  // Taken after a retrace, so an equal count after one more shows that a trace gives back the
  // graph before it.
  const size_t oneGraph = LiveHandles();
  ASSERT_EQ(TraceAll(work, &graph, &progress), kNoError);
  EXPECT_EQ(LiveHandles(), oneGraph);
  graph.Release();
  EXPECT_EQ(LiveHandles(), BaseHandles());
  EXPECT_EQ(graph.JunctionList(), 0);
  graph.Release();  // twice is harmless
}

TEST_F(BoundaryTracingTest, AllocationFailuresEndTheStageWithTheHostsCodeAndLeakNothing) {
  OffscreenImage work;
  MakeTextImage({"#.#.", ".#.#", "#.#.", ".##."}, 4, &work);
  // Fails the first allocation, then the second and so on, each time with a new graph, until nth
  // lies beyond the trace's last allocation and it succeeds.
  for (int64_t nth = 1; nth < 400; ++nth) {
    SCOPED_TRACE(nth);
    ContourGraph graph;
    ProgressMeter progress;
    controls().FailAllocation(nth);
    const ErrorCode result = TraceAll(work, &graph, &progress);
    // Cleared before the graph is destroyed and the next nth is set, so the fault is armed for the
    // trace alone.
    controls().ClearAllocationFault();
    if (result == kNoError) break;
    // The mask failing is reported as the stage's own error.
    EXPECT_TRUE(result == kOutOfMemoryError || result == kVectorizeError) << result;
  }
}

}  // namespace
}  // namespace contorneum
