// The About box: the plug-in's picture, a text about it and a help button that
// opens the help's start page.
#pragma once

#include "contorneum/types.h"

namespace contorneum {

// Runs the modal About dialog until the user closes it; the result is 0.
[[nodiscard]] ErrorCode ShowAboutBox(PluginRef plugin);

}  // namespace contorneum
