// Clicks of the Vectorize Raster Image and Extract Colors tools on an image,
// read back where the user sees the result: the colour rows of the
// tool-settings palette, as the plug-in draws them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tool_click_fixture.h"

namespace contorneum {
namespace {

// Each test paints a raster in memory, starts the plug-in with its palettes, picks Extract Colors
// and then sends a click through the host. Stored settings go in ahead of StartWithPalettes, so
// the plug-in starts with them in place. The result is read from the drawn rows, within a
// tolerance where the colours were clustered and exactly where a colour was averaged or picked.
// The colour list outlives a host, so the table-driven tests call NextCase before they open an
// image.
constexpr int32_t kSide = 80;  // halved by the extraction: 1600 pixels, two clusters of 800
constexpr RealPoint kCentre = {kSide / 2.0f, kSide / 2.0f};
// At (130, 40) the point is 50 past the right edge but level with the middle, so its horizontal
// position alone makes it a miss.
constexpr RealPoint kOutside = {kSide + 50.0f, kSide / 2.0f};

// Extraction works in L*a*b* on 8-bit linearised values: a colour comes back
// within a few units of 8 bits per channel.
constexpr int32_t kRoundTripTolerance = 12 * 257;

constexpr Rgb8 kRed = {200, 40, 40};
constexpr Rgb8 kBlue = {40, 80, 200};

// The tolerance is 3084 on the 16-bit scale. An expected 200 widens to 51400, so anything from
// 48316 to 54484 passes.
void ExpectNear(const PixelColor& actual, const Rgb8& expected) {
  EXPECT_LE(std::abs(actual.red - Wide(expected.red)), kRoundTripTolerance) << actual.red;
  EXPECT_LE(std::abs(actual.green - Wide(expected.green)), kRoundTripTolerance) << actual.green;
  EXPECT_LE(std::abs(actual.blue - Wide(expected.blue)), kRoundTripTolerance) << actual.blue;
}

// For colours that must come back unchanged: 0 widens to 0, 200 to 51400 and 255 to 65535, with no
// rounding to allow for.
void ExpectExactly(const PixelColor& actual, const Rgb8& expected) {
  EXPECT_EQ(actual.red, Wide(expected.red));
  EXPECT_EQ(actual.green, Wide(expected.green));
  EXPECT_EQ(actual.blue, Wide(expected.blue));
}

class ExtractColorsClickTest : public ToolClickTest {
 protected:
  // Columns 0 to 39 are red and 40 to 79 blue. The edge falls on an even column, so no 2 by 2
  // block of pixels mixes the two colours.
  void OpenHalves() {
    OpenImage(kSide, kSide, [](int32_t x, int32_t) { return x < kSide / 2 ? kRed : kBlue; });
  }
};

TEST_F(ExtractColorsClickTest, AClickOnATwoColourImageFillsTheRowsWithExactlyThoseColours) {
  OpenHalves();
  PutSetting("Method", int32_t{0});  // Black & White becomes Colors
  StartWithPalettes();
  ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);
  // Deselected after the tool is picked, so that the selection found at the end can only come from
  // the click.
  ASSERT_EQ(host().document().Art().SetAttributes(Raster(), host::kArtSelected, 0), kNoError);

  ASSERT_EQ(Click(kExtractColorsTool, kCentre), kNoError);

  const std::vector<host::ListRowImage> rows = ColourRows();
  ASSERT_EQ(rows.size(), 2u);
  // Every row shows its entry: the swatch in the entry's colour, its name.
  bool sawRed = false;
  bool sawBlue = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(rows[i].hasFill);
    ColorEntry entry{};
    ASSERT_EQ(GetColorEntry(gColorList, static_cast<int32_t>(i), &entry), kNoError);
    EXPECT_EQ(rows[i].text, entry.name);
    EXPECT_EQ(rows[i].id, static_cast<int32_t>(i));
    // The order of the two clusters is not fixed, so each row is matched by its stronger channel:
    // red has 200 against 40, blue 40 against 200.
    const bool red = rows[i].fill.red > rows[i].fill.blue;
    ExpectNear(rows[i].fill, red ? kRed : kBlue);
    (red ? sawRed : sawBlue) = true;
  }
  // Two rows near the same colour would pass the checks in the loop; needing both flags rules that
  // out.
  EXPECT_TRUE(sawRed && sawBlue);
  EXPECT_EQ(gGlobals->Method, kMethodColors);
  EXPECT_TRUE(RasterSelected());
  EXPECT_TRUE(host().recordedDialogs().dialogs().empty());
}

TEST_F(ExtractColorsClickTest, MaskPathGivesTheBorderColourAndTheContrastingOne) {
  struct Case {
    const char* name;
    Rgb8 border;
    Rgb8 inside;
    Rgb8 second;
  };
  // The second colour differs from the inside on purpose, 0 against 10 and 255 against 250. A row
  // sampled from the middle of the image would therefore fail the exact comparison.
  const Case cases[] = {
      {"light border", {255, 255, 255}, {10, 10, 10}, {0, 0, 0}},
      {"dark border", {20, 40, 20}, {250, 250, 250}, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NextCase();
    OpenImage(kSide, kSide, [&](int32_t x, int32_t row) {
      const bool border = x < 8 || row < 8 || x >= kSide - 8 || row >= kSide - 8;
      return border ? c.border : c.inside;
    });
    PutSetting("Method", int32_t{kMethodMaskPath});
    StartWithPalettes();
    ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);
    ASSERT_EQ(Click(kExtractColorsTool, kCentre), kNoError);

    const std::vector<host::ListRowImage> rows = ColourRows();
    ASSERT_EQ(rows.size(), 2u);
    ExpectExactly(rows[0].fill, c.border);  // a uniform border averages to itself
    ExpectExactly(rows[1].fill, c.second);
    EXPECT_EQ(Stop(), kNoError);
  }
}

TEST_F(ExtractColorsClickTest, OnlyAHitOnTheImageWithTheRightToolTouchesTheList) {
  struct Case {
    const char* name;
    int32_t tool;
    RealPoint point;
    uint32_t modifiers;
    bool extracts;
    bool staysSelected;
  };
  const Case cases[] = {
      {"extract colors on the image", kExtractColorsTool, kCentre, 0, true, true},
      {"alt-click of vectorize extracts", kVectorizeTool, kCentre, kModifierAlt, true, true},
      // Vectorizing deselects everything and selects its new group instead.
      {"vectorize on the image", kVectorizeTool, kCentre, 0, false, false},
      {"alt-click of extract colors vectorizes", kExtractColorsTool, kCentre, kModifierAlt, false, false},
      {"outside the image deselects", kExtractColorsTool, kOutside, 0, false, false},
      {"outside the image with shift", kExtractColorsTool, kOutside, kModifierShift, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NextCase();
    OpenHalves();
    StartWithPalettes();
    ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);
    // One colour already in the list, so that a change shows.
    FillColourList({PixelColor{0, 0, 65535, 0}});
    ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);  // the rows follow the list
    ASSERT_EQ(ColourRows().size(), 1u);

    ASSERT_EQ(Click(c.tool, c.point, c.modifiers), kNoError);
    // The list held one colour before the click, so two rows rather than three show that
    // extraction replaces the list instead of adding to it.
    EXPECT_EQ(ColourRows().size(), c.extracts ? 2u : 1u);
    if (!c.extracts) {
      EXPECT_EQ(ColourRows()[0].fill.green, 65535);
    }
    EXPECT_EQ(RasterSelected(), c.staysSelected);
    EXPECT_EQ(Stop(), kNoError);
  }
}

TEST_F(ExtractColorsClickTest, AOneColourImageReportsTooFewColoursAndLeavesNoRows) {
  OpenImage(kSide, kSide, [](int32_t, int32_t) { return Rgb8{90, 90, 90}; });
  StartWithPalettes();
  ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);
  EXPECT_EQ(Click(kExtractColorsTool, kCentre), kTooFewColorsError);
  EXPECT_EQ(LastDialogLine(),
            "Contorneum Error: Contorneum cannot find two distinct colors in this image. (!NCL)");
  // The failed extraction leaves no list at all, not an empty one.
  EXPECT_EQ(gColorList, 0);
  EXPECT_TRUE(ColourRows().empty());
}

TEST_F(ExtractColorsClickTest, OneColourModeAddsTheColourUnderTheClick) {
  OpenHalves();
  PutSetting("ExtractOneColor", true);
  StartWithPalettes();
  ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);
  ASSERT_EQ(Click(kExtractColorsTool, RealPoint{10, 40}), kNoError);
  const std::vector<host::ListRowImage> rows = ColourRows();
  ASSERT_EQ(rows.size(), 1u);
  ExpectExactly(rows[0].fill, kRed);
  // The name gives each channel as a percentage with the fraction dropped: 200 of 255 is 78.4,
  // giving 78, and 40 of 255 is 15.7, giving 15.
  EXPECT_EQ(rows[0].text, "78R15G15B");
}

}  // namespace
}  // namespace contorneum
