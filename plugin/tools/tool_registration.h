// Adds the seven tools and the two annotators at start-up.
#pragma once

#include "frame/plugin_globals.h"

namespace contorneum {

inline constexpr char kDrageeAnnotatorName[] = "Contorneum Dragee Annotator";
inline constexpr char kPreviewBoundsAnnotatorName[] = "Contorneum Preview Bounds Annotator";

// Tools 0 and 1 share a group and a toolset; tools 2 to 6 join the group and
// share a second toolset. Fails with kIconMissingError when a tool's icon is
// not among the resources.
[[nodiscard]] ErrorCode AddTools(PluginRef plugin, PluginGlobals& globals);

// The dragee annotator starts inactive; the preview-bounds annotator follows
// the show-bounds setting.
[[nodiscard]] ErrorCode AddAnnotators(PluginRef plugin, PluginGlobals& globals);

// The tool of the message (0 to 6), or kNoTool when it is not one of ours.
int32_t ToolIndexOf(ToolRef tool);

}  // namespace contorneum
