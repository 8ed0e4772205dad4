/*
 * Registers the tools and annotators with the host and translates a tool reference back to its
 * index. AddTools must run in ascending order, because later tools name the references of earlier
 * ones, already stored in toolReferences, as their group and toolset. ToolIndexOf searches the
 * same array through gGlobals. The first error ends a registration, and what was added before it
 * stays added.
 */
#include "tools/tool_registration.h"

#include "frame/host_suites.h"
#include "frame/length_prefixed_text.h"
#include "frame/resource_ids.h"

namespace contorneum {

namespace {

// Tool options: every tool asks for "AI Track Cursor" (its cursor follows
// Alt) and clears option bit 2, as the tools always have.
constexpr int32_t kTrackCursorOption = kToolWantsCursorTracking;
constexpr int32_t kClearedToolOption = kToolOptionBit2;

[[nodiscard]] ErrorCode LoadToolText(PluginRef plugin, int32_t index, char* text) {
  return suites::ToolkitBasic()->GetIndexString(plugin, kToolTitlesList, index, text,
                                                static_cast<int32_t>(kTextBufferSize));
}

[[nodiscard]] ErrorCode AddTool(PluginRef plugin, int tool, PluginGlobals& globals) {
  char title[kTextBufferSize] = {};
  char tooltip[kTextBufferSize] = {};
  // Titles and tooltips alternate in the list, starting at 1: tool 0 reads strings 1 and 2, tool 3
  // reads strings 7 and 8.
  if (ErrorCode error = LoadToolText(plugin, 2 * tool + 1, title)) return error;
  if (ErrorCode error = LoadToolText(plugin, 2 * tool + 2, tooltip)) return error;
  IconRef icon = suites::Icon()->GetFromResource(plugin, kToolIconsBase, tool + 1);
  if (icon == nullptr) return kIconMissingError;

  ToolRef* tools = globals.toolReferences;
  ToolData data = {title, tooltip, icon, nullptr, nullptr};
  // The first tool of a set has no partner to name. Tool 0 leaves both fields null, tool 1 names
  // tool 0 in both, tool 2 joins only the group, and tools 3 to 6 also name tool 2 as their
  // toolset.
  if (tool >= kExtractColorsTool) data.sameGroupAs = tools[kVectorizeTool];
  if (tool == kExtractColorsTool) data.sameToolsetAs = tools[kVectorizeTool];
  if (tool > kRightDrawingTool) data.sameToolsetAs = tools[kRightDrawingTool];

  const ToolSuite* toolSuite = suites::Tool();
  if (ErrorCode error = toolSuite->AddTool(plugin, title, &data, kToolWantsCursorTracking, &tools[tool])) {
    return error;
  }
  int32_t options = 0;
  // The current options are read first so that only the two bits concerned change and the host's
  // others survive.
  if (ErrorCode error = toolSuite->GetToolOptions(tools[tool], &options)) return error;
  return toolSuite->SetToolOptions(tools[tool], (options | kTrackCursorOption) & ~kClearedToolOption);
}

}  // namespace

ErrorCode AddTools(PluginRef plugin, PluginGlobals& globals) {
  for (int tool = 0; tool < kToolCount; ++tool) {
    if (ErrorCode error = AddTool(plugin, tool, globals)) return error;
  }
  return kNoError;
}

ErrorCode AddAnnotators(PluginRef plugin, PluginGlobals& globals) {
  const AnnotatorSuite* annotators = suites::Annotator();
  if (ErrorCode error = annotators->AddAnnotator(plugin, kDrageeAnnotatorName, &globals.drageeAnnotator)) {
    return error;
  }
  if (ErrorCode error = annotators->SetAnnotatorActive(globals.drageeAnnotator, false)) return error;
  if (ErrorCode error =
          annotators->AddAnnotator(plugin, kPreviewBoundsAnnotatorName, &globals.previewBoundsAnnotator)) {
    return error;
  }
  return annotators->SetAnnotatorActive(globals.previewBoundsAnnotator, globals.ShowPreviewBounds != 0);
}

int32_t ToolIndexOf(ToolRef tool) {
  // A null reference is turned away before the loop, where it would match a slot that is still
  // null.
  if (gGlobals == nullptr || tool == nullptr) return kNoTool;
  for (int32_t index = 0; index < kToolCount; ++index) {
    if (gGlobals->toolReferences[index] == tool) return index;
  }
  return kNoTool;
}

}  // namespace contorneum
