// What lies under a click or inside a marquee of one of the tools: the search
// of the document's usable layers and art, front to back, for the first art
// the request accepts and whose bounds overlap the request's rectangle. Raster
// art is hit whenever its bounds overlap, while the palette shows the
// Vectorize Raster Image or Extract Colors page or none; a path is hit where
// the host's hit test finds it under a click, or where an anchor, handle or
// curve of it lies in a marquee (tools/path_hit_test.h).
#pragma once

#include <cstdint>

#include "contorneum/art_suites.h"
#include "contorneum/message.h"

namespace contorneum {

using ArtFilter = bool (*)(ArtHandle art);

struct HitRequest {
  ArtFilter artFilter;  // applied to every candidate before anything else
  RealRect rect;        // document space; top is the larger v
  uint16_t modifiers;   // kModifierShift, kModifierAlt
  int32_t marquee;      // 0 for a click
};

enum HitKind : int16_t { kHitNothing = 0, kHitPath = 2, kHitRaster = 9 };

// The part of a path hit, at the anchor of HitResult::segmentIndex.
enum HitPart : int32_t {
  kHitPartNone = 0,
  kHitPartAnchor = 1,
  kHitPartOutHandle = 2,
  kHitPartInHandle = 3,
  kHitPartSegment = 4,  // selects as a curve does; no hit test here reports it
  kHitPartCurve = 5,    // the curve that ends at the anchor
};

// All zero when nothing was hit.
struct HitResult {
  int16_t kind;           // HitKind
  int16_t childIndex;     // position of the hit among its container's children
  int16_t compoundIndex;  // position of the enclosing compound path in its container
  LayerRef layer;
  ArtHandle layerGroup;
  ArtHandle container;
  ArtHandle compoundContainer;
  ArtHandle object;
  int32_t objectSelected;
  int32_t smoothAnchor;  // path hits
  int32_t pathHit;
  int32_t closed;
  int32_t part;  // HitPart
  int16_t segmentIndex;
  // The anchor or handle hit; on a curve, the host's nearest point for a
  // click and the anchor where the curve ends for a marquee.
  RealPoint hitPoint;
};

// The filters of the two tool families: usable art of type group, compound
// path or raster (Vectorize Raster Image, Extract Colors), or of type group,
// path or compound path (the correction tools).
bool RasterToolArtFilter(ArtHandle art);
bool CorrectionToolArtFilter(ArtHandle art);

// Whether the two document-space rectangles (top the larger v) share a point.
bool RectsOverlap(const RealRect& a, const RealRect& b);

// Fills result with the first hit, searching usable layers front to back and,
// in each, its art front to back; false (and result all zero) when nothing is
// hit. A host error ends the search as no hit.
bool HitTestDocument(const HitRequest& request, HitResult* result);

// The request of a mouse-up for tool: the tool family's filter, the event's
// modifiers, and the marquee spanned by the press and current points, or the
// cursor widened by 1.5 screen pixels at zoom (points per pixel inverse).
HitRequest MakeHitRequest(int32_t tool, const ToolMessage& message, bool marquee, RealPoint pressPoint,
                          RealPoint currentPoint, float zoom);

}  // namespace contorneum
