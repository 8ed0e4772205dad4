// The undo and redo texts of the current tool page, handed to the host before
// a tool changes the document.
#pragma once

#include "contorneum/types.h"

namespace contorneum {

// Loads strings 16150 + 2k + 1 and + 2 (k the current tool page) and hands
// them to the host's undo suite.
[[nodiscard]] ErrorCode SetUndoTexts();

}  // namespace contorneum
