// Region building: dust removal, joining through two-contour junctions, face
// walks and the region filter, on traced text images and on graphs built by
// hand where tracing cannot make the case.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "graph_snapshot.h"
#include "text_image.h"
#include "vectorize/boundary_tracing.h"
#include "vectorize/region_building.h"

namespace contorneum {
namespace {

using RegionBuildingTest = TracingTest;

constexpr int32_t kTrap = 1;
constexpr int32_t kOverlap = 0;

// (value, area) of every region, in creation order.
std::vector<std::pair<uint32_t, int32_t>> RegionAreas(const GraphSnapshot& graph) {
  std::vector<std::pair<uint32_t, int32_t>> areas;
  for (const RegionCopy& region : graph.regions) areas.emplace_back(region.header.value, region.header.area);
  std::sort(areas.begin(), areas.end());
  return areas;
}

void TraceAndBuild(const std::vector<std::string>& rows, int16_t depth, const RegionSettings& settings,
                   ContourGraph* graph) {
  OffscreenImage work;
  ASSERT_NO_FATAL_FAILURE(MakeTextImage(rows, depth, &work));
  ProgressMeter progress;
  ASSERT_EQ(TraceAll(work, graph, &progress), kNoError);
  ASSERT_EQ(BuildRegions(graph, settings), kNoError);
}

TEST_F(RegionBuildingTest, BuildsTheRegionsOfSmallImages) {
  const std::vector<std::string> disc = {
      ".........", "...###...", "..#####..", ".#######.", ".#######.",
      ".#######.", "..#####..", "...###...", ".........",
  };
  const int32_t discArea = 3 + 5 + 7 + 7 + 7 + 5 + 3;
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    RegionSettings settings;
    std::vector<std::pair<uint32_t, int32_t>> regions;  // (value, area), sorted
    size_t contours;                                    // after joining; 0: not checked
  };
  const Case cases[] = {
      {"a disc with Trap: the disc, the white field and its walk around the disc",
       disc,
       {0, kMethodBlackAndWhite, kTrap},
       {{0, -discArea}, {0, 81}, {1, discArea}},
       2},
      {"a disc with Overlap drops the walk around the hole",
       disc,
       {0, kMethodBlackAndWhite, kOverlap},
       {{0, 81}, {1, discArea}},
       2},
      {"Ignore Dust 5 deletes a 2 by 2 speck and keeps a 3 by 2 one",
       {".........", ".##......", ".##..###.", ".....###.", "........."},
       {5, kMethodBlackAndWhite, kTrap},
       {{0, -6}, {0, 45}, {1, 6}},
       2},
      // The two pixels touch at a corner, together below Ignore Dust: the
      // speck at (2, 2) is dust; the pixel at (1, 1), whose boundary is two
      // contours until joining, is left to the region filter.
      {"with Black & White a region below Ignore Dust goes, holes included",
       {"....", ".#..", "..#.", "...."},
       {3, kMethodBlackAndWhite, kTrap},
       {{0, 16}},
       0},
      {"pixels touching at corners that together reach Ignore Dust stay",
       {"....", ".#..", "..#.", "...."},
       {2, kMethodBlackAndWhite, kTrap},
       {{0, -1}, {0, -1}, {0, 16}, {1, 1}, {1, 1}},
       0},
      {"a diagonal line of single pixels longer than Ignore Dust stays",
       {".......", ".#.....", "..#....", "...#...", "....#..", "......."},
       {4, kMethodBlackAndWhite, kOverlap},
       {{0, 42}, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
       0},
      {"with Colors regions below Ignore Dust survive the filter",
       {"....", ".#..", "..#.", "...."},
       {2, kMethodColors, kTrap},
       {{0, -1}, {0, 16}, {1, 1}},
       0},
      {"two pixels touching at a corner are two regions closed at the shared junction",
       {"....", ".#..", "..#.", "...."},
       {0, kMethodBlackAndWhite, kTrap},
       {{0, -1}, {0, -1}, {0, 16}, {1, 1}, {1, 1}},
       0},
      {"an image of one value is one region; its outside none",
       {"22", "22"},
       {0, kMethodColors, kTrap},
       {{2, 4}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContourGraph graph;
    ASSERT_NO_FATAL_FAILURE(TraceAndBuild(c.rows, 4, c.settings, &graph));
    const GraphSnapshot snapshot = Snapshot(graph);
    auto expected = c.regions;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(RegionAreas(snapshot), expected);
    if (c.contours != 0) {
      EXPECT_EQ(snapshot.contours.size(), c.contours);
    }
    // Contours name the kept regions on their sides, and only those.
    for (const ContourCopy& contour : snapshot.contours) {
      for (MemHandle side : {contour.record.leftRegion, contour.record.rightRegion}) {
        if (side == 0) continue;
        const RegionCopy* region = snapshot.FindRegion(side);
        ASSERT_NE(region, nullptr);
        EXPECT_NE(std::find(region->contours.begin(), region->contours.end(), contour.handle),
                  region->contours.end());
      }
      if (contour.record.leftValue == kPixelOutside) {
        EXPECT_EQ(contour.record.leftRegion, 0);
      }
    }
  }
}

// Trap paints each value's walks as one compound path, so a dust face whose
// neighbours keep their walks around it must be painted with their value or
// stay a hole in both; dust inside a dropped hole walk is covered already.
TEST_F(RegionBuildingTest, UnderTrapDustFacesTakeTheValueOfTheKeptWalksAroundThem) {
  using Painted = std::tuple<uint32_t, int32_t, uint32_t>;  // (value, area, paint value)
  constexpr uint32_t own = kPaintOwnValue;
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    RegionSettings settings;
    std::vector<Painted> regions;  // sorted
  };
  const Case cases[] = {
      {"a speck in the image's corner, beside the frame",
       {"#...", "....", "...."},
       {2, kMethodBlackAndWhite, kTrap},
       {{0, 11, own}, {1, 1, 0}}},
      {"the same with Overlap is dropped",
       {"#...", "....", "...."},
       {2, kMethodBlackAndWhite, kOverlap},
       {{0, 11, own}}},
      {"a pixel touching two blocks at its corners",
       {"......", ".##...", ".##...", "...#..", "....##", "....##"},
       {2, kMethodBlackAndWhite, kTrap},
       {{0, -4, own}, {0, 31, own}, {1, 1, 0}, {1, 4, own}, {1, 4, own}}},
      // Four white pixels meeting at corners: together they reach Ignore
      // Dust, so they and the walks around them stay as a thin white line.
      {"white pixels meeting at corners that together reach Ignore Dust",
       {"######", "#.####", "##.###", "###.##", "####.#", "######"},
       {3, kMethodBlackAndWhite, kTrap},
       {{0, 1, own}, {0, 1, own}, {0, 1, own}, {0, 1, own}, {1, -3, own}, {1, -1, own}, {1, 36, own}}},
      {"the same pixels below Ignore Dust together are covered by the walk outside",
       {"######", "#.####", "##.###", "###.##", "####.#", "######"},
       {5, kMethodBlackAndWhite, kTrap},
       {{1, 36, own}}},
      // A white speck in the block beside a black speck in the field: the
      // two border the block and the field over three edges each.
      {"dust bordering two values over equal lengths takes the smaller",
       {"######....", "######....", "#####.#...", "######....", "######...."},
       {2, kMethodBlackAndWhite, kTrap},
       {{0, 1, 0}, {0, 19, own}, {1, 1, 0}, {1, 29, own}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContourGraph graph;
    ASSERT_NO_FATAL_FAILURE(TraceAndBuild(c.rows, 1, c.settings, &graph));
    std::vector<Painted> regions;
    for (const RegionCopy& region : Snapshot(graph).regions) {
      regions.emplace_back(region.header.value, region.header.area, region.header.paintValue);
    }
    std::sort(regions.begin(), regions.end());
    EXPECT_EQ(regions, c.regions);
  }
}

TEST_F(RegionBuildingTest, DustRemovalThenJoiningDissolvesTheJunctionLeftWithTwoContours) {
  // The speck at (4, 4) touches the block at a corner; once it is gone, the
  // block's trace start (1, 1) joins its two contours into one loop through
  // (4, 4), the corner they still share.
  OffscreenImage work;
  MakeTextImage({"......", ".###..", ".###..", ".###..", "....#.", "......"}, 1, &work);
  ContourGraph graph;
  ProgressMeter progress;
  ASSERT_EQ(TraceAll(work, &graph, &progress), kNoError);
  ASSERT_NE(Snapshot(graph).JunctionAt(1, 1), nullptr);
  ASSERT_EQ(BuildRegions(&graph, {2, kMethodBlackAndWhite, kTrap}), kNoError);
  const GraphSnapshot snapshot = Snapshot(graph);
  EXPECT_EQ(snapshot.JunctionAt(1, 1), nullptr);
  const JunctionCopy* corner = snapshot.JunctionAt(4, 4);
  ASSERT_NE(corner, nullptr);
  ASSERT_EQ(corner->contours.size(), 2u);
  EXPECT_EQ(corner->contours[0], corner->contours[1]) << "a loop through the corner is listed twice";
  const ContourCopy* block = snapshot.FindContour(corner->contours[0]);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->record.area, 9);
  const std::vector<contorneum::Run> runs = {
      {4, 4, 0, kLeft, 0}, {1, 4, 3, kLeft, 0}, {1, 1, 3, kUp, 0}, {4, 1, 3, kRight, 0}, {4, 4, 3, kDown, 0}};
  ASSERT_EQ(block->runs.size(), runs.size()) << RunsText(block->runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_TRUE(SameRun(block->runs[i], runs[i])) << RunsText(block->runs);
  }
  EXPECT_EQ(RegionAreas(snapshot), (std::vector<std::pair<uint32_t, int32_t>>{{0, -9}, {0, 36}, {1, 9}}));
}

TEST_F(RegionBuildingTest, ATraceStartOnALoopSurvivesJoining) {
  OffscreenImage work;
  MakeTextImage({".....", ".##..", ".##..", "....."}, 1, &work);
  ContourGraph graph;
  ProgressMeter progress;
  ASSERT_EQ(TraceAll(work, &graph, &progress), kNoError);
  ASSERT_EQ(BuildRegions(&graph, {0, kMethodBlackAndWhite, kTrap}), kNoError);
  const GraphSnapshot snapshot = Snapshot(graph);
  const JunctionCopy* start = snapshot.JunctionAt(1, 1);
  ASSERT_NE(start, nullptr);
  ASSERT_EQ(start->contours.size(), 2u);
  EXPECT_EQ(start->contours[0], start->contours[1]);
  EXPECT_EQ(snapshot.junctions.size(), 2u);
}

// Two contours between K (2, 1) and J (1, 0) around a 2 by 1 block, built by
// hand: tracing never leaves a junction on a straight stretch, so only such
// a graph shows the merge of equal-direction runs at the joint.
class HandBuiltGraph {
 public:
  // A contour from one junction to another with the runs given.
  static MemHandle Add(ContourGraph* graph, MemHandle from, MemHandle to, uint32_t left, uint32_t right,
                       int32_t area, const std::vector<contorneum::Run>& runs) {
    MemHandle handle = 0;
    EXPECT_EQ(NewHandleFromData(runs.data(), runs.size() * sizeof(Run), &handle), kNoError);
    Contour record{};
    record.leftValue = left;
    record.rightValue = right;
    record.area = area;
    record.startJunction = from;
    record.endJunction = to;
    record.runs = handle;
    MemHandle contour = 0;
    EXPECT_EQ(graph->NewContour(record, &contour), kNoError);
    return contour;
  }
};

TEST_F(RegionBuildingTest, JoiningMergesEqualDirectionRunsAtTheJointWhicheverWayTheContoursRun) {
  const uint32_t out = kPixelOutside;
  // The short side J -> K and the long side K -> J, and each reversed.
  const std::vector<contorneum::Run> shortForward = {
      {1, 0, 0, kRight, 0}, {2, 0, 1, kRight, 0}, {2, 1, 1, kDown, 0}};
  const std::vector<contorneum::Run> shortBackward = {
      {2, 1, 0, kUp, 0}, {2, 0, 1, kUp, 0}, {1, 0, 1, kLeft, 0}};
  const std::vector<contorneum::Run> longForward = {
      {2, 1, 0, kLeft, 0}, {0, 1, 2, kLeft, 0}, {0, 0, 1, kUp, 0}, {1, 0, 1, kRight, 0}};
  const std::vector<contorneum::Run> longBackward = {
      {1, 0, 0, kLeft, 0}, {0, 0, 1, kLeft, 0}, {0, 1, 1, kDown, 0}, {2, 1, 2, kRight, 0}};
  struct Case {
    const char* what;
    bool firstIsLong;  // which is listed first at J
    bool firstForward, secondForward;
  };
  const Case cases[] = {
      {"one ends at J, the other starts there", true, true, true},
      {"both end at J", true, true, false},
      {"both start at J", false, true, false},
      {"listed the other way round", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContourGraph graph;
    ASSERT_EQ(graph.Create(), kNoError);
    MemHandle j = 0;
    MemHandle k = 0;
    ASSERT_EQ(graph.FindOrCreateJunction(1, 0, &j), kNoError);
    ASSERT_EQ(graph.FindOrCreateJunction(2, 1, &k), kNoError);
    auto addLong = [&](bool forward) {
      return forward ? HandBuiltGraph::Add(&graph, k, j, out, 1, 2, longForward)
                     : HandBuiltGraph::Add(&graph, j, k, 1, out, -2, longBackward);
    };
    auto addShort = [&](bool forward) {
      return forward ? HandBuiltGraph::Add(&graph, j, k, out, 1, 0, shortForward)
                     : HandBuiltGraph::Add(&graph, k, j, 1, out, 0, shortBackward);
    };
    if (c.firstIsLong) {
      addLong(c.firstForward);
      addShort(c.secondForward);
    } else {
      addShort(c.firstForward);
      addLong(c.secondForward);
    }
    ASSERT_EQ(BuildRegions(&graph, {0, kMethodBlackAndWhite, kTrap}), kNoError);
    const GraphSnapshot snapshot = Snapshot(graph);
    ASSERT_EQ(snapshot.junctions.size(), 1u) << "J is dissolved";
    ASSERT_EQ(snapshot.contours.size(), 1u);
    const ContourCopy& joined = snapshot.contours[0];
    // One clockwise loop through K: the survivor runs forwards in every case.
    ASSERT_EQ(joined.record.startJunction, k);
    ASSERT_EQ(joined.record.endJunction, k);
    EXPECT_EQ(joined.record.leftValue, out);
    EXPECT_EQ(joined.record.rightValue, 1u);
    EXPECT_EQ(joined.record.area, 2);
    const std::vector<contorneum::Run> expected = {{2, 1, 0, kLeft, 0},
                                                   {0, 1, 2, kLeft, 0},
                                                   {0, 0, 1, kUp, 0},
                                                   {2, 0, 2, kRight, 0},
                                                   {2, 1, 1, kDown, 0}};
    ASSERT_EQ(joined.runs.size(), expected.size()) << RunsText(joined.runs);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_TRUE(SameRun(joined.runs[i], expected[i])) << RunsText(joined.runs);
    }
    EXPECT_EQ(RegionAreas(snapshot), (std::vector<std::pair<uint32_t, int32_t>>{{1, 2}}));
  }
}

TEST_F(RegionBuildingTest, AWalkThatFindsNoNextContourEndsTheStageWithAnError) {
  struct Case {
    const char* what;
    uint32_t left, right;
  };
  const Case cases[] = {
      {"a boundary that ends in the open", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContourGraph graph;
    ASSERT_EQ(graph.Create(), kNoError);
    MemHandle a = 0;
    MemHandle b = 0;
    MemHandle d = 0;
    ASSERT_EQ(graph.FindOrCreateJunction(0, 0, &a), kNoError);
    ASSERT_EQ(graph.FindOrCreateJunction(3, 0, &b), kNoError);
    ASSERT_EQ(graph.FindOrCreateJunction(3, 3, &d), kNoError);
    // Two contours a -> b -> d that never come back: no face closes. Three
    // ends keep b from being joined away.
    HandBuiltGraph::Add(&graph, a, b, c.left, c.right, 0, {{0, 0, 0, kRight, 0}, {3, 0, 3, kRight, 0}});
    HandBuiltGraph::Add(&graph, b, d, c.left, c.right, 0, {{3, 0, 0, kDown, 0}, {3, 3, 3, kDown, 0}});
    HandBuiltGraph::Add(&graph, b, b, c.right, c.left, 0,
                        {{3, 0, 0, kUp, 0},
                         {3, -1, 1, kUp, 0},
                         {4, -1, 1, kRight, 0},
                         {4, 0, 1, kDown, 0},
                         {3, 0, 1, kLeft, 0}});
    EXPECT_EQ(BuildRegions(&graph, {0, kMethodBlackAndWhite, kTrap}), kVectorizeError);
  }
  // No lists at all.
  ContourGraph empty;
  EXPECT_EQ(BuildRegions(&empty, {0, kMethodBlackAndWhite, kTrap}), kVectorizeError);
}

TEST_F(RegionBuildingTest, DeleteContourRemovesEveryReference) {
  OffscreenImage work;
  MakeTextImage({"....", ".#..", "...."}, 1, &work);
  ContourGraph graph;
  ProgressMeter progress;
  ASSERT_EQ(TraceAll(work, &graph, &progress), kNoError);
  ASSERT_EQ(BuildRegions(&graph, {0, kMethodBlackAndWhite, kTrap}), kNoError);
  GraphSnapshot before = Snapshot(graph);
  const JunctionCopy* pixel = before.JunctionAt(1, 1);
  ASSERT_NE(pixel, nullptr);
  const MemHandle loop = pixel->contours[0];
  ASSERT_EQ(DeleteContour(&graph, loop), kNoError);
  const GraphSnapshot after = Snapshot(graph);
  EXPECT_EQ(after.FindContour(loop), nullptr);
  EXPECT_TRUE(after.JunctionAt(1, 1)->contours.empty());
  for (const RegionCopy& region : after.regions) {
    EXPECT_EQ(std::find(region.contours.begin(), region.contours.end(), loop), region.contours.end());
  }
}

}  // namespace
}  // namespace contorneum
