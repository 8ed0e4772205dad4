// The path branch of the hit test: whether one path lies under a click (the
// host's own hit test at the centre of the click's rectangle) or has an
// anchor, a handle or a curve inside a marquee, and which part was hit.
#pragma once

#include <vector>

#include "contorneum/path_suites.h"
#include "tools/raster_hit_test.h"

namespace contorneum {

// How near (document points) a curve must pass to a marquee to touch it.
inline constexpr double kMarqueeCurveTolerance = 1.0;

// Whether point lies in rect (document space, top the larger v), borders
// included.
bool PointInRect(const RealPoint& point, const RealRect& rect);

// The curve from anchor `from` to anchor `to`: from's point and out handle,
// to's in handle and point.
RealBezier CurveBetween(const PathSegment& from, const PathSegment& to);

// Every anchor of path into *segments (emptied first).
[[nodiscard]] ErrorCode ReadPathSegments(ArtHandle path, std::vector<PathSegment>* segments);

// Tests path against the request. On a hit, *hit is true and the path fields
// of result are filled: kind, object, objectSelected, part, segmentIndex,
// hitPoint, pathHit, closed and smoothAnchor (the search fills the container
// and positions). A miss leaves result as it was. Host errors are returned.
[[nodiscard]] ErrorCode HitTestOnePath(const HitRequest& request, ArtHandle path, HitResult* result,
                                       bool* hit);

}  // namespace contorneum
