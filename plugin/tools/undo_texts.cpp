// The undo and redo texts of a correction tool: strings 16150 + 2k + 1 and
// + 2 of the plug-in's string list, in the host's language.
#include "tools/undo_texts.h"

#include "frame/host_suites.h"
#include "frame/length_prefixed_text.h"
#include "frame/plugin_globals.h"
#include "frame/resource_ids.h"

namespace contorneum {

ErrorCode SetUndoTextsOfTool(int32_t tool) {
  if (tool < 0 || tool >= kToolCount) return kNoError;  // no page, no text of ours
  char undoText[kTextBufferSize] = {};
  char redoText[kTextBufferSize] = {};
  const ToolkitBasicSuite& basic = *suites::ToolkitBasic();
  constexpr int32_t capacity = static_cast<int32_t>(kTextBufferSize);
  if (ErrorCode error = basic.GetIndexString(gPluginRef, kUndoTextsList, 2 * tool + 1, undoText, capacity)) {
    return error;
  }
  if (ErrorCode error = basic.GetIndexString(gPluginRef, kUndoTextsList, 2 * tool + 2, redoText, capacity)) {
    return error;
  }
  return suites::Undo()->SetUndoText(undoText, redoText);
}

ErrorCode SetUndoTexts() {
  return SetUndoTextsOfTool(gGlobals != nullptr ? gGlobals->currentTool : kNoTool);
}

}  // namespace contorneum
