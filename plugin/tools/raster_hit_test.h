// What lies under a click or inside a marquee of one of the tools: the search
// of the document's usable layers and art, front to back, for the first art
// the request accepts. Raster art is hit whenever its bounds overlap the
// request's rectangle, while the palette shows the Vectorize Raster Image or
// Extract Colors page or none; paths are tested by the correction tools.
#pragma once

#include <cstdint>

#include "contorneum/art_suites.h"

namespace contorneum {

using ArtFilter = bool (*)(ArtHandle art);

struct HitRequest {
  ArtFilter artFilter;  // applied to every candidate before anything else
  RealRect rect;        // document space; top is the larger v
  uint16_t modifiers;   // kModifierShift, kModifierAlt
  int32_t marquee;      // 0 for a click
};

enum HitKind : int16_t { kHitNothing = 0, kHitPath = 2, kHitRaster = 9 };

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
  int32_t part;  // 1 anchor, 2 out handle, 3 in handle, 5 curve
  int16_t segmentIndex;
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

}  // namespace contorneum
