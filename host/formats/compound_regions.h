// The regions of a compound path: each outline with the holes directly
// inside it, so that a compound path too large for one element can be
// written as several with the same painted result.
//
// Subpaths are closed polygons (curves flattened) that do not cross, as
// traced outlines are; they may touch. Nesting comes from one scanline pass:
// each subpath is placed by a point inside it, on a horizontal line through
// it, against every subpath that line crosses; its parent is the smallest
// subpath that holds that point. Depth alternates outline, hole, outline
// (an island in a hole), and so on.
#ifndef CONTORNEUM_HOST_FORMATS_COMPOUND_REGIONS_H
#define CONTORNEUM_HOST_FORMATS_COMPOUND_REGIONS_H

#include <cstdint>
#include <optional>
#include <vector>

namespace contorneum::host {

struct RegionPoint {
  double x = 0;
  double y = 0;
};

// For each subpath, the index of the outline whose region it belongs to (its
// own index for an outline). Nothing when splitting would change the paint,
// which only the nonzero rule allows: where the turns of nested subpaths of
// several regions cancel.
std::optional<std::vector<int32_t>> CompoundRegions(const std::vector<std::vector<RegionPoint>>& subpaths,
                                                    bool evenOdd);

}  // namespace contorneum::host

#endif
