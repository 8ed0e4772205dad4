// The undo and redo texts of the current tool page, handed to the host before
// a tool changes the document.
#pragma once

#include <cstdint>

#include "contorneum/types.h"

namespace contorneum {

// Loads strings 16150 + 2k + 1 and + 2 (k the current tool page of
// PluginGlobals) and hands them to the host's undo suite. With no tool page
// (kNoTool) the host's texts are left as they are and the result is 0.
[[nodiscard]] ErrorCode SetUndoTexts();

// The same for tool k (0 to 6) whatever page the palette shows, for callers
// that run a tool's operation without its page (the command line).
[[nodiscard]] ErrorCode SetUndoTextsOfTool(int32_t tool);

}  // namespace contorneum
