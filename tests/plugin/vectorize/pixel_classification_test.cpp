// Pixel classification: the work images of "Black & White", "Colors" and
// "Mask Path" from sources of every depth.
#include "vectorize/pixel_classification.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster_test_fixture.h"

namespace contorneum {
namespace {

using PixelClassificationTest = RasterTest;

// Channels must lie in 0 to 255: nothing is masked, so a larger value would spill into its
// neighbour. Pack8(255, 127, 0) gives 0xFF7F00.
uint32_t Pack8(int red, int green, int blue) {
  return (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) |
         static_cast<uint32_t>(blue);
}
// The 16-bit layout with five bits a channel and bit 15 clear, so channels run from 0 to 31.
// Pack5(16, 16, 15) is 16384 + 512 + 15 = 16911.
uint32_t Pack5(int red, int green, int blue) {
  return (static_cast<uint32_t>(red) << 10) | (static_cast<uint32_t>(green) << 5) |
         static_cast<uint32_t>(blue);
}

// A one-row source of the given depth holding values.
void MakeRow(OffscreenImage* image, int16_t colorSpace, int16_t depth, const std::vector<uint32_t>& values) {
  // ASSERT needs a function returning void, which is why the image comes back through a pointer.
  // The width follows from the number of values.
  ASSERT_EQ(image->Create(PixelRect{0, 0, static_cast<int32_t>(values.size()), 1}, colorSpace, depth, 0),
            kNoError);
  image->Clear();
  // Values are stored raw: packed colours at 16 and 32 bits, palette indices at 8 bits and below.
  for (size_t x = 0; x < values.size(); ++x) image->SetPixel(static_cast<int32_t>(x), 0, values[x]);
}

std::vector<uint32_t> RowOf(const OffscreenImage& image) {
  std::vector<uint32_t> values;
  for (int32_t x = 0; x < image.Width(); ++x) values.push_back(image.GetPixel(x, 0));
  return values;
}

// The "Black & White" work image: 1-bit grey, entry 0 white, entry 1 black.
void MakeBlackAndWhite(OffscreenImage* work, int32_t width) {
  // The width has to equal the source's, as classification refuses images of different sizes.
  ASSERT_EQ(work->Create(PixelRect{0, 0, width, 1}, kRasterColorSpaceGrey, 1, 0), kNoError);
  work->Clear();
}

// The three channels are summed: 383 and up gives entry 0, white, and 382 and down entry 1, black.
// The colour (255, 127, 0) sums to 382 and is black although its red is full. Equal channels sum
// to a multiple of 3, so greys step over the border from 127 (381) to 128 (384).
TEST_F(PixelClassificationTest, BlackAndWhiteSplitsBetweenSums382And383) {
  struct Case {
    const char* what;
    int16_t colorSpace;
    int16_t depth;
    std::vector<uint32_t> source;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {"32 bits: 383 is white, 382 black",
       kRasterColorSpaceRgb,
       32,
       {Pack8(128, 128, 127), Pack8(127, 128, 127), Pack8(0, 0, 0), Pack8(255, 255, 255), Pack8(255, 127, 0)},
       {0, 1, 1, 0, 1}},
      // A 5-bit channel widens as v * 65535 / 31 and its high byte counts:
      // 16 -> 132, 15 -> 123; sums 387 and 378.
      {"16 bits: channels widen before the sum",
       kRasterColorSpaceRgb,
       16,
       {Pack5(16, 16, 15), Pack5(15, 15, 16), Pack5(31, 31, 31), Pack5(0, 0, 0)},
       {0, 1, 0, 1}},
      {"8-bit grey: index 127 (grey 128) is white, 128 (grey 127) black",
       kRasterColorSpaceGrey,
       8,
       {127, 128, 0, 255},
       {0, 1, 0, 1}},
      {"1-bit grey stays as it is", kRasterColorSpaceGrey, 1, {0, 1, 1, 0}, {0, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OffscreenImage source;
    OffscreenImage work;
    MakeRow(&source, c.colorSpace, c.depth, c.source);
    MakeBlackAndWhite(&work, static_cast<int32_t>(c.source.size()));
    ASSERT_EQ(ClassifyToPalette(source, work), kNoError);
    EXPECT_EQ(RowOf(work), c.expected);
  }
}

TEST_F(PixelClassificationTest, ColorsTakeTheNearestListColourAndTheFirstOfATie) {
  gGlobals->Method = kMethodColors;
  // White is listed twice, at 3 and 4, so the near-white pixel also tests a tie and must get 3.
  // Dark blue (0, 0, 100) still goes to blue: its squared distance is 155 * 155 = 24025, against
  // 75025 to red or green.
  const MemHandle list =
      MakeList({Rgb8(255, 0, 0), Rgb8(0, 255, 0), Rgb8(0, 0, 255), Rgb8(255, 255, 255), Rgb8(255, 255, 255)});
  OffscreenImage source;
  MakeRow(&source, kRasterColorSpaceRgb, 32,
          {Pack8(200, 30, 30), Pack8(10, 180, 90), Pack8(0, 0, 100), Pack8(250, 250, 250),
           // Equally near red (255, 0, 0) and green (0, 255, 0): red, the first.
           Pack8(128, 128, 0)});
  OffscreenImage work;
  ImagePalette palette;
  ASSERT_EQ(MakeImagePalette(list, MaskPathMethod(), &palette), kNoError);
  // Depth 0 leaves the choice to the palette, which therefore has to be made first. Five colours
  // need more than the four values of two bits, and the image comes out 4 bits deep.
  ASSERT_EQ(work.Create(source.Rect(), 0, 0, &palette), kNoError);
  ASSERT_EQ(work.Depth(), 4);
  work.Clear();
  ASSERT_EQ(ClassifyToPalette(source, work), kNoError);
  EXPECT_EQ(RowOf(work), (std::vector<uint32_t>{0, 1, 2, 3, 0}));
}

// In the mask, 0 marks a pixel near some list colour and 1 one that is not. Nearness is a squared
// distance with a limit that depends on the depth: at 32 bits a channel off by 22 gives 484 and
// matches, while 23 gives 529 and does not. At 16 bits the distance is taken in 5-bit steps, where
// 4 matches and 9 does not. An empty list is valid input and gives 1 throughout, unlike list
// handle 0, which is refused.
TEST_F(PixelClassificationTest, MaskPathMatchesColoursNearTheList) {
  gGlobals->Method = kMethodMaskPath;
  struct Case {
    const char* what;
    std::vector<HostColor> list;
    int16_t colorSpace;
    int16_t depth;
    std::vector<uint32_t> source;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {"32 bits: squared distance 275 matches, 625 does not",
       {Rgb8(255, 255, 255)},
       kRasterColorSpaceRgb,
       32,
       {Pack8(240, 250, 245), Pack8(230, 255, 255), Pack8(255, 255, 255), Pack8(0, 0, 0)},
       {0, 1, 0, 1}},
      {"32 bits: 484 is the last distance that matches",
       {Rgb8(100, 100, 100)},
       kRasterColorSpaceRgb,
       32,
       {Pack8(122, 100, 100), Pack8(123, 100, 100)},
       {0, 1}},
      {"32 bits: any list colour can match",
       {Rgb8(0, 0, 0), Rgb8(255, 0, 0)},
       kRasterColorSpaceRgb,
       32,
       {Pack8(250, 5, 5), Pack8(5, 5, 5), Pack8(0, 0, 255)},
       {0, 0, 1}},
      {"16 bits: against white (31, 31, 29) is 4 away, (31, 31, 28) 9, (30, 30, 30) 3",
       {Rgb8(255, 255, 255)},
       kRasterColorSpaceRgb,
       16,
       {Pack5(31, 31, 29), Pack5(31, 31, 28), Pack5(30, 30, 30)},
       {0, 1, 0}},
      {"palettised: each grey entry is classified as a colour",
       {Rgb8(255, 255, 255)},
       kRasterColorSpaceGrey,
       8,
       // Indices 10 and 13 are greys 245 (300 away) and 242 (507 away).
       {0, 10, 13, 255},
       {0, 0, 1, 1}},
      {"an empty list matches nothing", {}, kRasterColorSpaceRgb, 32, {Pack8(255, 255, 255), 0}, {1, 1}},
      {"an empty list, palettised", {}, kRasterColorSpaceGrey, 1, {0, 1}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MemHandle list = MakeList(c.list);
    OffscreenImage source;
    OffscreenImage work;
    MakeRow(&source, c.colorSpace, c.depth, c.source);
    MakeBlackAndWhite(&work, static_cast<int32_t>(c.source.size()));
    // Taken after the row is filled and before the call, so a difference can come only from the
    // classification.
    const std::vector<uint8_t> sourceBefore = ImageBytes(source);
    ASSERT_EQ(ClassifyToMask(source, work, list), kNoError);
    EXPECT_EQ(RowOf(work), c.expected);
    EXPECT_EQ(ImageBytes(source), sourceBefore) << "the source is left unchanged";
  }
}

TEST_F(PixelClassificationTest, PalettisedMasksFollowTheEntriesNotThePixels) {
  // A palette written afterwards decides the class of every pixel using it.
  gGlobals->Method = kMethodMaskPath;
  const MemHandle list = MakeList({Rgb8(0, 0, 255)});
  OffscreenImage source;
  MakeRow(&source, kRasterColorSpaceGrey, 4, {0, 1, 2, 1, 0, 15});
  PaletteEntry palette[16];
  // The whole palette is read first so that writing it back changes entry 1 alone.
  ASSERT_EQ(source.ReadPalette(palette, 16), 16);
  // Entry 1 is now 5 away from the list's blue, squared 25, well inside the limit. Greys can't
  // match: the one nearest to blue, 85, is still 43350 away. So exactly the two pixels with index
  // 1 become 0. The write has to come before the classification to count.
  palette[1] = PaletteEntry{250, 0, 0, 0};  // blue
  ASSERT_EQ(source.WritePalette(palette, 16), kNoError);
  OffscreenImage work;
  MakeBlackAndWhite(&work, 6);
  ASSERT_EQ(ClassifyToMask(source, work, list), kNoError);
  EXPECT_EQ(RowOf(work), (std::vector<uint32_t>{1, 0, 1, 0, 1, 1}));
}

// Each refused call differs from the accepted one at the end in a single argument, so the error
// can be put down to that argument. For this reason the 4-bit work image has the right size and
// the wide one the right depth.
TEST_F(PixelClassificationTest, MaskPathRefusesWhatItCannotClassify) {
  gGlobals->Method = kMethodMaskPath;
  OffscreenImage source;
  MakeRow(&source, kRasterColorSpaceRgb, 32, {0, 0});
  OffscreenImage work;
  MakeBlackAndWhite(&work, 2);
  OffscreenImage wide;
  MakeBlackAndWhite(&wide, 3);
  OffscreenImage deep;
  ASSERT_EQ(deep.Create(PixelRect{0, 0, 2, 1}, kRasterColorSpaceGrey, 4, 0), kNoError);
  // Never given a Create call, so it has no pixels to classify.
  OffscreenImage empty;
  const MemHandle one = MakeListOf(1);
  const MemHandle tooMany = MakeListOf(257);
  EXPECT_EQ(ClassifyToMask(source, work, 0), kVectorizeError) << "no list";
  EXPECT_EQ(ClassifyToMask(source, work, tooMany), kVectorizeError) << "257 colours";
  EXPECT_EQ(ClassifyToMask(source, deep, one), kVectorizeError) << "a 4-bit work image";
  EXPECT_EQ(ClassifyToMask(source, wide, one), kVectorizeError) << "sizes differ";
  EXPECT_EQ(ClassifyToMask(empty, work, one), kVectorizeError) << "no source pixels";
  // The control: without it, a fault in the shared source, work image or list could make the
  // refusals above pass for the wrong reason.
  EXPECT_EQ(ClassifyToMask(source, work, one), kNoError);
}

}  // namespace
}  // namespace contorneum
