// Page 0 of the tool-settings palette and the palette's own menu, driven as a
// user drives them through the toolkit model: the items with their texts,
// values and tips in both languages, what the fields accept, the rules that
// tie the choices together, the colour count's menu, the palette menu's
// entries and the placement kept across runs.
#include "palettes/vectorize_page.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "application/plugin_resources.h"
#include "palettes/tool_settings_palette.h"
#include "tool_click_fixture.h"

namespace contorneum {
namespace {

// Tests the Vectorize page and the palette menu by acting on dialog items and then comparing
// gGlobals, the items and the stored preferences. A typical case calls NextCase for a fresh host,
// puts settings in, starts with palettes, selects a tool and then types, clicks or chooses an
// entry. That order matters: settings have to be stored before the start, and a page's items are
// used after its tool is selected. The helpers look items up again through Palette() at each call,
// so they follow the palette of the current run.
class VectorizePageTest : public ToolClickTest {
 protected:
  // The id must belong to an existing item, because the result is a reference. The expectation
  // puts the id into the failure message, which a bare lookup would not tell.
  host::DialogItem& Item(int32_t id) {
    host::DialogItem* item = Palette()->Item(id);
    EXPECT_NE(item, nullptr) << "item " << id;
    return *item;
  }

  // Hides the base method of the same name and stops the running plug-in before handing over to
  // it; without the qualified name it would call itself. The table loops call it before their
  // first start too, so Stop has to return kNoError there as well.
  void NextCase() {
    ASSERT_EQ(Stop(), kNoError);
    ToolClickTest::NextCase();
  }

  // Acts as a user who types and confirms: the text alone is not yet taken over, the click is what
  // commits it.
  void Type(int32_t id, const std::string& text) {
    Item(id).SetText(text);
    Item(id).Click();
  }

  // The palette menu's entry texts, separators as "-".
  std::vector<std::string> MenuTexts() {
    std::vector<std::string> texts;
    for (const host::DialogMenuEntry& entry : Palette()->menu()) texts.push_back(entry.text);
    return texts;
  }
};

TEST_F(VectorizePageTest, ThePageShowsItsItemsWithTheStoredSettingsAndTips) {
  struct Case {
    int32_t language;
    int32_t item;
    const char* text;  // label text, or the value a field shows
    const char* tip;
  };
  const Case cases[] = {
      {host::kLanguageEnglish, 1, "Tolerance:", ""},
      {host::kLanguageEnglish, 2, "2.5",
       "Maximum distance between the pixels' outline and the curves, in pixels"},
      {host::kLanguageEnglish, 3, "Ignore Dust:", ""},
      {host::kLanguageEnglish, 4, "12", "Areas smaller than this number of pixels are ignored"},
      {host::kLanguageEnglish, 5, "Method:", ""},
      {host::kLanguageEnglish, 7, "", "Colors: one path per area of each color of the color list"},
      {host::kLanguageEnglish, 9, "Nested Areas:", ""},
      {host::kLanguageEnglish, 11, "", "Overlap: nested areas are stacked on the areas around them"},
      {host::kLanguageEnglish, 12, "Include White", "Vectorize the white areas too"},
      {host::kLanguageFrench, 1, "Tolérance :", ""},
      {host::kLanguageFrench, 2, "2.5",
       "Distance maximale entre le contour des pixels et les courbes, en pixels"},
      {host::kLanguageFrench, 9, "Zones imbriquées :", ""},
      {host::kLanguageFrench, 12, "Inclure le blanc", "Vectoriser aussi les zones blanches"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("language " + std::to_string(c.language) + " item " + std::to_string(c.item));
    NextCase();
    host().SetLanguage(c.language);
    // The settings differ from the defaults where the fields show them (2.5 against 1.5, 12
    // against 8), so matching texts prove that the stored values reached the page.
    PutSetting("PixelThreshold", 2.5);
    PutSetting("MinPathSurface", int32_t{12});
    PutSetting("Method", int32_t{kMethodColors});
    PutSetting("TrapColors", false);
    PutSetting("IncludeWhite", true);
    StartWithPalettes();
    ASSERT_EQ(SelectTool(kVectorizeTool), kNoError);
    EXPECT_TRUE(Item(c.item).visible());
    EXPECT_EQ(Item(c.item).text(), c.text);
    EXPECT_EQ(Item(c.item).tip(), c.tip);
    // Runs parallel to checkable below. Method Colors checks 7 out of 6 to 8, TrapColors off
    // checks 11 and not 10, and IncludeWhite on checks 12.
    const bool checked[] = {false, true, false, false, true, true};  // items 6, 7, 8, 10, 11, 12
    const int32_t checkable[] = {6, 7, 8, 10, 11, 12};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Item(checkable[i]).checked(), checked[i]) << checkable[i];
  }
}

TEST_F(VectorizePageTest, TheFieldsHaveTheirRangesStepsAndUnits) {
  StartWithPalettes();
  const struct {
    int32_t item;
    double minimum, maximum, smallStep, largeStep;
  } fields[] = {
      {2, 0.5, 10, 0.1, 0.5},
      {4, 0, std::numeric_limits<int32_t>::max(), 1, 10},
  };
  // The upper end of item 4 is the largest int32_t, which a double holds exactly, so comparing
  // with EXPECT_EQ is sound.
  for (const auto& field : fields) {
    SCOPED_TRACE("item " + std::to_string(field.item));
    const ItemNumberFormat* format = Item(field.item).numberFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->minimum, field.minimum);
    EXPECT_EQ(format->maximum, field.maximum);
    EXPECT_EQ(format->smallStep, field.smallStep);
    EXPECT_EQ(format->largeStep, field.largeStep);
    EXPECT_EQ(format->units, kToolkitUnitNumber);
  }
}

// A value outside a field's range is not taken as typed: it is held at the
// range's end, and a text without a number keeps the setting.
TEST_F(VectorizePageTest, AFieldRefusesValuesOutsideItsRange) {
  struct Case {
    int32_t item;
    const char* typed;
    double stored;
    const char* shown;
  };
  // Typed "20" is held at 10 and "0.1" at 0.5. A comma counts as the decimal sign, so "3,5" is
  // stored as 3.5 and shown with a point. The whole-number field drops the fraction, 25.7 becoming
  // 25. "x" and the empty text keep the defaults 1.5 and 8.
  const Case cases[] = {
      {2, "20", 10, "10"}, {2, "0.1", 0.5, "0.5"}, {2, "3,5", 3.5, "3.5"}, {2, "x", 1.5, "1.5"},
      {4, "-3", 0, "0"},   {4, "25.7", 25, "25"},  {4, "", 8, "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("item ") + std::to_string(c.item) + " typed \"" + c.typed + "\"");
    NextCase();
    StartWithPalettes();
    ASSERT_EQ(SelectTool(kVectorizeTool), kNoError);
    Type(c.item, c.typed);
    // The conditional widens MinPathSurface to double, so one expected column serves both fields.
    const double stored = c.item == 2 ? gGlobals->PixelThreshold : gGlobals->MinPathSurface;
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(Item(c.item).text(), c.shown);
  }
  // The arrows stop at the range's ends.
  ASSERT_TRUE(Item(2).Step(30, true));
  // The last case left the tolerance at its default 1.5. Thirty large steps of 0.5 would reach
  // 16.5, which is held at 10.
  EXPECT_EQ(gGlobals->PixelThreshold, 10);
  ASSERT_TRUE(Item(2).Step(-200, false));
  // Two hundred small steps of 0.1 down from 10 would end at -10, so the value stops at 0.5.
  EXPECT_EQ(gGlobals->PixelThreshold, 0.5);
}

// Each choice from the same start: Colors with Overlap and Include White off.
TEST_F(VectorizePageTest, TheChoicesKeepTheDependentSettingsConsistent) {
  struct Case {
    const char* name;
    int32_t click;
    int32_t method, trapColors, includeWhite;
  };
  // Clicking Mask Path or Black & White moves TrapColors from 0 to 1, since Overlap goes with
  // Colors. Clicking Overlap sets IncludeWhite even though TrapColors is 0 already, so the rule
  // acts on the click and not on a change of value.
  const Case cases[] = {
      {"mask path with overlap switches to trap", 8, kMethodMaskPath, 1, 0},
      {"black and white likewise", 6, kMethodBlackAndWhite, 1, 0},
      {"colors keeps overlap", 7, kMethodColors, 0, 0},
      {"overlap turns include white on", 11, kMethodColors, 0, 1},
      {"trap leaves include white", 10, kMethodColors, 1, 0},
      {"include white", 12, kMethodColors, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NextCase();
    PutSetting("Method", int32_t{kMethodColors});
    PutSetting("TrapColors", false);
    PutSetting("IncludeWhite", false);
    StartWithPalettes();
    ASSERT_EQ(SelectTool(kVectorizeTool), kNoError);
    Item(c.click).Click();
    EXPECT_EQ(gGlobals->Method, c.method);
    EXPECT_EQ(gGlobals->TrapColors, c.trapColors);
    EXPECT_EQ(gGlobals->IncludeWhite, c.includeWhite);
    // Items 6, 7 and 8 stand for the method values 0, 1 and 2 in that order, so renumbering either
    // side breaks this mapping.
    for (int32_t method = 0; method < 3; ++method) EXPECT_EQ(Item(6 + method).checked(), method == c.method);
    // Items 10 and 11 show the two states of one setting, so exactly one of them may be checked.
    EXPECT_EQ(Item(10).checked(), c.trapColors == 1);
    EXPECT_EQ(Item(11).checked(), c.trapColors == 0);
    EXPECT_EQ(Item(12).checked(), c.includeWhite == 1);
  }
}

TEST_F(VectorizePageTest, TheColourCountMenuOffersAutoAndTwoToTenAndAutoHasNoArrows) {
  StartWithPalettes();
  ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);
  host::DialogItem& count = Item(16);
  EXPECT_EQ(count.menu(),
            (std::vector<std::string>{"auto", "-", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  // The field starts on "auto", which has no number to count from, so the arrows are off and a
  // step is refused.
  EXPECT_FALSE(count.stepArrowsEnabled());
  EXPECT_FALSE(count.Step(1, false));
  EXPECT_FALSE(count.ChooseMenuEntry(1)) << "the separator is no choice";

  // Entries are chosen by position. "auto" and the separator take 0 and 1, so from there on the
  // position equals the number shown.
  ASSERT_TRUE(count.ChooseMenuEntry(5));  // "5"
  EXPECT_EQ(gGlobals->ExtractNumColors, 5);
  EXPECT_TRUE(count.stepArrowsEnabled());
  ASSERT_TRUE(count.Step(2, false));
  EXPECT_EQ(gGlobals->ExtractNumColors, 7);
  // Going back to "auto" stores 0 and has to switch the arrows off again after a number had
  // enabled them.
  ASSERT_TRUE(count.ChooseMenuEntry(0));
  EXPECT_EQ(gGlobals->ExtractNumColors, 0);
  EXPECT_EQ(count.text(), "auto");
  EXPECT_FALSE(count.stepArrowsEnabled());
}

TEST_F(VectorizePageTest, HideOptionsShortensThePageAndTheEntrySaysShowOptions) {
  StartWithPalettes();
  ASSERT_EQ(SelectTool(kVectorizeTool), kNoError);
  EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Hide Options", "Reset to Defaults", "-",
                                                   "About Contorneum...", "Help..."}));
  // Entry 0 is a toggle whose text names what the next choice will do, so its text changes along
  // with ShowOptions.
  ASSERT_TRUE(Palette()->ChooseMenuEntry(0));
  EXPECT_EQ(gGlobals->ShowOptions, 0);
  EXPECT_EQ(MenuTexts()[0], "Show Options");
  // Just the two number fields and their labels, items 1 to 4, stay without options, and the
  // height below is measured from item 4.
  for (int32_t id = 1; id <= 12; ++id) EXPECT_EQ(Item(id).visible(), id <= 4) << "item " << id;
  EXPECT_EQ(Palette()->size().v, Item(4).bounds().bottom + 4);
  ASSERT_TRUE(Palette()->ChooseMenuEntry(0));
  EXPECT_EQ(MenuTexts()[0], "Hide Options");
  EXPECT_TRUE(Item(12).visible());
}

TEST_F(VectorizePageTest, RightDrawingDisablesHideOptionsAndReset) {
  StartWithPalettes();
  ASSERT_EQ(SelectTool(kRightDrawingTool), kNoError);
  // The menu is opened after each tool change and before the flags are read, so they are seen as a
  // user would see them for the tool now selected.
  Palette()->OpenMenu();
  EXPECT_FALSE(Palette()->menu()[0].enabled);
  EXPECT_FALSE(Palette()->menu()[1].enabled);
  // Entry 3 is About, since the separator takes position 2; it does not depend on the page and
  // stays enabled.
  EXPECT_TRUE(Palette()->menu()[3].enabled);
  EXPECT_FALSE(Palette()->ChooseMenuEntry(1));
  ASSERT_EQ(SelectTool(kSharpenCornersTool), kNoError);
  Palette()->OpenMenu();
  EXPECT_TRUE(Palette()->menu()[1].enabled);
}

// Reset to Defaults resets the current page's settings, and only those, and
// the controls show them.
TEST_F(VectorizePageTest, ResetToDefaultsResetsThePageShown) {
  struct Case {
    int32_t tool;
    int32_t field;
    const char* typed;
    const char* defaultText;
  };
  // Typed values differ from the defaults in every row, and the rows cover five pages, with both
  // number fields of the Vectorize page.
  const Case cases[] = {
      {kVectorizeTool, 2, "4", "1.5"},       {kVectorizeTool, 4, "30", "8"},
      {kSharpenCornersTool, 26, "45", "20"}, {kAlignPointsTool, 34, "3", "1.5"},
      {kSmoothPointsTool, 45, "30", "10"},   {kSimplifyPathTool, 52, "1", "0.15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tool " + std::to_string(c.tool) + " item " + std::to_string(c.field));
    NextCase();
    StartWithPalettes();
    ASSERT_EQ(SelectTool(kSimplifyPathTool), kNoError);
    Type(52, "0.9");  // another page's setting, which the reset keeps unless it is shown
    ASSERT_EQ(SelectTool(c.tool), kNoError);
    Type(c.field, c.typed);
    // Guards the case itself: if the typed text had not been taken, the field would show its
    // default already and the reset would prove nothing.
    ASSERT_NE(Item(c.field).text(), c.defaultText);
    ASSERT_TRUE(Palette()->ChooseMenuEntry(1));
    EXPECT_EQ(Item(c.field).text(), c.defaultText);
    // On the Simplify page the reset applies to this very setting, so 0.9 is expected to survive
    // just in the cases for other tools.
    if (c.tool != kSimplifyPathTool) {
      EXPECT_EQ(gGlobals->SuppPointsTolerance, 0.9);
    }
  }
  // The method's choice too.
  ASSERT_EQ(SelectTool(kVectorizeTool), kNoError);
  // Item 8 selects Mask Path, which differs from the default Black & White, so the reset has
  // something to undo. The palette is still that of the last case.
  Item(8).Click();
  ASSERT_TRUE(Palette()->ChooseMenuEntry(1));
  EXPECT_EQ(gGlobals->Method, kMethodBlackAndWhite);
  EXPECT_TRUE(Item(6).checked());
  EXPECT_FALSE(Item(8).checked());
}

TEST_F(VectorizePageTest, AboutAndHelpFromTheMenu) {
  host().RecordUrls();
  StartWithPalettes();
  // Drops whatever was recorded during the start, so the count of one below belongs to the About
  // entry alone.
  host().recordedDialogs().Clear();
  ASSERT_TRUE(Palette()->ChooseMenuEntry(3));
  ASSERT_EQ(host().recordedDialogs().dialogs().size(), 1u);
  EXPECT_EQ(host().recordedDialogs().dialogs()[0].dialogId, 16050);

  const struct {
    int32_t tool;
    const char* address;
  } cases[] = {{kNoTool, "https://contorneum.org/help/en/"},
               {kVectorizeTool, "https://contorneum.org/help/en/pgs/vectorize.htm"},
               {kSmoothPointsTool, "https://contorneum.org/help/en/pgs/smooth.htm"}};
  for (const auto& c : cases) {
    // No tool is selected after the start, so the kNoTool case needs no message, and it has to
    // come first because later cases leave a tool selected.
    if (c.tool != kNoTool) {
      ASSERT_EQ(SelectTool(c.tool), kNoError);
    }
    ASSERT_TRUE(Palette()->ChooseMenuEntry(4));
    ASSERT_FALSE(host().openedUrls().empty());
    // The addresses pile up over the cases, so the latest one is compared.
    EXPECT_EQ(host().openedUrls().back(), c.address);
  }
}

TEST_F(VectorizePageTest, ThePlacementHasDefaultsAndIsKeptAcrossRuns) {
  // The area is set before the start because the default placement is derived from its lower right
  // corner: 1000 - 208 gives 792 and 700 - 202 gives 498.
  host().palettes().SetArea(ViewRect{0, 0, 1000, 700});
  StartWithPalettes();
  EXPECT_EQ(Palette()->dockGroup(), "ContorneumDockGroup");
  EXPECT_EQ(Palette()->dockCode(), 334848);
  EXPECT_EQ(Palette()->location().h, 1000 - 208);
  EXPECT_EQ(Palette()->location().v, 700 - 202);

  // Position, dock group and dock code are all moved away from the defaults checked above, so the
  // second run cannot match by falling back on them.
  Palette()->SetLocation(ViewPoint{40, 50});
  Palette()->SetDock("Elsewhere", 7);
  ASSERT_TRUE(Palette()->ChooseMenuEntry(0));  // hide options
  ASSERT_EQ(SelectTool(kVectorizeTool), kNoError);
  // A confirmed 3.5 comes before the unconfirmed 4.5, so finding 4.5 in the preferences shows that
  // the stop reads the field again and does not just save the last confirmed value.
  Type(2, "3.5");
  Item(2).SetText("4.5");  // typed, not confirmed: read back at the end
  ASSERT_EQ(Stop(), kNoError);
  const host::PreferenceValue* threshold = host().preferences().Find("ContorneumPrefs", "PixelThreshold");
  ASSERT_NE(threshold, nullptr);
  EXPECT_EQ(*threshold, host::PreferenceValue(4.5));

  // The next run of the host, with the preferences the first one kept.
  const host::PreferenceStore kept = host().preferences();
  // The preferences were copied by value above, so they outlast the change of host. The base
  // method is called directly because Stop has already run.
  ToolClickTest::NextCase();
  // Has to precede the start, which is when the palette takes its placement and ShowOptions from
  // the preferences.
  host().preferences() = kept;
  StartWithPalettes();
  EXPECT_EQ(Palette()->location().h, 40);
  EXPECT_EQ(Palette()->location().v, 50);
  EXPECT_EQ(Palette()->dockGroup(), "Elsewhere");
  EXPECT_EQ(Palette()->dockCode(), 7);
  EXPECT_EQ(gGlobals->ShowOptions, 0);
  EXPECT_EQ(Palette()->menu()[0].text, "Show Options");
}

}  // namespace
}  // namespace contorneum
