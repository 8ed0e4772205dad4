// The settings block: defaults, stored preferences, Reset to Defaults and the
// rules that keep dependent settings consistent.
#include "frame/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <variant>

#include "frame/plugin_globals.h"
#include "plugin_host_fixture.h"

namespace contorneum {
namespace {

using PreferencesTest = PluginHostTest;

// Value-initializes the block and lets SetDefaults fill it in, with no host running, which is why
// the two plain TEST cases at the end need no fixture.
PluginGlobals Defaults() {
  PluginGlobals globals{};
  SetDefaults(globals);
  return globals;
}

TEST_F(PreferencesTest, WithNothingStoredEverySettingHasItsDefault) {
  Start();
  const PluginGlobals& g = *gGlobals;
  EXPECT_DOUBLE_EQ(g.PixelThreshold, 1.5);
  EXPECT_EQ(g.MinPathSurface, 8);
  EXPECT_EQ(g.Method, kMethodBlackAndWhite);
  EXPECT_EQ(g.TrapColors, 1) << "holes are cut out on a fresh install";
  EXPECT_EQ(g.IncludeWhite, 0);
  EXPECT_EQ(g.ExtractOneColor, 0);
  EXPECT_EQ(g.ExtractNumColors, 0);
  EXPECT_EQ(g.AlignPointUseRefAngle, 0);
  EXPECT_DOUBLE_EQ(g.AlignPointTolerance, 1.5);
  EXPECT_DOUBLE_EQ(g.alignReferenceAngle, 0);
  EXPECT_DOUBLE_EQ(g.SharpenTolerance, 1.5);
  EXPECT_DOUBLE_EQ(g.SharpenMinAngle, 20);
  EXPECT_DOUBLE_EQ(g.SmoothTolerance, 10);
  EXPECT_DOUBLE_EQ(g.SuppPointsTolerance, 0.15);
  EXPECT_EQ(g.ShowOriginal, 1);
  EXPECT_EQ(g.ShowPreview, 0);
  EXPECT_EQ(g.ShowPreviewBounds, 1);
  EXPECT_EQ(g.previewZoom, 8);
  EXPECT_EQ(g.ShowOptions, 1);
  EXPECT_EQ(g.currentTool, kNoTool);
  EXPECT_EQ(g.toolSettingsPalette, nullptr);
  EXPECT_EQ(g.previewPalette, nullptr);
}

// Values must be in the store before Start, because the settings are read while the plug-in
// starts. A value of the right type replaces the default with no range check.
TEST_F(PreferencesTest, StoredValuesAreReadBackUnchecked) {
  host::PreferenceStore& store = host().preferences();
  store.Put("ContorneumPrefs", "PixelThreshold", 3.25);
  store.Put("ContorneumPrefs", "Method", int32_t{5});  // out of range, used unchanged
  // Switches are stored as bool but held as int32_t, so false comes back as 0.
  store.Put("ContorneumPrefs", "TrapColors", false);
  store.Put("ContorneumPrefs", "SuppPointsTolerance", 0.5);
  store.Put("ContorneumPrefs", "ShowPreviewBounds", false);
  store.Put("ContorneumPrefs", "MinPathSurface", 2.5);  // wrong type: the default stays
  Start();
  EXPECT_DOUBLE_EQ(gGlobals->PixelThreshold, 3.25);
  EXPECT_EQ(gGlobals->Method, 5);
  EXPECT_EQ(gGlobals->TrapColors, 0);
  EXPECT_DOUBLE_EQ(gGlobals->SuppPointsTolerance, 0.5);
  EXPECT_EQ(gGlobals->ShowPreviewBounds, 0);
  EXPECT_EQ(gGlobals->MinPathSurface, 8);
  EXPECT_FALSE(host().registrations().annotators[1]->active) << "the bounds annotator follows the setting";
}

// Keys are written one after another, and the first refused one ends the run. PixelThreshold and
// TrapColors come before IncludeWhite and are stored; ShowPreviewBounds and SmoothTolerance come
// after it and are not.
TEST_F(PreferencesTest, ShutdownWritesEveryKeyAndStopsAtTheFirstRefusal) {
  Start();
  gGlobals->PixelThreshold = 2.0;
  gGlobals->IncludeWhite = 1;
  gGlobals->SmoothTolerance = 33;
  // Puts an older value in the store after the start, so the running block holds 33 and the store
  // 12. Finding 12 after Stop shows that the write never got as far as this key.
  host().preferences().Put("ContorneumPrefs", "SmoothTolerance", 12.0);
  controls().RefusePreferencePut("IncludeWhite");
  EXPECT_EQ(Stop(), kNoError) << "a failed write is not reported";

  const host::PreferenceStore& store = host().preferences();
  EXPECT_EQ(std::get<double>(*store.Find("ContorneumPrefs", "PixelThreshold")), 2.0);
  EXPECT_EQ(std::get<bool>(*store.Find("ContorneumPrefs", "TrapColors")), true);
  // Find returns null for a key with no stored value, so the refused key and the unreached one
  // both look absent.
  EXPECT_EQ(store.Find("ContorneumPrefs", "IncludeWhite"), nullptr);
  EXPECT_EQ(store.Find("ContorneumPrefs", "ShowPreviewBounds"), nullptr);
  EXPECT_EQ(std::get<double>(*store.Find("ContorneumPrefs", "SmoothTolerance")), 12.0) << "old value kept";
}

// Each of the sixteen values differs from its default, so a key left out on writing or reading
// would show up as the default in the second session.
TEST_F(PreferencesTest, AllSixteenKeysRoundTripThroughTheHost) {
  Start();
  PluginGlobals& g = *gGlobals;
  g.PixelThreshold = 0.7;
  g.MinPathSurface = 3;
  g.Method = kMethodMaskPath;
  g.TrapColors = 0;
  g.IncludeWhite = 1;
  g.ExtractOneColor = 1;
  g.ExtractNumColors = 6;
  g.AlignPointUseRefAngle = 1;
  g.AlignPointTolerance = 2.5;
  g.SharpenTolerance = 0.25;
  g.SharpenMinAngle = 45;
  g.SmoothTolerance = 5;
  g.SuppPointsTolerance = 1.75;
  g.ShowOriginal = 0;
  g.ShowPreview = 1;
  g.ShowPreviewBounds = 0;
  // Copied by value, because g refers to the first session's block and the comparison is made
  // after a second start.
  const PluginGlobals written = g;
  EXPECT_EQ(Stop(), kNoError);
  // Also a copy: the next CreateHost replaces the host whose store this came from.
  const auto stored = host().preferences().values();
  // The count guards against a new key that is stored but not added here. The reference angle is
  // not one of the sixteen, so it does not outlast the session.
  EXPECT_EQ(stored.at("ContorneumPrefs").size(), 16u);

  CreateHost({});  // the next session, with what this one stored
  host().preferences().Replace(stored);
  Start();
  const PluginGlobals& read = *gGlobals;
  EXPECT_EQ(read.PixelThreshold, written.PixelThreshold);
  EXPECT_EQ(read.MinPathSurface, written.MinPathSurface);
  EXPECT_EQ(read.Method, written.Method);
  EXPECT_EQ(read.TrapColors, written.TrapColors);
  EXPECT_EQ(read.IncludeWhite, written.IncludeWhite);
  EXPECT_EQ(read.ExtractOneColor, written.ExtractOneColor);
  EXPECT_EQ(read.ExtractNumColors, written.ExtractNumColors);
  EXPECT_EQ(read.AlignPointUseRefAngle, written.AlignPointUseRefAngle);
  EXPECT_EQ(read.AlignPointTolerance, written.AlignPointTolerance);
  EXPECT_EQ(read.SharpenTolerance, written.SharpenTolerance);
  EXPECT_EQ(read.SharpenMinAngle, written.SharpenMinAngle);
  EXPECT_EQ(read.SmoothTolerance, written.SmoothTolerance);
  EXPECT_EQ(read.SuppPointsTolerance, written.SuppPointsTolerance);
  EXPECT_EQ(read.ShowOriginal, written.ShowOriginal);
  EXPECT_EQ(read.ShowPreview, written.ShowPreview);
  EXPECT_EQ(read.ShowPreviewBounds, written.ShowPreviewBounds);
}

TEST_F(PreferencesTest, ACorruptFileIsKeptAsideAndTheDefaultsApply) {
  // The process number in the name keeps test processes running at the same time out of each
  // other's directory.
  const std::filesystem::path directory =
      std::filesystem::path(::testing::TempDir()) / ("prefs-" + std::to_string(::getpid()));
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  // The text breaks off inside the values object, so it cannot be parsed as JSON. The temporary
  // stream closes at the end of the statement, which puts the bytes on disk before the host reads
  // them.
  std::ofstream(directory / "preferences.json") << "{\"format\": \"contorneum-preferences\", \"values\": {";

  host::HostOptions options;
  options.preferencesDirectory = directory;
  options.persistPreferences = true;
  CreateHost(options);
  Start();
  EXPECT_DOUBLE_EQ(gGlobals->PixelThreshold, 1.5);
  EXPECT_TRUE(std::filesystem::exists(directory / "preferences.json.bak"));
  // A changed value shows that saving still works after the bad file was moved away: the second
  // session can read 4 only from a newly written file.
  gGlobals->PixelThreshold = 4;
  EXPECT_EQ(Stop(), kNoError);

  CreateHost(options);  // the next session reads what this one wrote
  Start();
  EXPECT_DOUBLE_EQ(gGlobals->PixelThreshold, 4);
  std::filesystem::remove_all(directory);
}

// Each row names the group of settings that must return to its defaults; the other groups must
// stay changed. A reset that does too little fails, and so does one that reaches into another
// tool's group.
TEST(ResetToDefaultsTest, ResetsOnlyTheCurrentToolsSettings) {
  struct Case {
    int32_t tool;
    bool vectorize, extract, sharpen, align, smooth, simplify;
  };
  const Case cases[] = {
      {kVectorizeTool, true, false, false, false, false, false},
      {kExtractColorsTool, false, true, false, false, false, false},
      {kRightDrawingTool, false, false, false, false, false, false},
      {kSharpenCornersTool, false, false, true, false, false, false},
      {kAlignPointsTool, false, false, false, true, false, false},
      {kSmoothPointsTool, false, false, false, false, true, false},
      {kSimplifyPathTool, false, false, false, false, false, true},
      {kNoTool, false, false, false, false, false, false},
  };
  const PluginGlobals defaults = Defaults();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    // Every group is moved off its defaults first, since an untouched setting would look as if it
    // had been reset.
    PluginGlobals g = defaults;
    g.PixelThreshold = 9;
    g.MinPathSurface = 1;
    g.Method = kMethodColors;
    g.TrapColors = 0;
    g.IncludeWhite = 1;
    g.ExtractOneColor = 1;
    g.ExtractNumColors = 4;
    g.SharpenTolerance = 3;
    g.SharpenMinAngle = 60;
    g.AlignPointUseRefAngle = 1;
    g.AlignPointTolerance = 7;
    g.alignReferenceAngle = 45;
    g.SmoothTolerance = 80;
    g.SuppPointsTolerance = 2;
    g.currentTool = c.tool;
    ResetToDefaults(g);
    // Compares two truth values: whether the group is back at its defaults, and whether the row
    // expects it to be.
    EXPECT_EQ(g.PixelThreshold == defaults.PixelThreshold && g.MinPathSurface == defaults.MinPathSurface &&
                  g.Method == defaults.Method && g.TrapColors == 1 && g.IncludeWhite == 0,
              c.vectorize);
    EXPECT_EQ(g.ExtractOneColor == 0 && g.ExtractNumColors == 0, c.extract);
    EXPECT_EQ(g.SharpenTolerance == 1.5 && g.SharpenMinAngle == 20, c.sharpen);
    EXPECT_EQ(g.AlignPointUseRefAngle == 0 && g.AlignPointTolerance == 1.5 && g.alignReferenceAngle == 0,
              c.align);
    EXPECT_EQ(g.SmoothTolerance == 10, c.smooth);
    EXPECT_EQ(g.SuppPointsTolerance == 0.15, c.simplify);
  }
}

TEST(DependentSettingsTest, ChoicesKeepTheirDependentsConsistent) {
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to plain function pointers and the table can
    // hold calls with different arguments.
    void (*choose)(PluginGlobals&);
    int32_t trapBefore, whiteBefore;
    int32_t trapAfter, whiteAfter, useAngleAfter;
  };
  // In "overlap without white", trap 1 and white 0 become 0 and 1: turning the cut-out of nested
  // areas off turns white on. Turning it on leaves white alone, as "trap keeps white" shows with
  // white staying 1.
  const Case cases[] = {
      {"black and white", [](PluginGlobals& g) { ApplyMethodChoice(g, kMethodBlackAndWhite); }, 0, 1, 1, 0,
       0},
      {"mask path", [](PluginGlobals& g) { ApplyMethodChoice(g, kMethodMaskPath); }, 0, 0, 1, 0, 0},
      {"colors keeps both", [](PluginGlobals& g) { ApplyMethodChoice(g, kMethodColors); }, 0, 1, 0, 1, 0},
      {"overlap without white", [](PluginGlobals& g) { ApplyNestedAreasChoice(g, 0); }, 1, 0, 0, 1, 0},
      {"trap keeps white", [](PluginGlobals& g) { ApplyNestedAreasChoice(g, 1); }, 0, 1, 1, 1, 0},
      {"reference angle", [](PluginGlobals& g) { ApplyAlignReferenceAngleChoice(g, 90); }, 1, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from the defaults leaves AlignPointUseRefAngle at 0, so the 1 expected in the last
    // row can come only from choosing an angle.
    PluginGlobals g = Defaults();
    g.TrapColors = c.trapBefore;
    g.IncludeWhite = c.whiteBefore;
    c.choose(g);
    EXPECT_EQ(g.TrapColors, c.trapAfter);
    EXPECT_EQ(g.IncludeWhite, c.whiteAfter);
    EXPECT_EQ(g.AlignPointUseRefAngle, c.useAngleAfter);
  }
}

}  // namespace
}  // namespace contorneum
