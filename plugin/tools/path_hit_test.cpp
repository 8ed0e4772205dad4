// A click asks the host's hit test at the centre of the click's rectangle,
// within half of its side (the 1.5 screen pixels of the click), so that what
// the host finds never lies outside the rectangle whose overlap with the
// path's bounds let the path be tested at all. A marquee looks for the first
// anchor, handle or curve inside it, walking the anchors in order.
#include "tools/path_hit_test.h"

#include <algorithm>

#include "frame/host_suites.h"

namespace contorneum {

namespace {

// The part of HitResult for the host's part code.
int32_t PartOfHostPart(int32_t hostPart) {
  switch (hostPart) {
    case kPathHitAnchor:
      return kHitPartAnchor;
    case kPathHitInHandle:
      return kHitPartInHandle;
    case kPathHitOutHandle:
      return kHitPartOutHandle;
    case kPathHitCurve:
      return kHitPartCurve;
    default:
      return kHitPartNone;
  }
}

struct PartAt {
  int32_t part = kHitPartNone;
  int16_t segment = 0;
  RealPoint point{};
};

// The first anchor, handle or curve of the marquee, in the order of the
// anchors; part none when nothing of the path lies in it.
[[nodiscard]] ErrorCode FindMarqueePart(const RealRect& rect, bool closed,
                                        const std::vector<PathSegment>& segments, PartAt* found) {
  *found = PartAt{};
  const int16_t count = static_cast<int16_t>(segments.size());
  if (count == 0) return kNoError;
  int16_t previous = closed ? static_cast<int16_t>(count - 1) : int16_t{0};
  if (PointInRect(segments[previous].p, rect)) {
    *found = PartAt{kHitPartAnchor, previous, segments[previous].p};
    return kNoError;
  }
  const RealBezierSuite& bezier = *suites::RealBezier();
  for (int16_t i = closed ? int16_t{0} : int16_t{1}; i < count; ++i) {
    const PathSegment& from = segments[previous];
    const PathSegment& to = segments[i];
    if (PointInRect(to.p, rect)) {
      *found = PartAt{kHitPartAnchor, i, to.p};
      return kNoError;
    }
    if (PointInRect(from.out, rect)) {
      *found = PartAt{kHitPartOutHandle, previous, from.out};
      return kNoError;
    }
    if (PointInRect(to.in, rect)) {
      *found = PartAt{kHitPartInHandle, i, to.in};
      return kNoError;
    }
    const RealBezier curve = CurveBetween(from, to);
    if (bezier.BezierIntersectsRect(&curve, &rect, kMarqueeCurveTolerance)) {
      *found = PartAt{kHitPartCurve, i, to.p};
      return kNoError;
    }
    previous = i;
  }
  return kNoError;
}

[[nodiscard]] ErrorCode FindClickPart(ArtHandle path, const RealRect& rect, PartAt* found) {
  *found = PartAt{};
  const RealPoint centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  const float tolerance = std::min(rect.right - rect.left, rect.top - rect.bottom) / 2;
  PathHitResult hostHit{};
  if (ErrorCode error = suites::HitTest()->HitTestPath(path, &centre, tolerance, &hostHit)) return error;
  if (!hostHit.hit) return kNoError;
  *found = PartAt{PartOfHostPart(hostHit.part), hostHit.segment, hostHit.point};
  return kNoError;
}

}  // namespace

bool PointInRect(const RealPoint& point, const RealRect& rect) {
  return rect.left <= point.h && point.h <= rect.right && rect.bottom <= point.v && point.v <= rect.top;
}

RealBezier CurveBetween(const PathSegment& from, const PathSegment& to) {
  return RealBezier{from.p, from.out, to.in, to.p};
}

ErrorCode ReadPathSegments(ArtHandle path, std::vector<PathSegment>* segments) {
  segments->clear();
  int16_t count = 0;
  if (ErrorCode error = suites::Path()->GetPathSegmentCount(path, &count)) return error;
  if (count <= 0) return kNoError;
  segments->resize(static_cast<size_t>(count));
  return suites::Path()->GetPathSegments(path, 0, count, segments->data());
}

ErrorCode HitTestOnePath(const HitRequest& request, ArtHandle path, HitResult* result, bool* hit) {
  *hit = false;
  const PathSuite& pathSuite = *suites::Path();
  bool closed = false;
  if (ErrorCode error = pathSuite.GetPathClosed(path, &closed)) return error;

  PartAt found;
  std::vector<PathSegment> segments;
  if (request.marquee != 0) {
    if (ErrorCode error = ReadPathSegments(path, &segments)) return error;
    if (ErrorCode error = FindMarqueePart(request.rect, closed, segments, &found)) return error;
  } else {
    if (ErrorCode error = FindClickPart(path, request.rect, &found)) return error;
  }
  if (found.part == kHitPartNone) return kNoError;

  PathSegment anchor{};
  if (request.marquee != 0) {
    anchor = segments[static_cast<size_t>(found.segment)];
  } else if (ErrorCode error = pathSuite.GetPathSegments(path, found.segment, 1, &anchor)) {
    return error;
  }
  int32_t selected = 0;
  if (ErrorCode error = suites::Art()->GetArtUserAttributes(path, kArtSelected, &selected)) return error;

  result->kind = kHitPath;
  result->object = path;
  result->objectSelected = selected != 0 ? 1 : 0;
  result->part = found.part;
  result->segmentIndex = found.segment;
  result->hitPoint = found.point;
  result->pathHit = 1;
  result->closed = closed ? 1 : 0;
  result->smoothAnchor = anchor.corner ? 0 : 1;
  *hit = true;
  return kNoError;
}

}  // namespace contorneum
