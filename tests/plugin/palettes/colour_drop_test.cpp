// Colours dropped on the colour list, through the toolkit model's drag: the
// place a drop inserts at, the feedback while the drag moves, the pages and
// formats that refuse it, and the entry a swatch or a plain colour becomes.
// Also the colour page's layout after the user resizes the palette.
#include "palettes/colour_drop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "palettes/tool_settings_palette.h"
#include "tool_click_fixture.h"

namespace contorneum {
namespace {

constexpr PixelColor kRed{0, 65535, 0, 0};
constexpr PixelColor kGreen{0, 0, 65535, 0};
constexpr PixelColor kBlue{0, 0, 0, 65535};
constexpr int32_t kRowHeight = host::ListBox::kRowHeight;

// Needs no host: the insertion index follows from the drop's v, the top of the list, the row
// height and the number of rows.
TEST(ColourInsertionIndexTest, UpperHalfBeforeTheRowLowerHalfAfterIt) {
  struct Case {
    int32_t v;
    int32_t rows;
    int32_t expected;
  };
  // Rows of 16 units from v = 100.
  const Case cases[] = {
      {104, 3, 0}, {107, 3, 0}, {108, 3, 1}, {120, 3, 1}, {140, 3, 3},  // lower half of row 2: position 3
      {147, 3, 3}, {160, 3, 3}, {300, 3, 3},                            // below the rows: append
      {99, 3, 0},  {90, 3, 0},  {50, 0, 0},  {120, 0, 0},               // above them, or no rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    // Halves are split at 8 units. 107 lies 7 into row 0 and gives 0, while 108 lies 8 into it and
    // gives 1. 140 lies 40 below the top, 8 into row 2, and gives 3. Results stay between 0 and
    // the row count, so 300 gives 3 and not 13.
    EXPECT_EQ(ColourInsertionIndex(c.v, 100, kRowHeight, c.rows), c.expected);
  }
}

class ColourDropTest : public ToolClickTest {
 protected:
  host::DialogItem& Item(int32_t id) { return *Palette()->Item(id); }

  // Read from the item each time, because the bounds change when the palette is resized.
  ViewRect ListBounds() { return Item(kColourListItem).bounds(); }
  // A point of the list box at row offset rows (1.5: the middle of the lower
  // half of row 1).
  ViewPoint InList(double rows) {
    const ViewRect list = ListBounds();
    // With rows of 16 units, 0.25 is 4 units below the top and 0.75 is 12. The offset of 20 keeps
    // the point clear of the left edge.
    return ViewPoint{list.left + 20, list.top + static_cast<int32_t>(rows * kRowHeight)};
  }

  // Builds what the host's colour drag carries: a format whose presence marks the drag, the colour
  // record itself and, for a swatch, its name.
  static host::DragData Colour(const HostColor& colour, const char* swatchName = nullptr) {
    host::DragData data;
    data.formats[kDropFormatColourDrag] = "";
    // The record travels as raw bytes with its size given, because a zero byte inside it would end
    // a C string early.
    data.formats[kDropFormatColour] = std::string(reinterpret_cast<const char*>(&colour), sizeof colour);
    // Adds the terminating zero to the data, so the length is one more than that of the name.
    if (swatchName != nullptr) data.formats[kDropFormatSwatch] = std::string(swatchName) + '\0';
    return data;
  }

  static HostColor Rgb(float red, float green, float blue) {
    HostColor colour{};
    colour.kind = kColorKindRgb;
    // The kind and the union member must match, since the kind tells a reader which member to use.
    colour.c.rgb = {red, green, blue};
    return colour;
  }

  std::vector<std::string> RowNames() {
    std::vector<std::string> names;
    for (const host::ListRowImage& row : ColourRows()) names.push_back(row.text);
    return names;
  }
};

TEST_F(ColourDropTest, ADropInsertsWhereTheMarkerShowed) {
  struct Case {
    const char* name;
    double rows;  // the drop point, in rows from the list's top
    std::vector<std::string> expected;
  };
  // Points 0.25, 0.75 and 2.75 rows down are 4, 12 and 44 units, giving positions 0, 1 and 3. At 6
  // rows the point is below the three filled rows but still inside the list, so the colour is
  // appended.
  const Case cases[] = {
      {"upper half of row 0", 0.25, {"0R0G50B", "100R0G0B", "0R100G0B", "0R0G100B"}},
      {"lower half of row 0", 0.75, {"100R0G0B", "0R0G50B", "0R100G0B", "0R0G100B"}},
      {"lower half of row 2", 2.75, {"100R0G0B", "0R100G0B", "0R0G100B", "0R0G50B"}},
      {"below the last row", 6, {"100R0G0B", "0R100G0B", "0R0G100B", "0R0G50B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != cases) {
      ASSERT_EQ(Stop(), kNoError);
      NextCase();
    }
    FillColourList({kRed, kGreen, kBlue});
    StartWithPalettes();
    ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);
    host::DragData data = Colour(Rgb(0, 0, 0.5f));
    const host::DragFeedback entered = Palette()->DragEnter(data, InList(c.rows));
    EXPECT_EQ(entered.effect, kDropEffectCopy);
    ASSERT_TRUE(entered.frame.has_value());
    EXPECT_EQ(entered.frame->left, ListBounds().left + 1) << "the frame lies one unit inside the list";
    ASSERT_TRUE(entered.marker.has_value());
    const int32_t index = ColourInsertionIndex(InList(c.rows).v, ListBounds().top, kRowHeight, 3);
    // The marker is 2 units high and starts at the top of the row it precedes: 16 below the list's
    // top for position 1. After the last row it moves up by its own height, to 46 instead of 48,
    // and so ends at the bottom of row 2.
    const int32_t markerTop = ListBounds().top + kRowHeight * index - (index == 3 ? 2 : 0);
    EXPECT_EQ(entered.marker->top, markerTop);
    EXPECT_EQ(entered.marker->bottom - entered.marker->top, 2);

    host::DragFeedback dropped;
    EXPECT_EQ(Palette()->Drop(data, InList(c.rows), &dropped), kNoError);
    EXPECT_EQ(dropped.effect, kDropEffectCopy);
    EXPECT_FALSE(Palette()->dragFeedback().marker.has_value()) << "the marker goes with the drop";
    EXPECT_EQ(RowNames(), c.expected);
    // Inserting moves later rows down, so the identifiers must again run from 0 to 3 in row order.
    for (int32_t row = 0; row < 4; ++row) EXPECT_EQ(Item(kColourListItem).list()->At(row)->id(), row);
  }
}

TEST_F(ColourDropTest, OutsideTheListTheDragShowsNothingAndDropsNothing) {
  FillColourList({kRed});
  StartWithPalettes();
  ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);
  host::DragData data = Colour(Rgb(1, 1, 0));
  // Six units above the list, but still over the same palette.
  const ViewPoint above{ListBounds().left + 10, ListBounds().top - 6};
  // The drag is accepted inside the list first, so the empty feedback that follows shows the frame
  // and marker being taken back.
  EXPECT_EQ(Palette()->DragEnter(data, InList(0.2)).effect, kDropEffectCopy);
  const host::DragFeedback outside = Palette()->DragOver(above);
  EXPECT_EQ(outside.effect, kDropEffectNone);
  EXPECT_FALSE(outside.frame.has_value());
  EXPECT_FALSE(outside.marker.has_value());
  // A drop that lands nowhere is no error: the call succeeds and the list keeps its one row.
  EXPECT_EQ(Palette()->Drop(data, above, nullptr), kNoError);
  EXPECT_EQ(RowNames(), std::vector<std::string>{"100R0G0B"});

  // Leaving clears the feedback.
  EXPECT_TRUE(Palette()->DragEnter(data, InList(0.2)).marker.has_value());
  Palette()->DragLeave();
  EXPECT_FALSE(Palette()->dragFeedback().frame.has_value());
}

TEST_F(ColourDropTest, TheDragIsRefusedOffTheColourPageAndWithoutTheHostsColourDrag) {
  struct Case {
    const char* name;
    int32_t tool;
    bool hideOptions;
    bool colourDrag;
  };
  // Each row breaks one condition of the drag: the colour page must be showing, its options must
  // be visible, and the data must carry the colour-drag format.
  const Case cases[] = {
      {"another tool's page", kAlignPointsTool, false, true},
      {"no tool", kNoTool, false, true},
      {"options hidden", kExtractColorsTool, true, true},
      {"no colour drag format", kExtractColorsTool, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != cases) {
      ASSERT_EQ(Stop(), kNoError);
      NextCase();
    }
    StartWithPalettes();
    if (c.tool != kNoTool) {
      ASSERT_EQ(SelectTool(c.tool), kNoError);
    }
    if (c.hideOptions) {
      // Entry 0 of the palette's menu hides the options here, as they start out shown.
      ASSERT_TRUE(Palette()->ChooseMenuEntry(0));
    }
    host::DragData data = Colour(Rgb(1, 0, 0));
    if (!c.colourDrag) data.formats.erase(kDropFormatColourDrag);
    EXPECT_EQ(Palette()->DragEnter(data, InList(0.2)).effect, kDropEffectNone);
    EXPECT_EQ(Palette()->Drop(data, InList(0.2), nullptr), kNoError);
    // Looks at the entries rather than the rows, because in some of these cases the colour page is
    // not showing.
    AcquiredSuites suites(host().basicSuite());
    int32_t count = 0;
    ASSERT_EQ(CountColorEntries(gColorList, &count), kNoError);
    EXPECT_EQ(count, 0);
  }
}

TEST_F(ColourDropTest, ADroppedSwatchKeepsItsKindAndGetsItsName) {
  HostColor definition = Rgb(0.2f, 0.4f, 0.6f);
  const CustomColorRef swatch = host().AddSwatch("Sea", definition);
  StartWithPalettes();
  ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);
  // The record refers to the swatch and adds a tint of 0.5, while the name travels in its own
  // format. The stored entry must keep both reference and tint rather than become the RGB colour
  // of the definition.
  HostColor record{};
  record.kind = kColorKindCustom;
  record.c.custom = {swatch, 0.5f};
  host::DragData data = Colour(record, "Sea");
  EXPECT_EQ(Palette()->DragEnter(data, InList(0.5)).effect, kDropEffectCopy);
  EXPECT_EQ(Palette()->Drop(data, InList(0.5), nullptr), kNoError);
  EXPECT_EQ(RowNames(), std::vector<std::string>{"Sea"});
  AcquiredSuites suites(host().basicSuite());
  ColorEntry entry{};
  ASSERT_EQ(GetColorEntry(gColorList, 0, &entry), kNoError);
  EXPECT_EQ(entry.color.kind, kColorKindCustom);
  EXPECT_EQ(entry.color.c.custom.color, swatch);
  EXPECT_FLOAT_EQ(entry.color.c.custom.tint, 0.5f);

  // Accepted as a swatch drag, its swatch data must be there at the drop.
  host::DragData broken = Colour(record, "Sea");
  EXPECT_EQ(Palette()->DragEnter(broken, InList(0.5)).effect, kDropEffectCopy);
  broken.formats.erase(kDropFormatSwatch);
  // Unlike a refused drag, a drag that was accepted and then lacks its swatch data reports an
  // error. Nothing is added: the row from the first drop is still the only one.
  EXPECT_NE(Palette()->Drop(broken, InList(0.5), nullptr), kNoError);
  EXPECT_EQ(RowNames().size(), 1u);
}

TEST_F(ColourDropTest, TheColourPageAloneIsResizableAndItsListFollowsTheSize) {
  StartWithPalettes();
  ASSERT_EQ(SelectTool(kVectorizeTool), kNoError);
  EXPECT_FALSE(Palette()->sizeBoxEnabled());
  // UserResize returns false where the page has no size box.
  EXPECT_FALSE(Palette()->UserResize(ViewPoint{300, 300}));
  ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);
  ASSERT_TRUE(Palette()->sizeBoxEnabled());
  // At its own size the page keeps the resource's layout.
  EXPECT_EQ(Palette()->size().h, 208);
  EXPECT_EQ(Palette()->size().v, 206);
  EXPECT_EQ(ListBounds().right, 204);
  EXPECT_EQ(ListBounds().bottom, 170);

  struct Case {
    ViewPoint asked;
    ViewPoint size;
  };
  // The second row asks for less than the page allows and gets the minimum of 143 by 96. The third
  // returns to the page's own size, so layout errors that build up over several resizes would
  // show.
  const Case cases[] = {{{300, 260}, {300, 260}}, {{20, 20}, {143, 96}}, {{208, 206}, {208, 206}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.h);
    ASSERT_TRUE(Palette()->UserResize(c.asked));
    EXPECT_EQ(Palette()->size().h, c.size.h);
    EXPECT_EQ(Palette()->size().v, c.size.v);
    // For 300 by 260 the list and the delete button both end at 296, and the button's bottom is at
    // 244.
    EXPECT_EQ(ListBounds().right, c.size.h - 4) << "the list fills the width";
    const ViewRect remove = Item(18).bounds();
    const ViewRect add = Item(19).bounds();
    EXPECT_EQ(remove.right, c.size.h - 4);
    EXPECT_EQ(remove.bottom, c.size.v - 16) << "the buttons sit above the size box";
    EXPECT_EQ(add.right, remove.left - 2);
    EXPECT_EQ(add.top, remove.top);
    // The list ends 4 units above the buttons, so it takes up the change in height.
    EXPECT_EQ(ListBounds().bottom, remove.top - 4);
  }
  // Another page and back: the colour page keeps the user's size.
  ASSERT_TRUE(Palette()->UserResize(ViewPoint{250, 240}));
  ASSERT_EQ(SelectTool(kSmoothPointsTool), kNoError);
  EXPECT_FALSE(Palette()->sizeBoxEnabled());
  ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);
  EXPECT_EQ(Palette()->size().h, 250);
  EXPECT_EQ(Palette()->size().v, 240);

  // The next start lays the page out for the size stored at shut-down.
  ASSERT_EQ(Stop(), kNoError);
  // Taken by value after Stop has written the size and before NextCase replaces the host that
  // holds the store.
  const host::PreferenceMap stored = host().preferences().values();
  NextCase();
  host().preferences().Replace(stored);
  StartWithPalettes();
  ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);
  EXPECT_EQ(Palette()->size().h, 250);
  EXPECT_EQ(Palette()->size().v, 240);
  // The right edge is 250 - 4, so the list was laid out for the stored width and not just the
  // palette resized.
  EXPECT_EQ(ListBounds().right, 246);
}

}  // namespace
}  // namespace contorneum
