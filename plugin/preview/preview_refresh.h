// The preview palette's picture: what the current tool would do, drawn into
// the palette's cached image before anything is applied. Correction tools (2
// to 6) show the affected paths as outlines with their selected anchors and,
// on a temporary copy, the result of the tool's operation; an operation that
// would change nothing is marked in the top-left corner.
#pragma once

#include "contorneum/toolkit_suites.h"
#include "contorneum/types.h"

namespace contorneum {

// Asks for a new picture after a selection, settings, colour list or tool
// change, and renders it at once while the preview palette shows. Nothing
// while a render runs or no preview palette exists.
[[nodiscard]] ErrorCode RefreshPreview();

// Renders the picture into the cached image (created at the preview area's
// size on first use). "!VEC" when the picture cannot be made (nothing to
// show with both ShowOriginal and ShowPreview off). Temporary art is disposed
// of in every case.
[[nodiscard]] ErrorCode RenderPreview();

// The cached image, or null before the first render.
ImageRef PreviewImage();
// Drops the cached image (the preview area changed size); the next render
// makes a new one.
void DiscardPreviewImage();

// Pixels per document unit for showing rect (left, top, right, bottom; v up)
// in an area of width x height pixels with margin pixels in all, capped at 10,
// then scaled by the cube root of 2 per zoom step away from 8.
double PreviewScale(int32_t width, int32_t height, const RealRect& rect, int32_t margin, int32_t zoom);

}  // namespace contorneum
