// The tool-settings palette as the toolkit holds it: which page shows for the
// selected tool, the menu command that toggles it, and what it keeps.
#include "palettes/tool_settings_palette.h"

#include <gtest/gtest.h>

#include <set>

#include "tool_click_fixture.h"

namespace contorneum {
namespace {

using ToolSettingsPaletteTest = ToolClickTest;

// Drives the palette in a host run in process and compares what it shows and stores with tables of
// expected values. Each test that needs the palette calls StartWithPalettes first, then selects
// tools, chooses the menu command or edits a field, and reads the palette or gGlobals afterwards.
// The function here walks the ids from 1 to kLastPaletteItem, skips ids without an item and
// returns the visible ones as a set, so one comparison reports missing and surplus items alike.
std::set<int32_t> VisibleItems(host::Dialog& palette) {
  std::set<int32_t> visible;
  for (int32_t id = 1; id <= kLastPaletteItem; ++id) {
    if (palette.Item(id) != nullptr && palette.Item(id)->visible()) visible.insert(id);
  }
  return visible;
}

TEST_F(ToolSettingsPaletteTest, ThePageFollowsTheSelectedTool) {
  StartWithPalettes();
  host::Dialog& palette = *Palette();
  EXPECT_TRUE(palette.visible());
  EXPECT_EQ(VisibleItems(palette), (std::set<int32_t>{55}));

  struct Case {
    const char* name;
    const char* selector;
    int32_t tool;
    std::set<int32_t> visible;
    int32_t currentTool;
  };
  const Case cases[] = {
      {"extract colors",
       kSelectorToolSelect,
       kExtractColorsTool,
       {13, 14, 15, 16, 17, 18, 19},
       kExtractColorsTool},
      {"deselected", kSelectorToolDeselect, kExtractColorsTool, {55}, kNoTool},
      {"vectorize",
       kSelectorToolSelect,
       kVectorizeTool,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       kVectorizeTool},
      {"right drawing", kSelectorToolSelect, kRightDrawingTool, {20}, kRightDrawingTool},
      {"extract colors again",
       kSelectorToolSelect,
       kExtractColorsTool,
       {13, 14, 15, 16, 17, 18, 19},
       kExtractColorsTool},
  };
  // The cases share one palette and run in order, so each starts from the page the case before it
  // left. The repeated colour case shows that a page comes back complete after others were shown.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(host().SendToolMessage(Tool(c.tool), c.selector, RealPoint{0, 0}), kNoError);
    EXPECT_EQ(VisibleItems(palette), c.visible);
    EXPECT_EQ(gGlobals->currentTool, c.currentTool);
  }
  // The colour page with options is as wide as its list and leaves room
  // below the buttons for the size box.
  EXPECT_EQ(palette.size().h, 208);
  EXPECT_EQ(palette.size().v, palette.Item(19)->bounds().bottom + 16);
}

TEST_F(ToolSettingsPaletteTest, WithOptionsHiddenTheColourPageShowsOnlyItsTwoModes) {
  // The preference is put in before the start, so the palette meets it as a stored setting and not
  // as a change made while running.
  host().preferences().Put("ContorneumToolSetupDialog", "ShowOptions", false);
  StartWithPalettes();
  ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);
  EXPECT_EQ(VisibleItems(*Palette()), (std::set<int32_t>{13, 14}));
  // With the options hidden the page ends at item 14 with a margin of 4, against 16 below item 19
  // when they are shown.
  EXPECT_EQ(Palette()->size().v, Palette()->Item(14)->bounds().bottom + 4);
}

TEST_F(ToolSettingsPaletteTest, TheMenuCommandTogglesThePaletteAndItsText) {
  StartWithPalettes();
  // The reference is held across both choices, so the text checks below see the registered item
  // itself change.
  host::MenuItem& item = *host().registrations().FindMenuItem("Contorneum Tools Menu Item");
  EXPECT_EQ(item.text, "Hide Contorneum Tools Settings");
  const struct {
    bool visible;
    const char* text;
  } steps[] = {{false, "Show Contorneum Tools Settings"}, {true, "Hide Contorneum Tools Settings"}};
  for (const auto& step : steps) {
    ASSERT_EQ(host().ChooseMenuItem(item.ref()), kNoError);
    EXPECT_EQ(Palette()->visible(), step.visible);
    EXPECT_EQ(item.text, step.text);
  }
}

TEST_F(ToolSettingsPaletteTest, ShutDownKeepsThePlacementAndGivesBackWhatThePaletteHeld) {
  // Counted before the start, so everything the plug-in acquires while running falls between the
  // two readings.
  const int64_t outstandingBefore = host().suites().Outstanding();
  StartWithPalettes();
  host::MenuItem& item = *host().registrations().FindMenuItem("Contorneum Tools Menu Item");
  ASSERT_EQ(host().ChooseMenuItem(item.ref()), kNoError);  // hidden
  ASSERT_EQ(Stop(), kNoError);

  EXPECT_TRUE(host().palettes().palettes().empty());
  EXPECT_EQ(host().suites().Outstanding(), outstandingBefore);
  EXPECT_EQ(host().accessCount(), 0);
  // The palette was hidden before the stop, so false here is the toggled state. Find returns a
  // pointer, hence the null check before the comparison.
  const host::PreferenceValue* visible = host().preferences().Find("ContorneumToolSetupDialog", "Visible");
  ASSERT_NE(visible, nullptr);
  EXPECT_EQ(*visible, host::PreferenceValue(false));
}

TEST_F(ToolSettingsPaletteTest, TheColourCountFieldReadsAutoAsZeroAndClampsNumbers) {
  const struct {
    const char* text;
    int32_t count;
  } cases[] = {{"auto", 0}, {"", 0}, {"1", 2}, {"8", 8}, {"300", 256}, {"12 colours", 12}};
  // Numbers are held between 2 and 256, so "1" gives 2 and "300" gives 256, while "12 colours" is
  // read from its leading digits.
  for (const auto& c : cases) EXPECT_EQ(ParseColourCount(c.text), c.count) << c.text;
}

TEST_F(ToolSettingsPaletteTest, TheUserChangingTheColourCountStoresIt) {
  StartWithPalettes();
  ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);
  host::DialogItem& field = *Palette()->Item(16);
  EXPECT_EQ(field.text(), "auto");
  field.SetText("12");
  // SetText changes just the field's text; the click confirms it and makes the palette store the
  // count.
  field.Click();
  EXPECT_EQ(gGlobals->ExtractNumColors, 12);
  field.SetText("auto");
  field.Click();
  EXPECT_EQ(gGlobals->ExtractNumColors, 0);
}

}  // namespace
}  // namespace contorneum
