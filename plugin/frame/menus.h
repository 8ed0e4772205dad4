// The plug-in's menu group and its two items, which show and hide the palettes
// (dispatch/menu_commands.h).
#pragma once

#include "frame/plugin_globals.h"

namespace contorneum {

inline constexpr char kMenuGroupName[] = "Contorneum";
inline constexpr char kToolsMenuItemName[] = "Contorneum Tools Menu Item";
inline constexpr char kPreviewMenuItemName[] = "Contorneum Preview Menu Item";

// Adds the group next to the host's "Tool Palettes" and its two items; fails
// with kMenuGroupError when the host gives back no group.
[[nodiscard]] ErrorCode AddMenus(PluginRef plugin, PluginGlobals& globals);

// Sets a menu item's text to string index of the menu texts list.
[[nodiscard]] ErrorCode SetMenuItemText(PluginRef plugin, MenuItemRef item, int32_t index);

}  // namespace contorneum
