// The preview palette's picture: what the current tool would do, drawn into
// the palette's cached image before anything is applied. Vectorize Raster
// Image and Extract Colors (tools 0 and 1) show the selected raster
// classified as a vectorization would classify it; the correction tools (2
// to 6) show the affected paths and, on a temporary copy, the result of the
// tool's operation (raster_preview.h, path_preview.h).
//
// Invalidating only asks for a picture: the palette's preview area renders
// it when the toolkit next draws the area, outside the message that asked,
// and then undoes the temporary art through the host's undo service.
#pragma once

#include "contorneum/toolkit_suites.h"
#include "contorneum/types.h"
#include "frame/plugin_globals.h"

namespace contorneum {

// Asks for a new picture after a selection, settings, colour list or tool
// change: the preview bounds are withdrawn (with an annotation refresh) and
// the shown palette's preview area is invalidated. Nothing while a render
// runs or no preview palette exists.
[[nodiscard]] ErrorCode RefreshPreview();

// Whether a picture was asked for since the last render began.
bool PreviewRenderNeeded();
// Set by the palette around a render, so that what the render changes does
// not ask for another one.
void SetPreviewComputing(bool computing);

// Renders the picture into the cached image (created at the preview area's
// size on first use, white before anything is drawn). "!VEC" when the picture
// cannot be made; the image then keeps what was drawn (white at least).
// Temporary art is disposed of in every case. Nothing while the palette is
// hidden.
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

// The document rectangle an area of width x height pixels shows at scale
// around (centreH, centreV) becomes the preview bounds, which the bounds
// annotator outlines.
void StorePreviewBounds(PluginGlobals& globals, double centreH, double centreV, int32_t width, int32_t height,
                        double scale);

}  // namespace contorneum
