/*
 * Searches the art tree of each usable layer and stops at the first object the request hits.
 * HitTestDocument goes through the layers, SearchContainer through the children of one container,
 * and SearchChild decides about one child, calling SearchContainer again for groups and compound
 * paths. Their Search result keeps a host failure apart from a miss, because only a miss lets the
 * search go on. The result is filled from the inside out: first the object and its container, then
 * an enclosing compound path, last the layer.
 */
#include "tools/raster_hit_test.h"

#include <algorithm>
#include <initializer_list>

#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "tools/art_filters.h"
#include "tools/path_hit_test.h"

namespace contorneum {

namespace {

// Half the side of a click's rectangle, in screen pixels.
constexpr float kClickSlop = 1.5f;

// A type that cannot be read counts as not accepted, so for the filters a host error here is a
// miss and does not end the search.
bool ArtTypeIn(ArtHandle art, std::initializer_list<int16_t> types) {
  int16_t type = 0;
  if (suites::Art()->GetArtType(art, &type) != kNoError) return false;
  for (int16_t accepted : types) {
    if (type == accepted) return true;
  }
  return false;
}

// Raster art is found only by the tools that work on images, or with no page.
bool RasterHitsAllowed() {
  return gGlobals == nullptr || gGlobals->currentTool < kRightDrawingTool;
}

enum class Search { kMiss, kHit, kFailed };

Search SearchContainer(const HitRequest& request, ArtHandle container, HitResult* result);

Search SearchChild(const HitRequest& request, ArtHandle container, ArtHandle child, int16_t position,
                   HitResult* result) {
  const ArtSuite& artSuite = *suites::Art();
  // Refusing a group or compound path also skips everything inside it, which is why both tool
  // filters accept these containers.
  if (request.artFilter != nullptr && !request.artFilter(child)) return Search::kMiss;
  RealRect bounds{};
  if (artSuite.GetArtBounds(child, &bounds) != kNoError) return Search::kFailed;
  if (!RectsOverlap(bounds, request.rect)) return Search::kMiss;
  int16_t type = 0;
  if (artSuite.GetArtType(child, &type) != kNoError) return Search::kFailed;

  if (type == kArtTypeGroup || type == kArtTypeCompoundPath) {
    const Search inside = SearchContainer(request, child, result);
    // The hit inside has already filled container and childIndex, so the compound path's own place
    // goes into separate fields. They are written on the way out, so with nested compound paths
    // the outermost one remains.
    if (inside == Search::kHit && type == kArtTypeCompoundPath) {
      result->compoundContainer = container;
      result->compoundIndex = position;
    }
    return inside;
  }
  if (type == kArtTypePath) {
    bool hit = false;
    if (HitTestOnePath(request, child, result, &hit) != kNoError) return Search::kFailed;
    if (!hit) return Search::kMiss;
    result->container = container;
    result->childIndex = position;
    return Search::kHit;
  }
  if (type == kArtTypeRaster && RasterHitsAllowed()) {
    int32_t selected = 0;
    if (artSuite.GetArtUserAttributes(child, kArtSelected, &selected) != kNoError) return Search::kFailed;
    result->kind = kHitRaster;
    result->object = child;
    result->objectSelected = selected != 0 ? 1 : 0;
    result->container = container;
    result->childIndex = position;
    return Search::kHit;
  }
  return Search::kMiss;
}

Search SearchContainer(const HitRequest& request, ArtHandle container, HitResult* result) {
  ArtHandle child = nullptr;
  if (suites::Art()->GetArtFirstChild(container, &child) != kNoError) return Search::kFailed;
  // The position also counts children that were refused or missed, so it stays the child's place
  // among all its siblings.
  for (int16_t position = 0; child != nullptr; ++position) {
    const Search found = SearchChild(request, container, child, position, result);
    if (found != Search::kMiss) return found;
    if (suites::Art()->GetArtSibling(child, &child) != kNoError) return Search::kFailed;
  }
  return Search::kMiss;
}

}  // namespace

bool RasterToolArtFilter(ArtHandle art) {
  return UsableArtFilter(art) && ArtTypeIn(art, {kArtTypeGroup, kArtTypeCompoundPath, kArtTypeRaster});
}

bool CorrectionToolArtFilter(ArtHandle art) {
  return UsableArtFilter(art) && ArtTypeIn(art, {kArtTypeGroup, kArtTypePath, kArtTypeCompoundPath});
}

// Touching edges count as overlap. This also keeps rectangles without width or height in play,
// such as the bounds of a vertical straight line.
bool RectsOverlap(const RealRect& a, const RealRect& b) {
  return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

bool HitTestDocument(const HitRequest& request, HitResult* result) {
  *result = HitResult{};
  LayerRef layer = nullptr;
  if (suites::Layer()->GetFirstLayer(&layer) != kNoError) return false;
  while (layer != nullptr) {
    if (UsableLayerFilter(layer)) {
      ArtHandle group = nullptr;
      if (suites::Art()->GetFirstArtOfLayer(layer, &group) != kNoError) break;
      const Search found = SearchContainer(request, group, result);
      if (found == Search::kHit) {
        result->layer = layer;
        result->layerGroup = group;
        return true;
      }
      // Going on to the next layer after a failure could report art that lies behind something the
      // search was unable to read.
      if (found == Search::kFailed) break;
    }
    if (suites::Layer()->GetNextLayer(layer, &layer) != kNoError) break;
  }
  *result = HitResult{};
  return false;
}

HitRequest MakeHitRequest(int32_t tool, const ToolMessage& message, bool marquee, RealPoint pressPoint,
                          RealPoint currentPoint, float zoom) {
  HitRequest request{};
  request.artFilter = tool < kRightDrawingTool ? RasterToolArtFilter : CorrectionToolArtFilter;
  request.modifiers = static_cast<uint16_t>(message.modifiers);
  request.marquee = marquee ? 1 : 0;
  if (marquee) {
    // The drag may go in any direction, so the corners are sorted, with the larger v as top. A
    // press at (50, 20) dragged to (10, 80) gives left 10, top 80, right 50, bottom 20.
    request.rect = RealRect{std::min(pressPoint.h, currentPoint.h), std::max(pressPoint.v, currentPoint.v),
                            std::max(pressPoint.h, currentPoint.h), std::min(pressPoint.v, currentPoint.v)};
  } else {
    // Dividing by the zoom keeps the click area the same size on screen: 0.75 points to each side
    // at zoom 2, 3 points at zoom 0.5. The zoom must not be zero.
    const float slop = kClickSlop / zoom;
    request.rect = RealRect{message.cursor.h - slop, message.cursor.v + slop, message.cursor.h + slop,
                            message.cursor.v - slop};
  }
  return request;
}

}  // namespace contorneum
