// Properties of tracing and region building over many random small images
// (1-bit and palettised 4- and 8-bit; noise, stripes, one-pixel features),
// checked against the pixels themselves: every boundary edge lies on exactly
// one run of a contour with the right values on its sides, junctions list
// exactly the contour ends that meet there, every face walk closes, and the
// signed region areas of each value add up to its pixel count.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "graph_snapshot.h"
#include "text_image.h"
#include "vectorize/boundary_tracing.h"
#include "vectorize/colour_cleanup.h"
#include "vectorize/region_building.h"

namespace contorneum {
namespace {

using RandomImageTest = TracingTest;

// FillRandom turns each of these into pixels, and the first test prints the pattern's number in
// its failure trace.
enum class Pattern { kNoise, kFewValueNoise, kStripes, kSpecks, kBlocks };

// Every random choice comes from the caller's generator, so an image depends on the seed and on
// all draws made before it. The background, period, kind and stripe values are drawn even for
// patterns that ignore them. Adding, dropping or reordering a draw changes every later image. The
// image must already exist with the given depth.
void FillRandom(Pattern pattern, int16_t depth, std::mt19937* random, OffscreenImage* image) {
  const uint32_t values = 1u << depth;
  // Capping the limit at the number of values keeps each pixel within the depth: with 1 bit,
  // value(3) draws modulo 2 and gives 0 or 1, never 2.
  auto value = [&](uint32_t limit) { return static_cast<uint32_t>((*random)() % std::min(limit, values)); };
  const int32_t w = image->Width();
  const int32_t h = image->Height();
  const uint32_t background = value(values);
  const int32_t period = 1 + static_cast<int32_t>((*random)() % 3);
  const int kind = static_cast<int>((*random)() % 3);
  // The eight entries hold at most four different values, so neighbouring entries can repeat and
  // merge into wider stripes or blocks.
  std::vector<uint32_t> stripe(8);
  for (uint32_t& s : stripe) s = value(4);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint32_t v = background;
      switch (pattern) {
        case Pattern::kNoise:
          v = value(values);
          break;
        case Pattern::kFewValueNoise:
          v = value(3);
          break;
        case Pattern::kStripes: {
          // Kind 0 gives vertical stripes, 1 horizontal and 2 diagonal. With kind 2 and period 2,
          // pixel (4, 1) has along 5 and takes stripe[2].
          const int32_t along = kind == 0 ? x : kind == 1 ? y : x + y;
          v = stripe[(along / period) % stripe.size()];
          break;
        }
        case Pattern::kSpecks:
          // About one pixel in seven is redrawn, and it may draw the background value again. The
          // second draw happens only on a hit.
          if ((*random)() % 7 == 0) v = value(values);
          break;
        case Pattern::kBlocks:
          // Blocks are period + 1 pixels wide and high, and each row of blocks starts three
          // entries further on. With period 1, pixel (5, 2) takes stripe[2 + 3].
          v = stripe[((x / (period + 1)) + 3 * (y / (period + 1))) % stripe.size()];
          if ((*random)() % 11 == 0) v = value(values);
          break;
      }
      image->SetPixel(x, y, v);
    }
  }
}

// The unit edges of the lattice, by their corner and direction of travel
// normalised to right (horizontal) or down (vertical).
using Edge = std::tuple<int32_t, int32_t, bool>;  // x, y of the upper-left end; horizontal

struct Side {
  uint32_t left, right;
};

// Checks every structural property of a traced (and perhaps joined) graph.
void CheckGraph(const OffscreenImage& work, const GraphSnapshot& graph) {
  const int32_t w = work.Width();
  const int32_t h = work.Height();
  // Edges where the pixels on both sides differ, the border included.
  std::set<Edge> boundary;
  // Horizontal edge y lies between rows y - 1 and y, so y runs up to h inclusive and GetPixel is
  // also read one row outside the image. A lone 1 x 1 pixel that differs from the outside gives
  // four edges over the two loops.
  for (int32_t y = 0; y <= h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (work.GetPixel(x, y - 1) != work.GetPixel(x, y)) boundary.insert({x, y, true});
    }
  }
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x <= w; ++x) {
      if (work.GetPixel(x - 1, y) != work.GetPixel(x, y)) boundary.insert({x, y, false});
    }
  }

  // Shared by all contours, so an edge walked twice is caught whether the same contour or another
  // one repeats it.
  std::set<Edge> walked;
  for (const ContourCopy& contour : graph.contours) {
    // Run 0 has no length and only anchors the start point; each later run stores the point where
    // it ends. A failed ASSERT here leaves CheckGraph only, and the calling test carries on until
    // its HasFailure check.
    ASSERT_GE(contour.runs.size(), 2u);
    const JunctionCopy* start = graph.FindJunction(contour.record.startJunction);
    const JunctionCopy* end = graph.FindJunction(contour.record.endJunction);
    ASSERT_NE(start, nullptr) << "the start junction is in the list";
    ASSERT_NE(end, nullptr) << "the end junction is in the list";
    EXPECT_EQ(contour.runs.front().length, 0);
    EXPECT_EQ(contour.runs.front().x, start->header.x);
    EXPECT_EQ(contour.runs.front().y, start->header.y);
    EXPECT_EQ(contour.runs.back().x, end->header.x);
    EXPECT_EQ(contour.runs.back().y, end->header.y);
    EXPECT_EQ(contour.runs.front().direction & 3, contour.runs[1].direction & 3)
        << "the first run gives the first step";
    // Sums -y dx over the runs; vertical runs add nothing. Walking the unit square at the origin
    // right, down, left and up gives 0 + 0 + 1 + 0 = 1, so a loop with its inside on the right has
    // positive area and the reverse walk a negative one.
    int64_t area = 0;
    int32_t x = contour.runs.front().x;
    int32_t y = contour.runs.front().y;
    for (size_t i = 1; i < contour.runs.size(); ++i) {
      const Run& run = contour.runs[i];
      const uint8_t d = static_cast<uint8_t>(run.direction & 3);
      ASSERT_GT(run.length, 0);
      if (i > 1) {
        // Run 1 is exempt because it must repeat the direction of the zero-length run 0.
        EXPECT_NE(d, contour.runs[i - 1].direction & 3) << "runs are maximal";
      }
      area -= static_cast<int64_t>(run.y) * run.length * kStepTable[d].dx;
      const Step& step = kStepTable[d];
      for (int32_t k = 0; k < run.length; ++k) {
        // The values on both sides of every unit step.
        EXPECT_EQ(work.GetPixel(x + step.rightX, y + step.rightY), contour.record.rightValue);
        EXPECT_EQ(work.GetPixel(x + step.leftX, y + step.leftY), contour.record.leftValue);
        const int32_t nx = x + step.dx;
        const int32_t ny = y + step.dy;
        // Taking the smaller coordinate gives both directions of travel the same key: a step left
        // from (3, 2) and a step right from (2, 2) both become {2, 2, true}.
        const Edge edge = step.dy == 0 ? Edge{std::min(x, nx), y, true} : Edge{x, std::min(y, ny), false};
        EXPECT_TRUE(walked.insert(edge).second) << "an edge lies on one run only";
        x = nx;
        y = ny;
      }
      EXPECT_EQ(x, run.x);
      EXPECT_EQ(y, run.y);
    }
    EXPECT_EQ(area, contour.record.area);
  }
  EXPECT_EQ(walked, boundary) << "every boundary edge, and no other, is walked";

  // Junctions: ascending by (y, x), and each lists exactly the contour ends
  // that lie on it.
  for (size_t i = 1; i < graph.junctions.size(); ++i) {
    const Junction& a = graph.junctions[i - 1].header;
    const Junction& b = graph.junctions[i].header;
    EXPECT_TRUE(a.y < b.y || (a.y == b.y && a.x < b.x));
  }
  // A multiset, because a closed contour that starts and ends at one junction must be listed there
  // twice.
  std::map<MemHandle, std::multiset<MemHandle>> ends;
  for (const ContourCopy& contour : graph.contours) {
    ends[contour.record.startJunction].insert(contour.handle);
    ends[contour.record.endJunction].insert(contour.handle);
  }
  for (const JunctionCopy& junction : graph.junctions) {
    const std::multiset<MemHandle> listed(junction.contours.begin(), junction.contours.end());
    EXPECT_EQ(listed, ends[junction.handle])
        << "junction (" << junction.header.x << ", " << junction.header.y << ")";
  }
}

// Regions with Trap and Ignore Dust 0: each contour side of a real value has
// a region of that value, and the signed areas of each value's regions add up
// to its pixel count.
void CheckRegions(const OffscreenImage& work, const GraphSnapshot& graph) {
  std::map<uint32_t, int64_t> pixels;
  for (int32_t y = 0; y < work.Height(); ++y) {
    for (int32_t x = 0; x < work.Width(); ++x) ++pixels[work.GetPixel(x, y)];
  }
  std::map<uint32_t, int64_t> areas;
  for (const RegionCopy& region : graph.regions) {
    EXPECT_NE(region.header.value, kPixelOutside);
    EXPECT_FALSE(region.contours.empty());
    areas[region.header.value] += region.header.area;
    // A contour's area counts positive for the region on its right and negative for the one on its
    // left, so holes subtract. A 3 x 3 ring around a one-pixel hole comes to 9 - 1 = 8.
    int64_t walked = 0;
    for (MemHandle handle : region.contours) {
      const ContourCopy* contour = graph.FindContour(handle);
      ASSERT_NE(contour, nullptr);
      if (contour->record.rightRegion == region.handle) walked += contour->record.area;
      if (contour->record.leftRegion == region.handle) walked -= contour->record.area;
    }
    EXPECT_EQ(walked, region.header.area) << "the region's area is its contours' walked areas";
  }
  // Comparing whole maps also fails when a value in the image has no region, or a region has a
  // value that no pixel holds.
  EXPECT_EQ(areas, pixels);
  for (const ContourCopy& contour : graph.contours) {
    const Contour& c = contour.record;
    for (auto [value, side] :
         {std::pair{c.leftValue, c.leftRegion}, std::pair{c.rightValue, c.rightRegion}}) {
      if (value == kPixelOutside) {
        EXPECT_EQ(side, 0);
        continue;
      }
      const RegionCopy* region = graph.FindRegion(side);
      ASSERT_NE(region, nullptr) << "every side of a real value is in a region";
      EXPECT_EQ(region->header.value, value);
    }
  }
}

// The fixed seed makes every run see the same images: 3 depths x 5 patterns x 40 rounds.
TEST_F(RandomImageTest, TracingAndRegionsHoldTheirInvariants) {
  std::mt19937 random(20240611);
  const Pattern patterns[] = {Pattern::kNoise, Pattern::kFewValueNoise, Pattern::kStripes, Pattern::kSpecks,
                              Pattern::kBlocks};
  int images = 0;
  for (int16_t depth : {int16_t{1}, int16_t{4}, int16_t{8}}) {
    for (Pattern pattern : patterns) {
      for (int round = 0; round < 40; ++round, ++images) {
        const int32_t w = 1 + static_cast<int32_t>(random() % 13);
        const int32_t h = 1 + static_cast<int32_t>(random() % 11);
        SCOPED_TRACE(testing::Message() << "depth " << depth << " pattern " << static_cast<int>(pattern)
                                        << " round " << round << " size " << w << " x " << h);
        OffscreenImage work;
        ASSERT_EQ(work.Create(PixelRect{0, 0, w, h}, kRasterColorSpaceGrey, depth, 0), kNoError);
        work.Clear();
        FillRandom(pattern, depth, &random, &work);
        ContourGraph graph;
        ProgressMeter progress;
        ASSERT_EQ(TraceAll(work, &graph, &progress), kNoError);
        CheckGraph(work, Snapshot(graph));
        for (const JunctionCopy& junction : Snapshot(graph).junctions) {
          // Checked on the traced graph, before BuildRegions joins contours.
          EXPECT_EQ(junction.header.usedDirections, kAllDirectionsUsed);
        }
        // Dust 0 is what CheckRegions relies on, since it expects a region on every side with a
        // real value.
        ASSERT_EQ(BuildRegions(&graph, {0, kMethodBlackAndWhite, 1}), kNoError);
        const GraphSnapshot regions = Snapshot(graph);
        CheckGraph(work, regions);  // joining keeps every edge on one run
        CheckRegions(work, regions);
        graph.Release();
        // The fixture compares handles only at the end of the test; checking after each image ties
        // a leak to the one named in the trace.
        EXPECT_EQ(LiveHandles(), BaseHandles()) << "the graph released everything";
        // Stops at the first bad image, so its trace is not buried under reports from later ones.
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_EQ(images, 600);
}

TEST_F(RandomImageTest, CleanupThenTracingStillHoldsTheInvariants) {
  std::mt19937 random(77);
  for (int round = 0; round < 150; ++round) {
    // Depth cycles every three rounds and pattern every two, so each of the six pairs gets 25 of
    // the 150 rounds.
    const int16_t depth = round % 3 == 0 ? 1 : round % 3 == 1 ? 4 : 8;
    const int32_t w = 1 + static_cast<int32_t>(random() % 14);
    const int32_t h = 1 + static_cast<int32_t>(random() % 12);
    SCOPED_TRACE(testing::Message() << "round " << round << " depth " << depth << " size " << w << " x "
                                    << h);
    OffscreenImage work;
    ASSERT_EQ(work.Create(PixelRect{0, 0, w, h}, kRasterColorSpaceGrey, depth, 0), kNoError);
    work.Clear();
    FillRandom(round % 2 == 0 ? Pattern::kFewValueNoise : Pattern::kBlocks, depth, &random, &work);
    ProgressMeter progress;
    int32_t count = 0;
    ASSERT_EQ(CleanThinPixels(work, &progress, &count), kNoError);
    const int32_t dust = static_cast<int32_t>(random() % 12);
    ASSERT_EQ(AbsorbSmallRegions(work, dust, &progress), kNoError);
    ContourGraph graph;
    ASSERT_EQ(TraceAll(work, &graph, &progress), kNoError);
    // The graph is compared with the pixels as they stand after both cleanup steps, not as
    // FillRandom left them.
    CheckGraph(work, Snapshot(graph));
    ASSERT_EQ(BuildRegions(&graph, {dust, kMethodColors, 1}), kNoError);
    // With a larger dust setting the region totals need not match the pixel counts, so only rounds
    // that drew 0 are checked.
    if (dust == 0) CheckRegions(work, Snapshot(graph));
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace contorneum
