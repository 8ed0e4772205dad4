/*
 * Keeps one cached preview image and decides when it is drawn again. RefreshPreview draws nothing:
 * it marks the picture stale, withdraws the stored bounds and invalidates the palette item.
 * RenderPreview does the work, clearing the image and handing it to the raster or path renderer
 * according to the current tool. PreviewScale and StorePreviewBounds hold the shared arithmetic
 * between document units and image pixels.
 */
#include "preview/preview_refresh.h"

#include <algorithm>
#include <cmath>

#include "frame/host_suites.h"
#include "preview/path_preview.h"
#include "preview/preview_canvas.h"
#include "preview/raster_preview.h"

namespace contorneum {

namespace {

constexpr int32_t kPreviewAreaItem = 1;
// A tiny selection is enlarged to fit the preview at most tenfold.
constexpr double kMaxFitScale = 10;
// The zoom field's value (0 to 16) that shows the fitted picture as it is;
// each step above or below scales it by kZoomStep.
constexpr int32_t kNeutralZoom = 8;
constexpr double kZoomStep = 1.259921049894873;  // the cube root of 2

ImageRef gPreviewImage = nullptr;
bool gRenderNeeded = true;
// While this is set, RefreshPreview returns at once; the request is dropped, not queued.
bool gComputing = false;

}  // namespace

double PreviewScale(int32_t width, int32_t height, const RealRect& rect, int32_t margin, int32_t zoom) {
  const double across = static_cast<double>(rect.right) - rect.left;
  const double down = static_cast<double>(rect.top) - rect.bottom;
  double scale = std::min((width - margin) / across, (height - margin) / down);
  scale = std::min(scale, kMaxFitScale);
  // Zoom comes after the cap, so it can exceed tenfold. With 100 pixels left each way, a 50 by 20
  // rectangle fits at 2, and zoom 11 doubles that to 4.
  return scale * std::pow(kZoomStep, zoom - kNeutralZoom);
}

void StorePreviewBounds(PluginGlobals& globals, double centreH, double centreV, int32_t width, int32_t height,
                        double scale) {
  // Turns the image size back into document units around the centre: 200 pixels at scale 2 reach
  // 50 units to each side. Top takes the plus sign because v grows upward.
  globals.previewBounds = RealRect{
      static_cast<float>(centreH - width / (2 * scale)), static_cast<float>(centreV + height / (2 * scale)),
      static_cast<float>(centreH + width / (2 * scale)), static_cast<float>(centreV - height / (2 * scale))};
  globals.boundsAvailable = 1;
}

ImageRef PreviewImage() {
  return gPreviewImage;
}

void DiscardPreviewImage() {
  if (gPreviewImage != nullptr && suites::Image() != nullptr) suites::Image()->Dispose(gPreviewImage);
  // With the pointer null, the next render creates an image at the item's current size; otherwise
  // the old size stays.
  gPreviewImage = nullptr;
}

bool PreviewRenderNeeded() {
  return gRenderNeeded;
}

void SetPreviewComputing(bool computing) {
  gComputing = computing;
}

ErrorCode RenderPreview() {
  if (gGlobals == nullptr || gGlobals->previewPalette == nullptr) return kNoError;
  PluginGlobals& globals = *gGlobals;
  if (!suites::Dialog()->IsVisible(globals.previewPalette)) return kNoError;
  // Cleared before drawing, so a failed render is not marked for another try until RefreshPreview
  // runs.
  gRenderNeeded = false;
  if (gPreviewImage == nullptr) {
    ItemRef area = suites::Dialog()->GetItem(globals.previewPalette, kPreviewAreaItem);
    ViewRect bounds{};
    if (area != nullptr) suites::Item()->GetBounds(area, &bounds);
    gPreviewImage = suites::Image()->Create(bounds.right - bounds.left, bounds.bottom - bounds.top);
    if (gPreviewImage == nullptr) return kOutOfMemoryError;
  }
  PreviewCanvas(gPreviewImage).Clear();
  // Stays 0 unless the renderer stores new bounds, so old ones never outlive their picture.
  globals.boundsAvailable = 0;
  ErrorCode error = kNoError;
  if (globals.currentTool == kVectorizeTool || globals.currentTool == kExtractColorsTool) {
    error = RenderRasterPreview(gPreviewImage, globals);
  } else if (globals.currentTool >= kRightDrawingTool && globals.currentTool <= kSimplifyPathTool) {
    error = RenderPathPreview(gPreviewImage, globals);
  }
  if (error == kNoError && globals.boundsAvailable != 0) globals.AnnotationRefreshPending = 1;
  return error;
}

ErrorCode RefreshPreview() {
  if (gComputing || gGlobals == nullptr) return kNoError;
  gRenderNeeded = true;
  // Comes before the visibility test, so the bounds are withdrawn even when the palette is hidden.
  if (gGlobals->boundsAvailable != 0) {
    gGlobals->boundsAvailable = 0;
    gGlobals->AnnotationRefreshPending = 1;
  }
  const DialogRef palette = gGlobals->previewPalette;
  if (palette == nullptr || !suites::Dialog()->IsVisible(palette)) return kNoError;
  if (ItemRef area = suites::Dialog()->GetItem(palette, kPreviewAreaItem)) suites::Item()->Invalidate(area);
  return kNoError;
}

}  // namespace contorneum
