// The menu commands: each of the plug-in's two items toggles its palette.
#pragma once

#include "contorneum/message.h"

namespace contorneum {

// "AI Go": toggles the palette of the item chosen; kNoSelectionError when the
// item is not ours or its palette was never created.
[[nodiscard]] ErrorCode HandleMenuCommand(const MenuMessage& message);

}  // namespace contorneum
