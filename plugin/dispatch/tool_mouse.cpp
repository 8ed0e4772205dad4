#include "dispatch/tool_mouse.h"

#include <algorithm>

#include "colours/colour_extraction.h"
#include "colours/colour_pick.h"
#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "palettes/colour_rows.h"
#include "preview/preview_refresh.h"
#include "raster/raster_acquisition.h"
#include "tools/art_filters.h"
#include "tools/click_selection.h"
#include "tools/raster_hit_test.h"
#include "tools/selection_state.h"
#include "tools/tool_operations.h"
#include "tools/tool_registration.h"
#include "tools/undo_texts.h"
#include "vectorize/vectorize_command.h"

namespace contorneum {

namespace {

// The tool-settings palette's vectorization method buttons.
constexpr int32_t kBlackAndWhiteButton = 6;
constexpr int32_t kColorsButton = 7;

// The Vectorize Raster Image tool's action on the image it hit: the clicked
// or dragged area of that image.
[[nodiscard]] ErrorCode VectorizeClickedImage(const HitRequest& request, const HitResult& result) {
  if (ErrorCode error = SetUndoTextsOfTool(kVectorizeTool)) return error;
  return VectorizeFromTool({result.object, request.rect, request.marquee});
}

// The palette's method buttons: Black & White off, Colors on.
void ShowMethodColors(DialogRef palette) {
  if (palette == nullptr) return;
  if (ItemRef blackAndWhite = suites::Dialog()->GetItem(palette, kBlackAndWhiteButton)) {
    suites::Item()->SetBooleanValue(blackAndWhite, false);
  }
  if (ItemRef colors = suites::Dialog()->GetItem(palette, kColorsButton)) {
    suites::Item()->SetBooleanValue(colors, true);
  }
}

// The Extract Colors tool's action on the image it hit: colours always come
// from an image in colour, so Black & White becomes Colors; then the colour
// under the click joins the list (one-colour mode) or the image's colours
// replace it; the image becomes selected and the palette's rows follow.
[[nodiscard]] ErrorCode ExtractColorsFromClickedImage(const ToolMessage& message, const HitResult& result) {
  PluginGlobals& globals = *gGlobals;
  if (ErrorCode error = SetUndoTextsOfTool(kExtractColorsTool)) return error;
  if (globals.Method == kMethodBlackAndWhite) {
    globals.Method = kMethodColors;
    ShowMethodColors(globals.toolSettingsPalette);
  }
  if (globals.ExtractOneColor != 0) {
    if (ErrorCode error = PickRasterColor(message, result.object, message.cursor)) return error;
  } else {
    if (ErrorCode error = ExtractColors(result.object, globals.ExtractNumColors)) return error;
  }
  if (result.objectSelected == 0) {
    if (ErrorCode error = suites::Art()->SetArtUserAttributes(result.object, kArtSelected, kArtSelected)) {
      return error;
    }
  }
  if (ErrorCode error = SynchroniseColourRows()) return error;
  return RefreshPreview();
}

// A correction tool's action on the path it hit: the selection changes by the
// tool's rules (the corner rules for Sharpen Corners); with Alt, the tool's
// document operation runs at once on the new selection.
[[nodiscard]] ErrorCode SelectAndApply(int32_t tool, const ToolMessage& message, const HitRequest& request,
                                       const HitResult& result) {
  const SelectionRules rules =
      tool == kSharpenCornersTool ? SelectionRules::kCorner : SelectionRules::kGeneral;
  if (ErrorCode error = SelectByClick(request, result, rules)) return error;
  if ((message.modifiers & kModifierAlt) == 0) return kNoError;
  if (ErrorCode error = RedrawDocument()) return error;
  ToolOperationOutcome outcome;
  if (ErrorCode error = RunToolOperation(tool, ToolOperation::kApply, &outcome)) return error;
  // The operation names the palette's page; the gesture's tool may differ,
  // or no page may show.
  return outcome.found ? SetUndoTextsOfTool(tool) : kNoError;
}

float TrackingViewZoom(DocumentViewRef view) {
  float zoom = 1;
  if (view == nullptr || suites::DocumentView()->GetDocumentViewZoom(view, &zoom) != kNoError ||
      !(zoom > 0)) {
    return 1;
  }
  return zoom;
}

}  // namespace

ErrorCode ToolMouseDown(const ToolMessage& message) {
  PluginGlobals& globals = *gGlobals;
  const DocumentViewSuite& views = *suites::DocumentView();
  if (ErrorCode error = views.GetNthDocumentView(0, &globals.trackingView)) return error;
  if (ErrorCode error = views.GetDocumentViewBounds(globals.trackingView, &globals.trackingViewBounds)) {
    return error;
  }
  globals.dragModifiers[0] = static_cast<int16_t>(message.modifiers);
  globals.dragModifiers[1] = globals.dragModifiers[0];
  globals.pressPoint = message.cursor;
  globals.currentPoint = message.cursor;
  globals.lastDrawnPoint = message.cursor;
  globals.marquee = 0;
  globals.rectangleDrawn = 0;
  globals.drawnThisStep = 0;
  return suites::Annotator()->SetAnnotatorActive(globals.drageeAnnotator, true);
}

ErrorCode ToolMouseDrag(const ToolMessage& message) {
  PluginGlobals& globals = *gGlobals;
  bool active = false;
  if (ErrorCode error = suites::Annotator()->GetAnnotatorActive(globals.drageeAnnotator, &active))
    return error;
  if (!active) return kNoError;
  if (message.cursor.h == globals.currentPoint.h && message.cursor.v == globals.currentPoint.v)
    return kNoError;
  globals.dragModifiers[1] = static_cast<int16_t>(message.modifiers);
  globals.drawnThisStep = 0;
  globals.marquee = 1;
  globals.currentPoint = message.cursor;
  globals.AnnotationRefreshPending = 1;
  return kNoError;
}

ErrorCode ToolMouseUp(const ToolMessage& message) {
  // Whatever the system selected before this gesture, the host's flags show
  // it by now.
  SetSelectionPending(false);
  PluginGlobals& globals = *gGlobals;
  bool active = false;
  if (ErrorCode error = suites::Annotator()->GetAnnotatorActive(globals.drageeAnnotator, &active))
    return error;
  if (!active) return kNoError;

  globals.drawnThisStep = 0;
  if (globals.rectangleDrawn != 0) {
    globals.currentPoint = globals.pressPoint;  // the next refresh erases the rectangle
    globals.AnnotationRefreshPending = 1;
  }
  if (ErrorCode error = suites::Annotator()->SetAnnotatorActive(globals.drageeAnnotator, false)) return error;
  globals.rectangleDrawn = 0;
  globals.currentPoint = message.cursor;

  int32_t tool = ToolIndexOf(message.tool);
  if (tool == kNoTool) return kNoError;
  if ((message.modifiers & kModifierAlt) != 0 && tool <= kExtractColorsTool) {
    tool = tool == kVectorizeTool ? kExtractColorsTool : kVectorizeTool;
  }

  const HitRequest request = MakeHitRequest(tool, message, globals.marquee != 0, globals.pressPoint,
                                            globals.currentPoint, TrackingViewZoom(globals.trackingView));
  globals.marquee = 0;

  HitResult result{};
  if (!HitTestDocument(request, &result)) {
    if ((message.modifiers & kModifierShift) != 0) return kNoError;
    return DeselectAll(nullptr);
  }
  switch (tool) {
    case kVectorizeTool:
      return result.kind == kHitRaster ? VectorizeClickedImage(request, result) : kNoError;
    case kExtractColorsTool:
      return result.kind == kHitRaster ? ExtractColorsFromClickedImage(message, result) : kNoError;
    default:
      return result.kind == kHitPath ? SelectAndApply(tool, message, request, result) : kNoError;
  }
}

}  // namespace contorneum
