// The colour list against the real host: conversions of every colour kind,
// made names, insertion, the colour picker and the vectorization's table.
#include "colours/colour_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "raster/bitmap_header.h"
#include "raster_test_fixture.h"

namespace contorneum {
namespace {

using ColourListTest = RasterTest;

// The host's own conversion of a CMYK colour, as the list must use it.
PixelColor HostCmyk(float cyan, float magenta, float yellow, float black) {
  const float cmyk[4] = {cyan, magenta, yellow, black};
  float rgb[3] = {};
  EXPECT_EQ(suites::ColorConversion()->ConvertCmykToRgb(cmyk, rgb), kNoError);
  return Color16(static_cast<uint16_t>(rgb[0] * 65535.0f), static_cast<uint16_t>(rgb[1] * 65535.0f),
                 static_cast<uint16_t>(rgb[2] * 65535.0f));
}

// Value-initialised, so everything but the kind is zero; this is enough for kinds that are refused
// before their values matter.
HostColor Kind(int32_t kind) {
  HostColor color{};
  color.kind = kind;
  return color;
}

// Reads the names by index, so the result also shows the order of the list. A failed call is
// recorded as a test failure but does not stop the loop.
std::vector<std::string> Names(MemHandle list) {
  int32_t count = 0;
  EXPECT_EQ(CountColorEntries(list, &count), kNoError);
  std::vector<std::string> names;
  for (int32_t i = 0; i < count; ++i) {
    ColorEntry entry{};
    EXPECT_EQ(GetColorEntry(list, i, &entry), kNoError);
    names.emplace_back(entry.name);
  }
  return names;
}

TEST_F(ColourListTest, EveryKindConvertsToDrawingChannels) {
  const CustomColorRef rgbSwatch = host().AddSwatch("Sky", Rgb(0, 0.5f, 1));
  const CustomColorRef processSwatch = host().AddSwatch("Ink", Process(0.2f, 0.4f, 0.6f, 0.8f));
  const CustomColorRef greySwatch = host().AddSwatch("Lead", Grey(0.5f));
  // Its address stands for a swatch reference that the document never handed out.
  int notASwatch = 0;
  struct Case {
    const char* what;
    HostColor color;
    ErrorCode error;
    PixelColor expected;
  };
  // Grey counts ink, so 0 is white. Half of 65535 is 32767.5: grey gives 32768, while an RGB
  // channel is cut to 32767. Tint moves an RGB swatch towards white: at 0.5 the green of Sky goes
  // from 0.5 to 0.75, and 0.75 * 65535 is cut to 49151. A process swatch has its inks scaled
  // instead, 0.2 becoming 0.1.
  const Case cases[] = {
      {"grey 0 is white", Grey(0), kNoError, Color16(65535, 65535, 65535)},
      {"grey 1 is black", Grey(1), kNoError, Color16(0, 0, 0)},
      {"grey 0.5", Grey(0.5f), kNoError, Color16(32768, 32768, 32768)},
      {"RGB, each channel cut toward zero", Rgb(1, 0, 0.5f), kNoError, Color16(65535, 0, 32767)},
      {"RGB values beyond 0..1 are held to the ends", Rgb(2, -1, 1), kNoError, Color16(65535, 0, 65535)},
      {"process through the host", Process(0.1f, 0.5f, 0.9f, 0.2f), kNoError,
       HostCmyk(0.1f, 0.5f, 0.9f, 0.2f)},
      {"RGB swatch, tint 0: its colour", Swatch(rgbSwatch, 0), kNoError, Color16(0, 32767, 65535)},
      {"RGB swatch, tint 0.5: halfway to white", Swatch(rgbSwatch, 0.5f), kNoError,
       Color16(32767, 49151, 65535)},
      {"process swatch, tint 0.5: half the ink", Swatch(processSwatch, 0.5f), kNoError,
       HostCmyk(0.1f, 0.2f, 0.3f, 0.4f)},
      {"a grey swatch is refused", Swatch(greySwatch, 0), kColorListError, {}},
      {"a swatch the document does not hold",
       Swatch(reinterpret_cast<CustomColorRef>(&notASwatch), 0),
       kBadParameterError,
       {}},
      {"no colour", Kind(kColorKindNone), kColorListError, {}},
      {"a pattern", Kind(4), kColorListError, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixelColor color{};
    EXPECT_EQ(ColorToPixelColor(c.color, &color), c.error);
    // On failure only the error code is fixed; the output colour is left unchecked.
    if (c.error == kNoError) {
      EXPECT_EQ(color, c.expected);
    }
  }
}

TEST_F(ColourListTest, UnnamedEntriesAreNamedAfterTheirValues) {
  const CustomColorRef swatch = host().AddSwatch("A swatch whose name is far too long to fit", Rgb(0, 0, 1));
  struct Case {
    HostColor color;
    ErrorCode error;
    const char* name;
  };
  // Percentages are cut, not rounded: 0.999 becomes 99. A swatch gives its own name without the
  // tint, shortened to 31 characters, and the trailing space stays.
  const Case cases[] = {
      {Rgb(1, 0, 0), kNoError, "100R0G0B"},
      {Grey(0.5f), kNoError, "50K"},
      {Process(0.1f, 0.25f, 0.999f, 0), kNoError, "10C25M99Y0K"},
      {Swatch(swatch, 0.3f), kNoError, "A swatch whose name is far too "},
      {Kind(kColorKindNone), kColorListError, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MemHandle list = MakeList({});
    // The zeroed entry has an empty name, which is what makes the insertion build one.
    ColorEntry entry{};
    entry.color = c.color;
    int32_t position = 0;
    EXPECT_EQ(InsertColorEntry(list, entry, &position), c.error);
    if (c.error != kNoError) {
      EXPECT_TRUE(Names(list).empty()) << "nothing is inserted";
      continue;
    }
    EXPECT_EQ(Names(list), std::vector<std::string>{c.name});
  }
}

TEST_F(ColourListTest, InsertPositionsAreClampedToTheList) {
  struct Case {
    int32_t position;
    int32_t used;
    std::vector<std::string> names;
  };
  // The list holds three entries when "new" arrives, so valid positions run from 0 to 3. Thus -5
  // becomes 0, and 1000 becomes 3, the same place as an append.
  const Case cases[] = {
      {-5, 0, {"new", "a", "b", "c"}},
      {1, 1, {"a", "new", "b", "c"}},
      {3, 3, {"a", "b", "c", "new"}},
      {1000, 3, {"a", "b", "c", "new"}},
      {kAppendPosition, 3, {"a", "b", "c", "new"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    const MemHandle list = MakeList({});
    for (const char* name : {"a", "b", "c", "new"}) {
      ColorEntry entry{};
      entry.color = Grey(0);
      std::strcpy(entry.name, name);
      // The position is both input and output, so each insertion gets a fresh variable; the three
      // fillers are appended to keep their order.
      int32_t position = std::string(name) == "new" ? c.position : kAppendPosition;
      ASSERT_EQ(InsertColorEntry(list, entry, &position), kNoError);
      if (std::string(name) == "new") {
        EXPECT_EQ(position, c.used);
      }
    }
    EXPECT_EQ(Names(list), c.names) << "named entries keep their names";
  }
  ColorEntry entry{};
  entry.color = Grey(0);
  int32_t position = 0;
  EXPECT_EQ(InsertColorEntry(0, entry, &position), kColorListError) << "no list";
}

TEST_F(ColourListTest, PixelColoursGoInAsRgb) {
  // The list starts with one grey entry, so inserting at 0 must push it to index 1. The blue
  // channel 32768 / 65535 is just over 0.5, hence 50B in the made name.
  const MemHandle list = MakeList({Grey(1)});
  int32_t position = 0;
  ASSERT_EQ(InsertPixelColor(Color16(65535, 0, 32768), list, &position), kNoError);
  EXPECT_EQ(position, 0);
  HostColor color{};
  ASSERT_TRUE(GetColorAtIndex(list, 0, &color));
  EXPECT_EQ(color.kind, kColorKindRgb);
  EXPECT_FLOAT_EQ(color.c.rgb.red, 1);
  EXPECT_FLOAT_EQ(color.c.rgb.blue, 32768 / 65535.0f);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"100R0G50B", "100K"}));

  // Two entries make index 2 the first one past the end. The colour still holds the RGB value read
  // above, so finding kind none afterwards proves that a failed read resets it.
  EXPECT_FALSE(GetColorAtIndex(list, 2, &color));
  EXPECT_EQ(color.kind, kColorKindNone);
  EXPECT_FALSE(GetColorAtIndex(list, -1, &color));
  // Set again so that the reset is visible for the missing list too.
  color.kind = kColorKindRgb;
  EXPECT_FALSE(GetColorAtIndex(0, 0, &color));
  EXPECT_EQ(color.kind, kColorKindNone);
}

TEST_F(ColourListTest, EditingThroughThePickerKeepsTheName) {
  ColorEntry entry{};
  entry.color = Grey(1);
  std::strcpy(entry.name, "Night");

  // The answer is set before the call because EditColor returns with the picker's result already
  // in hand.
  controls().SetColorPickerAnswer(Color16(0, 65535, 0));
  ColorEntry edited{};
  bool confirmed = false;
  ASSERT_EQ(EditColor(entry, &edited, &confirmed), kNoError);
  EXPECT_TRUE(confirmed);
  ASSERT_TRUE(controls().colorPickerInitial().has_value());
  EXPECT_EQ(*controls().colorPickerInitial(), Color16(0, 0, 0)) << "the picker opens on the entry's colour";
  // The entry went in as grey but comes back as RGB, so a confirmed edit changes the kind as well
  // as the values.
  EXPECT_EQ(edited.color.kind, kColorKindRgb);
  EXPECT_FLOAT_EQ(edited.color.c.rgb.green, 1);
  EXPECT_STREQ(edited.name, "Night");

  // An empty answer plays a cancel. The edited entry still holds the green from the first call, so
  // the comparison below fails unless the cancel overwrites it.
  controls().SetColorPickerAnswer(std::nullopt);
  ASSERT_EQ(EditColor(entry, &edited, &confirmed), kNoError);
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(std::memcmp(&edited, &entry, sizeof entry), 0) << "a cancel copies the entry unchanged";
}

TEST_F(ColourListTest, TheColourTableNeedsTwoToTwoHundredFiftySixColours) {
  struct Case {
    const char* what;
    int32_t entries;  // -1: no list
    int32_t method;
    bool table;
  };
  // The lower limit depends on the method, one entry being enough for Mask Path but not for
  // Colors, while 256 is the upper limit for both.
  const Case cases[] = {
      {"no list", -1, kMethodColors, false},
      {"2 entries", 2, kMethodColors, true},
      {"256 entries", 256, kMethodColors, true},
      {"257 entries", 257, kMethodColors, false},
      {"1 entry for Colors", 1, kMethodColors, false},
      {"1 entry for Mask Path", 1, kMethodMaskPath, true},
      {"257 entries for Mask Path", 257, kMethodMaskPath, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gGlobals->Method = c.method;
    const MemHandle list = c.entries < 0 ? 0 : MakeListOf(c.entries);
    // Declared inside the loop so that it ends with its case; the check for exactly one live block
    // counts on earlier tables being gone.
    HostBlock table;
    // A count outside the limits is not an error: the call succeeds and leaves the block empty.
    ASSERT_EQ(BuildColorTable(list, &table), kNoError);
    EXPECT_EQ(table.Data() != nullptr, c.table);
    if (table.Data() == nullptr) continue;
    EXPECT_EQ(host().memory().LiveBlockCount(kColorTableBlockName), 1u);
    BitmapHeader header;
    std::memcpy(&header, table.Data(), sizeof header);
    EXPECT_EQ(header.colorsUsed, static_cast<uint32_t>(c.entries));
    EXPECT_EQ(header.headerSize, 0u) << "all zero but the colour count";
    EXPECT_EQ(header.width, 0);
    // The colours follow the header directly, four bytes each in the order blue, green, red, zero.
    const auto* entries = reinterpret_cast<const uint8_t*>(table.Data()) + sizeof header;
    for (int32_t i = 0; i < c.entries; ++i) {
      const uint8_t* e = entries + 4 * i;
      // The expected bytes follow from the index: entry 40 has red 40, green 280 % 256 = 24 and
      // blue 0. Red alone tells all 256 entries apart, so a swapped or skipped entry shows up.
      EXPECT_EQ(e[0], i / 256) << i;        // blue
      EXPECT_EQ(e[1], (i * 7) % 256) << i;  // green
      EXPECT_EQ(e[2], i % 256) << i;        // red
      EXPECT_EQ(e[3], 0) << i;
    }
  }
}

TEST_F(ColourListTest, AColourThatCannotConvertLeavesNoTable) {
  const CustomColorRef greySwatch = host().AddSwatch("Lead", Grey(0.5f));
  ColorEntry entry{};
  entry.color = Swatch(greySwatch, 0);
  std::strcpy(entry.name, "Lead");
  const MemHandle list = MakeList({Grey(0)});
  // Appended, so a convertible colour comes first and the failure occurs at the second entry.
  // Insertion itself succeeds because the entry already has a name; the colour is only refused
  // when the table is built.
  int32_t position = kAppendPosition;
  ASSERT_EQ(InsertColorEntry(list, entry, &position), kNoError);
  HostBlock table;
  EXPECT_EQ(BuildColorTable(list, &table), kColorListError);
  EXPECT_EQ(table.Data(), nullptr);
  EXPECT_EQ(host().memory().LiveBlockCount(kColorTableBlockName), 0u);
}

TEST_F(ColourListTest, TheProcessListIsCreatedOnceAndDisposedOf) {
  ASSERT_EQ(gColorList, 0);
  EXPECT_EQ(DisposeColorList(), kNoError) << "nothing to dispose of";
  ASSERT_EQ(EnsureColorList(), kNoError);
  const MemHandle list = gColorList;
  ASSERT_NE(list, 0);
  ASSERT_EQ(EnsureColorList(), kNoError);
  EXPECT_EQ(gColorList, list);
  // Starts at -1 so that the 0 below must have been written by the call.
  int32_t count = -1;
  ASSERT_EQ(CountColorEntries(gColorList, &count), kNoError);
  EXPECT_EQ(count, 0);
  // Counted while the list is alive, so that disposal must release exactly one handle.
  const size_t handles = host().memory().LiveHandleCount();
  ASSERT_EQ(DisposeColorList(), kNoError);
  EXPECT_EQ(gColorList, 0);
  EXPECT_EQ(host().memory().LiveHandleCount(), handles - 1);
}

}  // namespace
}  // namespace contorneum
