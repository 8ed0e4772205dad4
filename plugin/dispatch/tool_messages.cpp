/*
 * Compares a tool message's selector with the known names and passes the message to the gesture,
 * cursor or palette code; an annotator's draw message goes to the drawing that belongs to that
 * annotator. Both paths depend on the shared gGlobals and succeed without doing anything while it
 * is null. Errors from the called code go back to the caller unchanged.
 */
#include "dispatch/tool_messages.h"

#include <cstring>

#include "dispatch/tool_mouse.h"
#include "frame/plugin_globals.h"
#include "palettes/tool_settings_palette.h"
#include "tools/annotator_drawing.h"
#include "tools/art_filters.h"
#include "tools/tool_cursors.h"
#include "tools/tool_registration.h"

namespace contorneum {

namespace {

bool Is(const char* selector, const char* expected) {
  return std::strcmp(selector, expected) == 0;
}

// The page switches first, so a failure there leaves the selection untouched.
[[nodiscard]] ErrorCode SelectTool(const ToolMessage& message) {
  const int32_t tool = ToolIndexOf(message.tool);
  if (ErrorCode error = ShowToolPage(tool)) return error;
  return tool == kSharpenCornersTool ? DeselectAll(nullptr) : kNoError;
}

}  // namespace

ErrorCode HandleToolMessage(const char* selector, ToolMessage& message) {
  // The mouse handlers dereference gGlobals unchecked, and strcmp needs a real text, so this test
  // must stay ahead of the comparisons.
  if (gGlobals == nullptr || selector == nullptr) return kNoError;
  if (Is(selector, kSelectorToolTrackCursor)) return TrackToolCursor(message);
  if (Is(selector, kSelectorToolMouseDown)) return ToolMouseDown(message);
  if (Is(selector, kSelectorToolMouseDrag)) return ToolMouseDrag(message);
  if (Is(selector, kSelectorToolMouseUp)) return ToolMouseUp(message);
  if (Is(selector, kSelectorToolSelect)) return SelectTool(message);
  if (Is(selector, kSelectorToolDeselect)) return ShowToolPage(kNoTool);
  return kNoError;  // "AI Edit Options": the settings live in the palette
}

ErrorCode DrawAnnotation(AnnotatorMessage& message) {
  // Tested before gGlobals, so a missing context is an error even without globals.
  if (message.drawContext == nullptr) return kNoDeviceContextError;
  if (gGlobals == nullptr || message.annotator == nullptr) return kNoError;
  if (message.annotator == gGlobals->drageeAnnotator) return DrawDrageeAnnotation(message);
  if (message.annotator == gGlobals->previewBoundsAnnotator) return DrawPreviewBoundsAnnotation(message);
  return kNoError;
}

ErrorCode InvalidateAnnotation(AnnotatorMessage& /*message*/) {
  return kNoError;
}

}  // namespace contorneum
