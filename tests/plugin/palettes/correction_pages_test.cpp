// Pages 2 to 6 of the tool-settings palette, driven as a user drives them
// through the toolkit model: which items each page shows, what the fields
// accept and store, the reference angle's menu and check box, and the buttons
// that run the tools' operations.
#include "palettes/correction_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "application/plugin_resources.h"
#include "document/document.h"
#include "palettes/tool_settings_palette.h"
#include "tool_click_fixture.h"

namespace contorneum {
namespace {

// Collects the numbers of the items now showing; the palette holds the items of every page and
// hides those not in use.
std::set<int32_t> VisibleItems(const host::Dialog& palette) {
  std::set<int32_t> visible;
  for (const auto& item : palette.items()) {
    if (item->visible()) visible.insert(item->id());
  }
  return visible;
}

// Both ends are included: Range(21, 24) gives 21, 22, 23 and 24.
std::set<int32_t> Range(int32_t first, int32_t last) {
  std::set<int32_t> items;
  for (int32_t id = first; id <= last; ++id) items.insert(id);
  return items;
}

class CorrectionPagesTest : public ToolClickTest {
 protected:
  // The runner is a global pointer. Putting the real one back keeps a recorder left by one test,
  // or by an assertion that returned early, out of the next.
  void TearDown() override {
    gToolOperationRunner = RunToolOperation;
    ToolClickTest::TearDown();
  }

  host::DialogItem& Item(int32_t id) {
    host::DialogItem* item = Palette()->Item(id);
    // Records which item is missing before the line below dereferences it.
    EXPECT_NE(item, nullptr) << "item " << id;
    return *item;
  }

  // A fresh host for the next case of a table, the last one shut down.
  void NextCase() {
    // Hides the base version and stops the plug-in first, so the tables here call just this one
    // function.
    ASSERT_EQ(Stop(), kNoError);
    ToolClickTest::NextCase();
  }

  // Types text into a field and confirms it.
  void Type(int32_t id, const std::string& text) {
    // Changing the text alone stores nothing; the click on the field is what confirms it.
    Item(id).SetText(text);
    Item(id).Click();
  }
};

// The page of a tool, with its options and without.
TEST_F(CorrectionPagesTest, EachPageShowsExactlyItsItems) {
  struct Case {
    int32_t tool;
    bool showOptions;
    std::set<int32_t> visible;
    int32_t lastItem;  // the lowest item, which the palette's height follows
  };
  // Without options, a page keeps its row of buttons and drops the fields below. The right-drawing
  // page has a single button and looks the same both ways.
  const Case cases[] = {
      {kRightDrawingTool, true, {20}, 20},
      {kRightDrawingTool, false, {20}, 20},
      {kSharpenCornersTool, true, Range(21, 30), 30},
      {kSharpenCornersTool, false, Range(21, 24), 24},
      {kAlignPointsTool, true, Range(31, 40), 40},
      {kAlignPointsTool, false, Range(31, 33), 33},
      {kSmoothPointsTool, true, Range(41, 47), 47},
      {kSmoothPointsTool, false, Range(41, 44), 44},
      {kSimplifyPathTool, true, Range(48, 54), 54},
      {kSimplifyPathTool, false, Range(48, 51), 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tool " + std::to_string(c.tool) + (c.showOptions ? " with options" : " without options"));
    NextCase();
    // Has to be stored between the new host and the start, which is when the palette reads it.
    host().preferences().Put("ContorneumToolSetupDialog", "ShowOptions", c.showOptions);
    StartWithPalettes();
    ASSERT_EQ(SelectTool(c.tool), kNoError);
    const host::Dialog& palette = *Palette();
    // Compares whole sets, so an item left over from another page fails as surely as a missing
    // one.
    EXPECT_EQ(VisibleItems(palette), c.visible);
    // The width follows item 30 on every page, even where that item is hidden, so changing tools
    // changes the height alone.
    EXPECT_EQ(palette.size().h, palette.Item(30)->bounds().right + 4);
    EXPECT_EQ(palette.size().v, palette.Item(c.lastItem)->bounds().bottom + 4);
    for (int32_t id : c.visible) {
      const ViewRect& bounds = palette.Item(id)->bounds();
      EXPECT_LE(bounds.right, palette.size().h) << "item " << id << " lies inside the palette";
      EXPECT_LE(bounds.bottom, palette.size().v) << "item " << id << " lies inside the palette";
    }
  }
}

// Settings stored before start-up reach the fields, with their ranges and units.
TEST_F(CorrectionPagesTest, TheFieldsShowTheStoredSettingsWithTheirRangesAndUnits) {
  PutSetting("SharpenTolerance", 2.5);
  PutSetting("SharpenMinAngle", 33.0);
  PutSetting("AlignPointTolerance", 0.75);
  PutSetting("AlignPointUseRefAngle", true);
  PutSetting("SmoothTolerance", 12.0);
  PutSetting("SuppPointsTolerance", 0.4);
  // No tool is selected here: the start fills the fields of all these pages, whether showing or
  // not.
  StartWithPalettes();
  // Distances are limited only from below, with the largest double as their maximum, while angles
  // have real bounds. Item 35 shows 0 because no reference angle was stored.
  const struct {
    int32_t item;
    const char* text;
    double minimum;
    double maximum;
    int32_t units;
  } fields[] = {
      {25, "2.5", 0, std::numeric_limits<double>::max(), kToolkitUnitNumber},
      {26, "33", 0, 90, kToolkitUnitDegrees},
      {34, "0.75", 0, std::numeric_limits<double>::max(), kToolkitUnitNumber},
      {35, "0", -180, 180, kToolkitUnitDegrees},
      {45, "12", 0, 90, kToolkitUnitDegrees},
      {52, "0.4", 0, std::numeric_limits<double>::max(), kToolkitUnitNumber},
  };
  for (const auto& field : fields) {
    SCOPED_TRACE("item " + std::to_string(field.item));
    EXPECT_EQ(Item(field.item).text(), field.text);
    const ItemNumberFormat* format = Item(field.item).numberFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->minimum, field.minimum);
    EXPECT_EQ(format->maximum, field.maximum);
    EXPECT_EQ(format->units, field.units);
    EXPECT_GT(format->smallStep, 0);
    // A large step may equal the small one but must not be smaller.
    EXPECT_GE(format->largeStep, format->smallStep);
  }
  EXPECT_TRUE(Item(37).checked());
}

TEST_F(CorrectionPagesTest, AFieldStoresWhatIsTypedWithinItsRange) {
  struct Case {
    int32_t tool;
    int32_t item;
    const char* typed;
    // A pointer to member lets one loop check a different setting for each row.
    double PluginGlobals::*setting;
    double stored;
    const char* shown;
  };
  // Out-of-range numbers move to the nearest bound: -1 becomes 0 and 120 becomes 90. Text that is
  // no number, or no text, leaves the setting at its default, as "abc" does with 1.5. A comma
  // works as a decimal point, and a degree sign is dropped.
  const Case cases[] = {
      {kSharpenCornersTool, 25, "3.25", &PluginGlobals::SharpenTolerance, 3.25, "3.25"},
      {kSharpenCornersTool, 25, "-1", &PluginGlobals::SharpenTolerance, 0, "0"},
      {kSharpenCornersTool, 26, "120", &PluginGlobals::SharpenMinAngle, 90, "90"},
      {kSharpenCornersTool, 26, "-5", &PluginGlobals::SharpenMinAngle, 0, "0"},
      {kAlignPointsTool, 34, "abc", &PluginGlobals::AlignPointTolerance, 1.5, "1.5"},
      {kAlignPointsTool, 34, "2,5", &PluginGlobals::AlignPointTolerance, 2.5, "2.5"},
      {kAlignPointsTool, 35, "30°", &PluginGlobals::alignReferenceAngle, 30, "30"},
      {kSmoothPointsTool, 45, "95", &PluginGlobals::SmoothTolerance, 90, "90"},
      {kSmoothPointsTool, 45, "7.5", &PluginGlobals::SmoothTolerance, 7.5, "7.5"},
      {kSimplifyPathTool, 52, "0.3", &PluginGlobals::SuppPointsTolerance, 0.3, "0.3"},
      {kSimplifyPathTool, 52, "", &PluginGlobals::SuppPointsTolerance, 0.15, "0.15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("item ") + std::to_string(c.item) + " typed \"" + c.typed + "\"");
    NextCase();
    StartWithPalettes();
    ASSERT_EQ(SelectTool(c.tool), kNoError);
    Type(c.item, c.typed);
    EXPECT_EQ(gGlobals->*c.setting, c.stored);
    // The field shows the stored value in the program's own form, so "2,5" turns into "2.5".
    EXPECT_EQ(Item(c.item).text(), c.shown);
  }
}

TEST_F(CorrectionPagesTest, TheArrowsStepWithinTheRange) {
  StartWithPalettes();
  ASSERT_EQ(SelectTool(kSmoothPointsTool), kNoError);
  // The presses build on each other from the default 10. One small step gives 11 and two large
  // steps of 5 give 21. Twenty more would pass the limit and stop at 90, and one step back gives
  // 89, so the excess was not kept.
  const struct {
    int32_t steps;
    bool large;
    double stored;
  } presses[] = {{1, false, 11}, {2, true, 21}, {20, true, 90}, {-1, false, 89}};
  for (const auto& press : presses) {
    ASSERT_TRUE(Item(45).Step(press.steps, press.large));
    EXPECT_EQ(gGlobals->SmoothTolerance, press.stored);
  }
}

// Choosing or typing a reference angle turns its use on; the check box turns
// it off again.
TEST_F(CorrectionPagesTest, TheReferenceAngleMenuSetsTheAngleAndUsesIt) {
  StartWithPalettes();
  ASSERT_EQ(SelectTool(kAlignPointsTool), kNoError);
  EXPECT_EQ(Item(35).menu(), (std::vector<std::string>{"0°", "45°", "90°", "135°"}));
  const double angles[] = {0, 45, 90, 135};
  ASSERT_FALSE(Item(37).checked());
  // Each turn ends with the box cleared, so the next choice has to check it again. Entry 0 picks
  // the angle already set and must still turn its use on.
  for (size_t entry = 0; entry < 4; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    ASSERT_TRUE(Item(35).ChooseMenuEntry(entry));
    EXPECT_EQ(gGlobals->alignReferenceAngle, angles[entry]);
    EXPECT_EQ(gGlobals->AlignPointUseRefAngle, 1);
    EXPECT_TRUE(Item(37).checked());
    Item(37).Click();
    EXPECT_EQ(gGlobals->AlignPointUseRefAngle, 0);
    EXPECT_EQ(gGlobals->alignReferenceAngle, angles[entry]) << "the angle stays for the next use";
  }
}

// Records what the buttons ask for instead of running it.
struct RecordedOperation {
  // The settings are copied when the operation runs, because a button may store its fields first
  // and later changes would hide that.
  int32_t tool;
  ToolOperation operation;
  double referenceAngle;  // the settings as the operation saw them
  int32_t useReferenceAngle;
  bool operator==(const RecordedOperation&) const = default;
};
std::vector<RecordedOperation> gRecorded;
// What the recorder answers: a test sets the error and the outcome before it clicks.
ErrorCode gRecordedResult = kNoError;
ToolOperationOutcome gRecordedOutcome;

// Has the same signature as RunToolOperation and can take its place in gToolOperationRunner. It
// touches no document and changes no setting.
ErrorCode RecordOperation(int32_t tool, ToolOperation operation, ToolOperationOutcome* outcome) {
  gRecorded.push_back({tool, operation, gGlobals->alignReferenceAngle, gGlobals->AlignPointUseRefAngle});
  *outcome = gRecordedOutcome;
  return gRecordedResult;
}

class CorrectionButtonsTest : public CorrectionPagesTest {
 protected:
  // The recorder's variables live as long as the process, so each test starts by clearing what the
  // one before it left.
  void SetUp() override {
    CorrectionPagesTest::SetUp();
    gRecorded.clear();
    gRecordedResult = kNoError;
    gRecordedOutcome = ToolOperationOutcome{};
  }

  // Clicks a button of tool's page with the recorder in place of the tools.
  void ClickRecorded(int32_t tool, int32_t item) {
    // Selects the tool while the real runner is still in place, so the recorder sees the click
    // alone.
    ASSERT_EQ(SelectTool(tool), kNoError);
    gToolOperationRunner = RecordOperation;
    Item(item).Click();
    gToolOperationRunner = RunToolOperation;
  }
};

TEST_F(CorrectionButtonsTest, EveryButtonRunsItsToolsOperation) {
  using Op = ToolOperation;
  // Pairs each button with its page and operation. The read buttons belong to the options part of
  // their pages, which is showing after this start.
  const struct {
    int32_t item;
    int32_t tool;
    ToolOperation operation;
  } buttons[] = {
      {20, kRightDrawingTool, Op::kApply},
      {21, kSharpenCornersTool, Op::kSearchNext},
      {22, kSharpenCornersTool, Op::kSearchAll},
      {23, kSharpenCornersTool, Op::kApply},
      {24, kSharpenCornersTool, Op::kApplyAndSearchNext},
      {29, kSharpenCornersTool, Op::kReadTolerance},
      {30, kSharpenCornersTool, Op::kReadAngle},
      {31, kAlignPointsTool, Op::kSearchNext},
      {32, kAlignPointsTool, Op::kApply},
      {33, kAlignPointsTool, Op::kApplyAndSearchNext},
      {39, kAlignPointsTool, Op::kReadTolerance},
      {40, kAlignPointsTool, Op::kReadAngle},
      {41, kSmoothPointsTool, Op::kSearchNext},
      {42, kSmoothPointsTool, Op::kSearchAll},
      {43, kSmoothPointsTool, Op::kApply},
      {44, kSmoothPointsTool, Op::kApplyAndSearchNext},
      {47, kSmoothPointsTool, Op::kReadTolerance},
      {48, kSimplifyPathTool, Op::kSearchNext},
      {49, kSimplifyPathTool, Op::kSearchAll},
      {50, kSimplifyPathTool, Op::kApply},
      {51, kSimplifyPathTool, Op::kApplyAndSearchNext},
      {54, kSimplifyPathTool, Op::kReadTolerance},
  };
  StartWithPalettes();
  for (const auto& button : buttons) {
    SCOPED_TRACE("item " + std::to_string(button.item));
    gRecorded.clear();
    ClickRecorded(button.tool, button.item);
    // Exactly one call: a button that ran its operation twice would change the document twice.
    ASSERT_EQ(gRecorded.size(), 1u);
    EXPECT_EQ(gRecorded[0].tool, button.tool);
    EXPECT_EQ(gRecorded[0].operation, button.operation);
  }
  // Nothing else on the pages runs an operation.
  gRecorded.clear();
  // Relies on the tool numbers from the right-drawing tool to the simplify tool being consecutive.
  for (int32_t tool = kRightDrawingTool; tool <= kSimplifyPathTool; ++tool) {
    ASSERT_EQ(SelectTool(tool), kNoError);
    gToolOperationRunner = RecordOperation;
    for (const auto& item : Palette()->items()) {
      const bool isButton = std::any_of(std::begin(buttons), std::end(buttons),
                                        [&](const auto& button) { return button.item == item->id(); });
      // Check boxes are left out because a click on one changes a setting, as with item 37. The
      // other items, fields included, are clicked and must run nothing.
      if (!isButton && item->kind() != host::ItemKind::kCheckBox) item->Click();
    }
    gToolOperationRunner = RunToolOperation;
  }
  EXPECT_TRUE(gRecorded.empty());
}

// A read that found its value shows it; the average angle also turns the
// reference angle's use on.
TEST_F(CorrectionButtonsTest, AReadThatFoundAValueShowsIt) {
  StartWithPalettes();
  gRecordedOutcome = ToolOperationOutcome{true, true, 0.8};
  // The recorder stores nothing, so the test puts the value in place itself, equal to the one in
  // the outcome.
  gGlobals->SharpenTolerance = 0.8;  // where the read keeps it
  ClickRecorded(kSharpenCornersTool, 29);
  EXPECT_EQ(Item(25).text(), "0.8");

  gRecordedOutcome = ToolOperationOutcome{true, true, 12.5};
  gGlobals->alignReferenceAngle = 12.5;
  // Set by hand for the same reason; what is tested is that the check box follows the setting
  // after the read.
  gGlobals->AlignPointUseRefAngle = 1;
  ClickRecorded(kAlignPointsTool, 40);
  EXPECT_EQ(Item(35).text(), "12.5");
  EXPECT_TRUE(Item(37).checked());
}

// Before measuring the tolerance, the angle and the check box as they stand
// become the settings, even when the angle was typed and not confirmed.
TEST_F(CorrectionButtonsTest, TheAlignToleranceIsReadAboutTheAngleAsShown) {
  StartWithPalettes();
  ASSERT_EQ(SelectTool(kAlignPointsTool), kNoError);
  // Text and check box are set with no click, so the settings still hold the old values when the
  // button is pressed.
  Item(35).SetText("45");
  Item(37).SetChecked(true);
  // Installed by hand because ClickRecorded would select the tool again, after the typing.
  // TearDown puts the real runner back.
  gToolOperationRunner = RecordOperation;
  Item(39).Click();
  ASSERT_EQ(gRecorded.size(), 1u);
  // The recorder saw 45 and 1, so the page stored both before it called the operation, not after.
  EXPECT_EQ(gRecorded[0].referenceAngle, 45);
  EXPECT_EQ(gRecorded[0].useReferenceAngle, 1);
}

TEST_F(CorrectionButtonsTest, AnOperationsFailureIsShownOnce) {
  StartWithPalettes();
  host().recordedDialogs().Clear();
  gRecordedResult = kOutOfMemoryError;
  ClickRecorded(kSimplifyPathTool, 50);
  // One dialog and no more: the failure must not be reported both by the button and by a caller
  // above it.
  ASSERT_EQ(host().recordedDialogs().dialogs().size(), 1u);
  EXPECT_EQ(host().recordedDialogs().dialogs()[0].title, "Contorneum Error");

  host().recordedDialogs().Clear();
  // Still an error code to the caller, but one that leads to no dialog.
  gRecordedResult = kUserCanceledError;
  ClickRecorded(kSimplifyPathTool, 50);
  EXPECT_TRUE(host().recordedDialogs().dialogs().empty()) << "the user's cancel is not an error";
}

// Through the tools' operations themselves: a read that finds nothing beeps
// and leaves its field as it was.
TEST_F(CorrectionButtonsTest, AReadThatFindsNothingBeepsAndKeepsTheField) {
  StartWithPalettes();
  // Each button is paired with the field it would fill. The test adds no path to the document, so
  // there is nothing to measure.
  const struct {
    int32_t tool;
    int32_t button;
    int32_t field;
  } reads[] = {{kSharpenCornersTool, 29, 25}, {kSharpenCornersTool, 30, 26}, {kAlignPointsTool, 39, 34},
               {kAlignPointsTool, 40, 35},    {kSmoothPointsTool, 47, 45},   {kSimplifyPathTool, 54, 52}};
  for (const auto& read : reads) {
    SCOPED_TRACE("item " + std::to_string(read.button));
    ASSERT_EQ(SelectTool(read.tool), kNoError);
    const std::string before = Item(read.field).text();
    // Counted anew for each button, so the check is for one beep per click.
    const int32_t beeps = host().beepCount();
    Item(read.button).Click();
    EXPECT_EQ(host().beepCount(), beeps + 1);
    EXPECT_EQ(Item(read.field).text(), before);
  }
}

// The tools' operations run for real; what each click did is kept.
std::vector<ToolOperationOutcome> gOutcomes;

// Calls the real operation and keeps a copy of its outcome, passing the error on so that the page
// behaves as usual.
ErrorCode RunAndKeepOutcome(int32_t tool, ToolOperation operation, ToolOperationOutcome* outcome) {
  const ErrorCode error = RunToolOperation(tool, operation, outcome);
  gOutcomes.push_back(*outcome);
  return error;
}

class CorrectionClicksTest : public CorrectionPagesTest {
 protected:
  void SetUp() override {
    CorrectionPagesTest::SetUp();
    gOutcomes.clear();
  }

  // One path in a layer of its own; handles default to the anchor.
  host::ArtId AddPath(const std::vector<host::PathSegment>& segments, bool closed = false) {
    // Checks with EXPECT because the function returns a value, and gtest's ASSERT macros work only
    // in functions returning void.
    host::Document& document = host().document();
    host::LayerId layer;
    EXPECT_EQ(document.NewLayer("Layer", 0, &layer), kNoError);
    host::PathArt path;
    EXPECT_EQ(path.AssignSegments(segments), kNoError);
    path.SetClosed(closed);
    host::ArtId created;
    EXPECT_EQ(document.Art().NewArt(host::ArtBody{std::move(path)}, host::PaintOrder::kInsideOnBottom,
                                    document.FindLayer(layer)->group, &created),
              kNoError);
    return created;
  }

  // Looks the path up at each call, so checks made after a click see the path as the operation
  // left it.
  const host::PathArt& Path(host::ArtId art) { return *host().document().Art().Path(art); }

  // Clicks the buttons of tool's page in turn, through the tools' operations.
  void ClickThrough(int32_t tool, std::initializer_list<int32_t> items) {
    ASSERT_EQ(SelectTool(tool), kNoError);
    gToolOperationRunner = RunAndKeepOutcome;
    for (int32_t item : items) Item(item).Click();
    gToolOperationRunner = RunToolOperation;
    // One outcome per click: this catches a button that ran nothing before the tests index into
    // gOutcomes. The count covers the whole test, so the helper suits one call in each.
    ASSERT_EQ(gOutcomes.size(), items.size());
  }
};

// Both handles lie on the anchor, so the segments between two such points are straight lines.
host::PathSegment Corner(float h, float v) {
  return host::PathSegment{{h, v}, {h, v}, {h, v}, true};
}

TEST_F(CorrectionClicksTest, SimplifyFindsAndRemovesAnAnchorOnAStraightLine) {
  StartWithPalettes();
  const host::ArtId path = AddPath({Corner(0, 0), Corner(50, 0), Corner(100, 0)});
  // Searches for all places first and then applies. The anchor at 50 adds nothing to the line from
  // 0 to 100, so removing it leaves the two ends.
  ClickThrough(kSimplifyPathTool, {49, 50});
  EXPECT_TRUE(gOutcomes[0].offered && gOutcomes[0].found) << "search all found the middle anchor";
  EXPECT_TRUE(gOutcomes[1].offered && gOutcomes[1].found) << "simplify removed it";
  ASSERT_EQ(Path(path).SegmentCount(), 2);
  EXPECT_EQ(Path(path).Segments()[0].p.h, 0);
  EXPECT_EQ(Path(path).Segments()[1].p.h, 100);
}

TEST_F(CorrectionClicksTest, SmoothStraightensAnAlmostSmoothCorner) {
  StartWithPalettes();
  // The curves meet at about 5.7 degrees, within the default 10.
  const host::ArtId path =
      AddPath({Corner(0, 0), host::PathSegment{{50, 0}, {40, 0}, {60, 1}, true}, Corner(100, 0)});
  // The incoming handle runs level and the outgoing one rises 1 over 10, and the arctangent of 0.1
  // is about 5.7 degrees.
  ClickThrough(kSmoothPointsTool, {42, 43});
  EXPECT_TRUE(gOutcomes[0].found);
  EXPECT_TRUE(gOutcomes[1].found);
  const host::PathSegment& joint = Path(path).Segments()[1];
  EXPECT_FALSE(joint.corner);
  // The cross product of the two handle directions is zero when they are parallel. Before the
  // click it was 10 * 1 - 0 * 10 = 10.
  const double cross = (joint.p.h - joint.in.h) * (joint.out.v - joint.p.v) -
                       (joint.p.v - joint.in.v) * (joint.out.h - joint.p.h);
  EXPECT_NEAR(cross, 0, 1e-3) << "the handles and the anchor lie on one line";
}

TEST_F(CorrectionClicksTest, AlignFindsAndStraightensAWanderingRun) {
  StartWithPalettes();
  // The middle anchor lies 0.5 off the line between its neighbours.
  const host::ArtId path = AddPath({Corner(0, 0), Corner(50, 0.5f), Corner(100, 0)});
  ClickThrough(kAlignPointsTool, {31, 32});
  EXPECT_TRUE(gOutcomes[0].found) << "the run lies within the default 1.5";
  EXPECT_TRUE(gOutcomes[1].found);
  const auto anchors = Path(path).Segments();
  // Leaves open how many anchors the operation keeps; two are needed to define the line measured
  // below.
  ASSERT_GE(anchors.size(), 2u);
  const RealPoint first = anchors.front().p;
  const RealPoint last = anchors.back().p;
  for (const host::PathSegment& anchor : anchors) {
    // Zero for an anchor on the line from first to last. The middle anchor started at 100 * 0.5 -
    // 0 * 50 = 50.
    const double cross =
        (last.h - first.h) * (anchor.p.v - first.v) - (last.v - first.v) * (anchor.p.h - first.h);
    EXPECT_NEAR(cross, 0, 1e-2) << "every anchor lies on one line";
  }
}

TEST_F(CorrectionPagesTest, TheTipsComeInTheHostsLanguage) {
  const struct {
    int32_t language;
    int32_t item;
    const char* tip;
  } cases[] = {
      {host::kLanguageEnglish, 20, "Right the whole drawing to put the selected points on the nearest axis"},
      {host::kLanguageEnglish, 31, "Search the next aligment of points"},
      {host::kLanguageEnglish, 27, "Maximum distance around surrounding lines when searching corners"},
      {host::kLanguageEnglish, 52,
       "Maximum area between path section and simplified curve when searching path sections"},
      {host::kLanguageEnglish, 25, ""},
      {host::kLanguageEnglish, 53, ""},
      {host::kLanguageFrench, 49, "Chercher toutes les sections de tracé à simplifier"},
      {host::kLanguageFrench, 40, "Lire l'angle moyen des points sélectionnés"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("language " + std::to_string(c.language) + " item " + std::to_string(c.item));
    NextCase();
    // Set before the start, because the palette takes its texts from the resources of the language
    // in force when it is built.
    host().SetLanguage(c.language);
    StartWithPalettes();
    EXPECT_EQ(Item(c.item).tip(), c.tip);
  }
}

// Both languages lay the palette out alike, and every picture of the plug-in
// that an item names is among its resources (negative numbers are the host's).
TEST_F(CorrectionPagesTest, BothLanguagesHaveThePagesAndTheirPictures) {
  const host::PluginResources& resources = *host().resources();
  const host::DialogDescription* english =
      resources.FindDialog(host::kLanguageEnglish, kToolSettingsDialogId);
  const host::DialogDescription* french = resources.FindDialog(host::kLanguageFrench, kToolSettingsDialogId);
  ASSERT_NE(english, nullptr);
  ASSERT_NE(french, nullptr);
  // Two separate descriptions, so the comparison below is not one language checked against itself.
  ASSERT_NE(english, french);
  // Fatal on failure, because the loop uses one index for both lists.
  ASSERT_EQ(english->items.size(), french->items.size());
  std::set<int32_t> ids;
  for (size_t i = 0; i < english->items.size(); ++i) {
    const host::ItemDescription& en = english->items[i];
    const host::ItemDescription& fr = french->items[i];
    SCOPED_TRACE("item " + std::to_string(en.id));
    ids.insert(en.id);
    EXPECT_EQ(en.id, fr.id);
    EXPECT_EQ(en.kind, fr.kind);
    EXPECT_EQ(en.bounds, fr.bounds);
    EXPECT_EQ(en.pictureId, fr.pictureId);
    if (en.pictureId > 0) {
      EXPECT_TRUE(resources.HasPicture(en.pictureId));
    }
  }
  // The loop above compares the languages with each other and would not notice an item absent from
  // both; this checks that 13 to 55 are present.
  for (int32_t id = 13; id <= 55; ++id) EXPECT_TRUE(ids.count(id)) << "item " << id;
}

}  // namespace
}  // namespace contorneum
