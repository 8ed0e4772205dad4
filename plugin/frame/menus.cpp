/*
 * Adds the plug-in's menu group with its two items and changes an item's text on request. Both
 * tasks load their text through LoadMenuText, which returns it in the length-prefixed form the
 * menu suite takes. The references to the new items are stored in the globals passed in.
 */
#include "frame/menus.h"

#include "frame/host_suites.h"
#include "frame/length_prefixed_text.h"
#include "frame/resource_ids.h"

namespace contorneum {

namespace {

constexpr int32_t kMenuGroupOptions = 2;
constexpr char kHostPaletteGroup[] = "Tool Palettes";

[[nodiscard]] ErrorCode LoadMenuText(PluginRef plugin, int32_t index, char* text) {
  if (ErrorCode error = suites::ToolkitBasic()->GetIndexString(plugin, kMenuTextsList, index, text,
                                                               static_cast<int32_t>(kTextBufferSize))) {
    return error;
  }
  // Cut to the 255 characters a length-prefixed text can carry.
  text[kTextBufferSize - 1] = '\0';
  if (!CToLengthPrefixed(text)) text[0] = 0;
  return kNoError;
}

[[nodiscard]] ErrorCode AddMenuItem(PluginRef plugin, const char* name, int32_t textIndex,
                                    MenuItemRef* item) {
  // One byte longer than the loaded text may fill: a text of 255 characters with its length byte
  // takes 256 bytes and still has a zero behind it.
  char text[kTextBufferSize + 1] = {};
  if (ErrorCode error = LoadMenuText(plugin, textIndex, text)) return error;
  return suites::Menu()->AddMenuItem(plugin, name, kMenuGroupName,
                                     reinterpret_cast<const unsigned char*>(text), 0, item);
}

}  // namespace

ErrorCode AddMenus(PluginRef plugin, PluginGlobals& globals) {
  MenuGroupRef group = nullptr;
  if (ErrorCode error =
          suites::Menu()->AddMenuGroup(kMenuGroupName, kMenuGroupOptions, kHostPaletteGroup, &group)) {
    return error;
  }
  // A call that reports success but gives no group still counts as a failure.
  if (group == nullptr) return kMenuGroupError;
  if (ErrorCode error =
          AddMenuItem(plugin, kToolsMenuItemName, kShowToolsSettingsText, &globals.toolsMenuItem)) {
    return error;
  }
  // If this second item fails, the group and the first item stay in place and are not taken back.
  return AddMenuItem(plugin, kPreviewMenuItemName, kShowPreviewText, &globals.previewMenuItem);
}

ErrorCode SetMenuItemText(PluginRef plugin, MenuItemRef item, int32_t index) {
  char text[kTextBufferSize + 1] = {};
  if (ErrorCode error = LoadMenuText(plugin, index, text)) return error;
  return suites::Menu()->SetItemText(item, reinterpret_cast<const unsigned char*>(text));
}

}  // namespace contorneum
