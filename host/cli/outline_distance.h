// What a correction changed in a document: anchors before and after, the
// anchors moved, added and removed, and the largest distance between the old
// and the new outlines.
//
// Paths are matched by identity (the art keeps its id through the tools'
// edits). The anchors of a matched path are compared by their points as a
// minimal edit script: moved, added and removed anchors are the changes;
// anchors that stay in place with other handles or another corner flag are
// counted apart, as reshaped. The distance is the symmetric Hausdorff distance
// between the two outlines of each matched path that changed: every curve is
// sampled at kSamplesPerCurve points, and each sample's distance is taken to
// the other outline's polyline through its samples; the largest over both
// directions and every path. A straight piece that loses an anchor in its
// middle is at distance 0.
#ifndef CONTORNEUM_HOST_CLI_OUTLINE_DISTANCE_H
#define CONTORNEUM_HOST_CLI_OUTLINE_DISTANCE_H

#include <cstdint>
#include <span>
#include <vector>

#include "contorneum/types.h"
#include "document/document.h"

namespace contorneum::host {

// Points sampled along each curve when outlines are compared: enough that a
// curve within the tolerance of its chord shows its bulge.
inline constexpr int32_t kSamplesPerCurve = 32;

struct OutlineChanges {
  int64_t anchorsBefore = 0;
  int64_t anchorsAfter = 0;
  int64_t moved = 0;  // anchors of a kept path whose point moved
  int64_t added = 0;
  int64_t removed = 0;
  int64_t reshaped = 0;  // anchors left in place whose handles or corner flag changed
  int64_t pathsChanged = 0;
  int64_t pathsAdded = 0;      // paths only after: their anchors count as added
  int64_t pathsRemoved = 0;    // paths only before: their anchors count as removed
  double largestDistance = 0;  // document units, over matched paths

  // Anchors moved, added or removed.
  int64_t changes() const { return moved + added + removed; }
};

OutlineChanges CompareOutlines(const Document& before, const Document& after);

// The samples of one path's outline in document space: the first anchor, then
// kSamplesPerCurve points along each curve ending on its end anchor (the
// closing curve of a closed path included).
std::vector<RealPoint> SampleOutline(const PathArt& path);

// The symmetric Hausdorff distance between the polylines a and b (each at
// least one point; one point is a polyline of no length), in the sense above:
// the largest distance of a point of either to the other polyline.
double PolylineHausdorffDistance(std::span<const RealPoint> a, std::span<const RealPoint> b);

}  // namespace contorneum::host

#endif
