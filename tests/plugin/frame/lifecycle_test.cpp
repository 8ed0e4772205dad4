// Start-up registers everything the host shows for the plug-in; shut-down,
// unload and reload keep the globals block's life in step with the host's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frame/plugin_globals.h"
#include "frame/suite_table.h"
#include "plugin_host_fixture.h"

namespace contorneum {
namespace {

using LifecycleTest = PluginHostTest;

// Follows the plug-in through start-up, unload, reload and shut-down, and checks after the steps
// what the host has registered and which memory it still holds. The globals block links the tests:
// start-up allocates it, unload hands it to the host's saved slot, reload takes it back through
// gGlobals, and shut-down frees it. Failed starts are covered too, since shut-down must still
// succeed after them.
TEST_F(LifecycleTest, StartupRegistersMenusNotifiersToolsAnnotatorsAndTheAction) {
  Start();
  const host::Registrations& registered = host().registrations();

  const host::MenuGroup* group = registered.FindMenuGroup("Contorneum");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->nearGroup, "Tool Palettes");
  EXPECT_EQ(group->options, 2);
  ASSERT_EQ(registered.menuItems.size(), 2u);
  EXPECT_EQ(registered.menuItems[0]->name, "Contorneum Tools Menu Item");
  EXPECT_EQ(registered.menuItems[0]->text, "Show Contorneum Tools Settings");
  EXPECT_EQ(registered.menuItems[1]->name, "Contorneum Preview Menu Item");
  EXPECT_EQ(registered.menuItems[1]->text, "Show Contorneum Preview");
  EXPECT_EQ(registered.menuItems[1]->groupName, "Contorneum");

  // Pairs of notifier name and type, in the order of registration; the loop below compares them by
  // position.
  const std::vector<std::pair<std::string, std::string>> notifiers = {
      {"App Started", "AI Application Started Notifier"},
      {"Art Selection Changed", "AI Art Selection Changed Notifier"},
      {"View Changed", "AI Document View Changed Notifier"},
  };
  // Stops the test on a wrong count, since the loop indexes the registered list with the expected
  // size.
  ASSERT_EQ(registered.notifiers.size(), notifiers.size());
  for (size_t i = 0; i < notifiers.size(); ++i) {
    EXPECT_EQ(registered.notifiers[i]->name, notifiers[i].first);
    EXPECT_EQ(registered.notifiers[i]->type, notifiers[i].second);
  }

  // Tools 0 and 1 share a toolset, tools 2 to 6 another; all share a group.
  const char* titles[] = {"Vectorize Raster Image", "Extract Colors", "Right Drawing", "Sharpen Corners",
                          "Align Points",           "Smooth Points",  "Simplify Path"};
  ASSERT_EQ(registered.tools.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    const host::Tool& tool = *registered.tools[i];
    EXPECT_EQ(tool.title, titles[i]);
    EXPECT_EQ(tool.tooltip, std::string(titles[i]) + " Tool");
    EXPECT_NE(tool.icon, nullptr);
    EXPECT_EQ(tool.group, registered.tools[0]->group);
    // Tools 0 and 1 are compared with tool 0, and tools 2 to 6 with tool 2.
    EXPECT_EQ(tool.toolset, registered.tools[i < 2 ? 0 : 2]->toolset);
    // The mask looks at bits 0 and 2 only: options of 0b011 would pass, 0b101 would fail because
    // bit 2 is set.
    EXPECT_EQ(tool.options & 0b101, 0b001) << "track the cursor, bit 2 cleared";
  }
  // The loop alone would also pass if the seven tools sat in a single toolset.
  EXPECT_NE(registered.tools[0]->toolset, registered.tools[2]->toolset);

  ASSERT_EQ(registered.annotators.size(), 2u);
  EXPECT_EQ(registered.annotators[0]->name, "Contorneum Dragee Annotator");
  EXPECT_FALSE(registered.annotators[0]->active);
  EXPECT_EQ(registered.annotators[1]->name, "Contorneum Preview Bounds Annotator");
  EXPECT_TRUE(registered.annotators[1]->active);

  const host::RegisteredAction* action = registered.FindAction("Nordavik_Contorneum_Vectorize");
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->displayName, "Vectorize");
  EXPECT_EQ(action->version, 1);
  EXPECT_EQ(action->callback, nullptr);
  struct ExpectedKey {
    uint32_t key;
    const char* displayName;
    int32_t valueType;
  };
  // The order matters here as well: keys are compared by index, and the French test reads the
  // tolerance as key 1.
  const ExpectedKey keys[] = {
      {0x766D7464, "Method :", FourCharCode("enum")},
      {static_cast<uint32_t>(FourCharCode("vtol")), "Tolerance :", FourCharCode("real")},
      {static_cast<uint32_t>(FourCharCode("vmin")), "Ignore Dust :", FourCharCode("long")},
      {static_cast<uint32_t>(FourCharCode("vnst")), "Nested Areas :", FourCharCode("enum")},
      {static_cast<uint32_t>(FourCharCode("vwhi")), "Include White :", FourCharCode("bool")},
  };
  ASSERT_EQ(action->type.keys.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(action->type.keys[i].key, keys[i].key);
    EXPECT_EQ(action->type.keys[i].displayName, keys[i].displayName);
    EXPECT_EQ(action->type.keys[i].valueType, static_cast<uint32_t>(keys[i].valueType));
    EXPECT_TRUE(action->type.keys[i].show);
  }

  // Start-up clears bit 1 of the plug-in options and must leave the other bits as the host set
  // them.
  EXPECT_EQ(host().pluginOptions(), host::kInitialPluginOptions & ~2);
  EXPECT_EQ(host().memory().LiveBlockCount("globals"), 1u);
  EXPECT_TRUE(host().recordedDialogs().dialogs().empty());
}

TEST_F(LifecycleTest, FrenchHostGetsFrenchTexts) {
  host::HostOptions options;
  options.language = host::kLanguageFrench;
  // The language is an option of the host, so a new host has to be made before start-up registers
  // its texts.
  CreateHost(options);
  Start();
  EXPECT_EQ(host().registrations().menuItems[0]->text, "Afficher les réglages des outils Contorneum");
  EXPECT_EQ(host().registrations().tools[3]->title, "Affûter les angles");
  EXPECT_EQ(host().registrations().FindAction("Nordavik_Contorneum_Vectorize")->type.keys[1].displayName,
            "Tolérance :");
}

TEST_F(LifecycleTest, ShutdownWithoutPalettesWritesPreferencesAndFreesTheBlock) {
  Start();
  EXPECT_EQ(Stop(), kNoError);
  // The tagged count pins the globals block; the two totals after it catch any other block or
  // handle left behind.
  EXPECT_EQ(host().memory().LiveBlockCount("globals"), 0u);
  EXPECT_EQ(host().memory().LiveBlockCount(), 0u);
  EXPECT_EQ(host().memory().LiveHandleCount(), 0u);
  // Shut-down must leave no pointer in the host's slot, because the block it would point to has
  // been freed.
  EXPECT_EQ(host().savedGlobals(), nullptr);
  EXPECT_EQ(host().suites().Outstanding(), 0);
  // The preference is looked up after the stop, which shows that it was written without a palette
  // ever being opened.
  EXPECT_NE(host().preferences().Find("ContorneumPrefs", "ShowPreviewBounds"), nullptr);
  EXPECT_EQ(gGlobals, nullptr);
}

TEST_F(LifecycleTest, FailedStartupIsReportedAndShutdownStillFreesTheBlock) {
  // Refusing menu groups makes start-up fail after the globals block exists, which the live count
  // below confirms.
  controls().SetMenuGroupsRefused(true);
  EXPECT_EQ(host().Startup(), FourCharCode("MGRP"));
  EXPECT_EQ(LastDialogLine(),
            "Contorneum Error: Contorneum cannot complete because of an unknown error. (MGRP)");
  // The failed start does not free the block itself; that is left to the shut-down that follows.
  EXPECT_EQ(host().memory().LiveBlockCount("globals"), 1u);
  EXPECT_EQ(Stop(), kNoError);
  EXPECT_EQ(host().memory().LiveBlockCount("globals"), 0u);
}

TEST_F(LifecycleTest, StartupFailsWhenTheGlobalsBlockCannotBeAllocated) {
  // Makes the first allocation fail, so start-up gets no globals block at all.
  controls().FailAllocation(1);
  EXPECT_EQ(host().Startup(), kOutOfMemoryError);
  EXPECT_EQ(LastDialogLine(),
            "Contorneum Error: Contorneum cannot complete because there isn't enough memory (RAM) available. "
            "(-108)");
  EXPECT_EQ(gGlobals, nullptr);
  // Shut-down has to cope with a null gGlobals and still report success.
  EXPECT_EQ(Stop(), kNoError);
}

TEST_F(LifecycleTest, UnloadParksTheBlockAndReloadTakesItBack) {
  Start();
  // Both values are kept from before the unload: the address to prove that the same block returns,
  // the count to prove that no suite is acquired or released.
  PluginGlobals* block = gGlobals;
  const int64_t outstanding = host().suites().Outstanding();

  EXPECT_EQ(host().Unload(), kNoError);
  // The block stays allocated while unloaded; the host's slot is what keeps its address.
  EXPECT_EQ(host().savedGlobals(), block);
  EXPECT_EQ(host().suites().Outstanding(), outstanding) << "SP Access touches no suite";

  gGlobals = nullptr;  // the module's statics are gone after an unload
  EXPECT_EQ(host().Reload(), kNoError);
  // The same address means the block was taken back rather than allocated anew, so its settings
  // survive.
  EXPECT_EQ(gGlobals, block);
  EXPECT_EQ(SuiteNestingCount(), 0);
  // A routed message after the reload shows that the restored globals are usable.
  EXPECT_EQ(host().Notify(kNotifierDocumentViewChanged), kNoError);
  EXPECT_TRUE(host().recordedDialogs().dialogs().empty());
}

TEST_F(LifecycleTest, ReloadWithAnEmptySlotLeavesNoGlobalsAndSkipsTheRefresh) {
  // There was no start-up or unload before this, so the host's slot is empty. Reload accepts that
  // and leaves gGlobals null.
  EXPECT_EQ(host().Reload(), kNoError);
  EXPECT_EQ(gGlobals, nullptr);
  EXPECT_EQ(host().Notify(kNotifierDocumentViewChanged), kNoError);
  // With globals present a view change invalidates a rectangle in each view; without them the
  // message succeeds and the views stay untouched.
  for (const auto& view : host().views()) EXPECT_TRUE(view->invalidatedRects.empty());
}

}  // namespace
}  // namespace contorneum
