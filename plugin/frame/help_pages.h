// Opens a page of the online help in the user's browser through the host.
#pragma once

#include "contorneum/types.h"

namespace contorneum {

// Page 0 is the help's start page; pages 2 to 8 are the tools' pages in tool
// order (the palettes pass current tool + 2). Nothing opens when the host has
// no browser; that is not an error.
[[nodiscard]] ErrorCode OpenHelp(PluginRef plugin, int32_t page);

// The help page for the current tool, or the start page when none is current.
int32_t HelpPageForTool(int32_t tool);

}  // namespace contorneum
