// Regions of a compound path: each outline with the holes directly inside
// it, islands in holes regions of their own, whatever the subpaths' order;
// and no regions where the nonzero rule would paint them apart differently.
#include "formats/compound_regions.h"

#include <gtest/gtest.h>

#include <vector>

namespace contorneum::host {
namespace {

// An axis-aligned square, counter-clockwise (y up) unless reversed.
std::vector<RegionPoint> Square(double left, double top, double side, bool reversed = false) {
  std::vector<RegionPoint> points{
      {left, top}, {left + side, top}, {left + side, top + side}, {left, top + side}};
  if (reversed) std::reverse(points.begin(), points.end());
  return points;
}

TEST(CompoundRegionsTest, HolesJoinTheOutlineAroundThemAndIslandsStandAlone) {
  struct Case {
    const char* name;
    std::vector<std::vector<RegionPoint>> subpaths;
    bool evenOdd;
    std::optional<std::vector<int32_t>> regions;
  };
  const Case cases[] = {
      {"two squares side by side", {Square(0, 0, 4), Square(10, 0, 4)}, false, std::vector<int32_t>{0, 1}},
      // A ring: outline, hole, an island in the hole, a hole in the island.
      {"nested, outer first",
       {Square(0, 0, 20), Square(2, 2, 16, true), Square(4, 4, 12), Square(6, 6, 8, true)},
       false,
       std::vector<int32_t>{0, 0, 2, 2}},
      {"nested, inner first",
       {Square(6, 6, 8, true), Square(4, 4, 12), Square(2, 2, 16, true), Square(0, 0, 20)},
       false,
       std::vector<int32_t>{1, 1, 3, 3}},
      // Two holes of one outline touching it and each other at corners.
      {"touching holes",
       {Square(0, 0, 10), Square(0, 0, 5, true), Square(5, 5, 5, true)},
       false,
       std::vector<int32_t>{0, 0, 0}},
      {"two outlines, one hole each",
       {Square(0, 0, 10), Square(20, 0, 10), Square(22, 2, 4, true), Square(2, 2, 4, true)},
       false,
       std::vector<int32_t>{0, 1, 1, 0}},
      // Even-odd paints by nesting alone: the turns do not matter.
      {"even-odd, all one way",
       {Square(0, 0, 20), Square(2, 2, 16), Square(4, 4, 12)},
       true,
       std::vector<int32_t>{0, 0, 2}},
      // Nonzero with turns +1 +1 -1 -1 from the outside in: 0 together in
      // the innermost hole, but 2 and -2 in its two regions apart.
      {"nonzero, cancelling turns",
       {Square(0, 0, 20), Square(2, 2, 16), Square(4, 4, 12, true), Square(6, 6, 8, true)},
       false,
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompoundRegions(c.subpaths, c.evenOdd), c.regions) << c.name;
  }
}

}  // namespace
}  // namespace contorneum::host
