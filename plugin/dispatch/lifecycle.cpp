/*
 * Carries the single block behind gGlobals through the module's life: start-up builds it, unload
 * hands its address to the host's message, reload takes it back and shut-down destroys it.
 * Start-up allocates the block before all else, because the preferences, tools, menus and
 * notifiers set up afterwards are each handed a reference to it. Shut-down may follow a start-up
 * that stopped half-way, so it tests for the block and for the drag-and-drop flag before undoing
 * either.
 */
#include "dispatch/lifecycle.h"

#include <new>

#include "curves/binomial_table.h"
#include "dispatch/notifiers.h"
#include "frame/action_registration.h"
#include "frame/host_suites.h"
#include "frame/menus.h"
#include "frame/plugin_globals.h"
#include "frame/preferences.h"
#include "frame/suite_table.h"
#include "palettes/colour_drop.h"
#include "palettes/palette_lifecycle.h"
#include "tools/tool_registration.h"

namespace contorneum {

namespace {

// The plug-in option of value 2, which the module clears at start-up as it
// always has.
constexpr int32_t kPluginOptionToClear = 2;
constexpr char kGlobalsBlockName[] = "globals";

bool gDragAndDropInitialisedHere = false;

[[nodiscard]] ErrorCode AllocateGlobals(const HostMessage& message) {
  void* block = nullptr;
  if (ErrorCode error = suites::Blocks()->AllocateBlock(sizeof(PluginGlobals), kGlobalsBlockName, &block)) {
    return error;
  }
  // The host's allocator returns raw bytes, so the object is constructed in place. ShutdownPlugin
  // matches this with an explicit destructor call and FreeBlock; delete would not fit.
  gGlobals = new (block) PluginGlobals{};
  gGlobals->basicServices = message.basic;
  return kNoError;
}

[[nodiscard]] ErrorCode ClearPluginOption(PluginRef plugin) {
  int32_t options = 0;
  if (ErrorCode error = suites::Plugin()->GetPluginOptions(plugin, &options)) return error;
  // Clears one bit and writes the others back as read: options 7 become 5, and 5 stays 5.
  return suites::Plugin()->SetPluginOptions(plugin, options & ~kPluginOptionToClear);
}

}  // namespace

bool DragAndDropInitialisedHere() {
  return gDragAndDropInitialisedHere;
}

ErrorCode StartupPlugin(HostMessage& message) {
  if (ErrorCode error = AllocateGlobals(message)) return error;
  if (ErrorCode error = ClearPluginOption(message.plugin)) return error;
  gDragAndDropInitialisedHere = InitializeDragAndDrop();
  SetDefaultsAndReadPreferences(*gGlobals);
  if (ErrorCode error = AddTools(message.plugin, *gGlobals)) return error;
  if (ErrorCode error = AddMenus(message.plugin, *gGlobals)) return error;
  if (ErrorCode error = AddNotifiers(message.plugin, *gGlobals)) return error;
  if (ErrorCode error = AddAnnotators(message.plugin, *gGlobals)) return error;
  // The action manager is optional: without it start-up still succeeds, only with no action
  // registered.
  if (suites::ActionManager() != nullptr) return RegisterVectorizeAction(message.plugin);
  return kNoError;
}

ErrorCode ShutdownPlugin(HostMessage& message) {
  // Both calls read the globals, so they must come before the block is freed below.
  if (gGlobals != nullptr) {
    DestroyPalettes(*gGlobals);
    (void)WritePreferences(*gGlobals);  // a failure here is not reported
  }
  // Built by the first vectorization, kept while the plug-in is loaded.
  if (suites::Blocks() != nullptr) ReleaseSharedBinomialTable();
  if (gDragAndDropInitialisedHere) {
    UninitializeDragAndDrop();
    gDragAndDropInitialisedHere = false;
  }
  // The blocks service is acquired once more, on its own, so that the block is
  // freed even when this message's acquisition of the table failed part-way.
  const void* table = nullptr;
  const ErrorCode error = message.basic->AcquireSuite(kBlocksSuiteName, kBlocksSuiteVersion, &table);
  if (error == kNoError) {
    if (gGlobals != nullptr) {
      gGlobals->~PluginGlobals();
      (void)static_cast<const BlocksSuite*>(table)->FreeBlock(gGlobals);
    }
    gGlobals = nullptr;
    (void)message.basic->ReleaseSuite(kBlocksSuiteName, kBlocksSuiteVersion);
  }
  message.savedGlobals = nullptr;
  return error;
}

ErrorCode UnloadPlugin(HostMessage& message) {
  // Tests the slot as the message brought it in, so this must precede the assignment below.
  if (message.savedGlobals != nullptr && suites::ActionManager() != nullptr) {
    (void)ReleaseOneSuite(message.basic, SuiteSlot::kActionManager);
  }
  message.savedGlobals = gGlobals;
  return kNoError;
}

ErrorCode ReloadPlugin(HostMessage& message) {
  ErrorCode error = kNoError;
  if (message.savedGlobals != nullptr) error = AcquireOneSuite(message.basic, SuiteSlot::kActionManager);
  // The globals are restored even when the acquisition above failed; its error is still returned.
  gGlobals = static_cast<PluginGlobals*>(message.savedGlobals);
  SetSuiteNestingCount(0);
  return error;
}

}  // namespace contorneum
