// Colour cleanup on small palettised text images: thin pixels take the colour
// of their nearest stable neighbour, small regions are absorbed by the
// nearest neighbouring colour.
#include "vectorize/colour_cleanup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_image.h"

namespace contorneum {
namespace {

using ColourCleanupTest = TracingTest;

struct Rgb {
  uint8_t red, green, blue;
};

// Palette entry i becomes colours[i].
void SetColours(OffscreenImage* image, const std::vector<Rgb>& colours) {
  // Palette entries are filled in the order blue, green, red, so the channels are swapped here.
  std::vector<PaletteEntry> entries(colours.size());
  for (size_t i = 0; i < colours.size(); ++i)
    entries[i] = {colours[i].blue, colours[i].green, colours[i].red, 0};
  // In a helper this ASSERT returns from SetColours alone; the calling test records the failure
  // and goes on.
  ASSERT_EQ(image->WritePalette(entries.data(), static_cast<int32_t>(entries.size())), kNoError);
}

const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kGreen{0, 255, 0};

TEST_F(ColourCleanupTest, ThinPixelsTakeTheirNearestStableNeighbour) {
  struct Case {
    const char* what;
    // Empty: the image is made with 1 bit and no palette is written.
    std::vector<Rgb> colours;  // palette entries 0, 1, ...
    std::vector<std::string> rows;
    std::vector<std::string> expected;
    int32_t recoloured;
  };
  // Nearest is by palette colour, not by index. The line (0, 0, 200) is 55 from blue, but 255 off
  // from red in the red channel alone, so it becomes 3. In the tie both neighbours are 100 away,
  // in blue only. In the adjacent pair, 3 (black) becomes 1 (grey 60) first; 4 (grey 10) then has
  // 1 on its left, 50 away per channel, against 245 for white.
  const Case cases[] = {
      {"a single pixel of A in a field of B becomes B",
       {{}, kRed, kBlue},
       {"22222", "22222", "22122", "22222", "22222"},
       {"22222", "22222", "22222", "22222", "22222"},
       1},
      {"a one-pixel line of A between B and C becomes the nearer, C",
       {{}, {0, 0, 200}, kRed, kBlue},
       {"2222", "2222", "1111", "3333", "3333"},
       {"2222", "2222", "3333", "3333", "3333"},
       4},
      {"with B and C equally near, B: up is tried first",
       {{}, {100, 100, 100}, {100, 100, 0}, {100, 100, 200}},
       {"2222", "2222", "1111", "3333", "3333"},
       {"2222", "2222", "2222", "3333", "3333"},
       4},
      // A is nearest to C, but C is still marked when A is handled; C then
      // takes A's new colour, nearer to it than its other neighbours.
      {"of two adjacent thin pixels the second can take the first's new colour",
       {{}, {60, 60, 60}, {255, 255, 255}, {0, 0, 0}, {10, 10, 10}},
       {"1112222", "1112222", "1134222", "1112222", "1112222"},
       {"1112222", "1112222", "1111222", "1112222", "1112222"},
       2},
      {"a 1-bit image counts the places beyond its side columns as 0",
       {},
       {"#.", "#.", "#."},
       {"00", "00", "00"},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OffscreenImage work;
    MakeTextImage(c.rows, c.colours.empty() ? 1 : 8, &work);
    if (!c.colours.empty()) SetColours(&work, c.colours);
    ProgressMeter progress;
    // Starts at -1, so that a count never written cannot pass for a result.
    int32_t count = -1;
    ASSERT_EQ(CleanThinPixels(work, &progress, &count), kNoError);
    EXPECT_EQ(ImageText(work), c.expected);
    EXPECT_EQ(count, c.recoloured);
  }
}

TEST_F(ColourCleanupTest, SmallRegionsAreAbsorbedByTheNearestNeighbourColour) {
  // Entry 4 is 55 and 50 away from red in two channels, while green is 255 away in two; that is
  // why the 1s between 3 and 4 become 4.
  const std::vector<Rgb> colours = {{}, kRed, kBlue, kGreen, {200, 0, 50}};
  struct Case {
    const char* what;
    int32_t minimumSurface;
    std::vector<std::string> rows;
    std::vector<std::string> expected;
  };
  // A region goes when the area its outline encloses is below minimumSurface: with 10, 9 goes and
  // 12 stays. The ring covers 8 pixels but encloses 9, counting its middle. With 1, even a single
  // pixel is not below the limit. The last image has area 4, but borders only on the outside,
  // which offers no colour.
  const Case cases[] = {
      {"a 3 by 3 island (area 9) becomes its surroundings",
       10,
       {"2222222", "2111222", "2111222", "2111222", "2222222"},
       {"2222222", "2222222", "2222222", "2222222", "2222222"}},
      {"a 4 by 3 island (area 12) stays",
       10,
       {"2222222", "2111122", "2111122", "2111122", "2222222"},
       {"2222222", "2111122", "2111122", "2111122", "2222222"}},
      {"a 3 by 3 ring around one pixel encloses 9 and goes, the pixel included",
       10,
       {"2222222", "2111222", "2131222", "2111222", "2222222"},
       {"2222222", "2222222", "2222222", "2222222", "2222222"}},
      {"an island touching the image's edge is absorbed; the outside is no candidate",
       10,
       {"1122222", "1122222", "2222222"},
       {"2222222", "2222222", "2222222"}},
      {"of two neighbours the nearer colour wins",
       10,
       {"33334444", "33114444", "33334444"},
       {"33334444", "33444444", "33334444"}},
      {"Ignore Dust 1 changes nothing", 1, {"222", "212", "222"}, {"222", "212", "222"}},
      {"Ignore Dust 0 changes nothing", 0, {"222", "212", "222"}, {"222", "212", "222"}},
      {"an image that is one small region has no replacement and stays", 10, {"11", "11"}, {"11", "11"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OffscreenImage work;
    MakeTextImage(c.rows, 8, &work);
    // Needed before the pass, which compares palette colours to choose the replacement.
    SetColours(&work, colours);
    ProgressMeter progress;
    ASSERT_EQ(AbsorbSmallRegions(work, c.minimumSurface, &progress), kNoError);
    EXPECT_EQ(ImageText(work), c.expected);
  }
}

TEST_F(ColourCleanupTest, WithoutPixelsBothPassesFail) {
  // Never created, so it has no pixels; both passes report an error rather than succeeding with
  // nothing to do.
  OffscreenImage none;
  ProgressMeter progress;
  int32_t count = 0;
  EXPECT_EQ(CleanThinPixels(none, &progress, &count), kVectorizeError);
  EXPECT_EQ(AbsorbSmallRegions(none, 10, &progress), kVectorizeError);
}

}  // namespace
}  // namespace contorneum
