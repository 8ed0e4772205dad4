// Offscreen images against the real blocks and memory suites: pixel layout,
// bounds, creation rules, colours of values, copies and ownership.
#include "raster/offscreen_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "colours/colour_list.h"
#include "raster_test_fixture.h"

namespace contorneum {
namespace {

// An image palettised on a colour list, a single colour allowed as the
// user's method says: how the Vectorize command makes its work image.
ErrorCode CreateOnList(OffscreenImage* image, const PixelRect& rect, int16_t colorSpace, int16_t depth,
                       MemHandle list) {
  // MaskPathMethod() decides whether a list with one entry is accepted, so gGlobals->Method must
  // be set before the call. The palette is a local object, so Create has to copy what the image
  // keeps from it.
  ImagePalette palette;
  if (ErrorCode error = MakeImagePalette(list, MaskPathMethod(), &palette)) return error;
  return image->Create(rect, colorSpace, depth, &palette);
}

using OffscreenImageTest = RasterTest;

// Rectangles are given as left, top, right, bottom with right and bottom exclusive, so starting at
// 0 makes them equal to width and height.
constexpr PixelRect Size(int32_t width, int32_t height) {
  return PixelRect{0, 0, width, height};
}

// The colour space and depth that make an image of each depth without a list.
int16_t SpaceFor(int16_t depth) {
  // Grey is accepted up to 8 bits and RGB from 16 bits on, so the split at 8 yields a valid pair
  // for each of the five depths.
  return depth <= 8 ? kRasterColorSpaceGrey : kRasterColorSpaceRgb;
}

TEST_F(OffscreenImageTest, PixelsSitWhereTheBitmapLayoutPutsThem) {
  struct Case {
    const char* what;
    int16_t depth;
    int32_t x, y;
    uint32_t value;
    uint32_t readBack;              // the value's bits that the depth keeps
    size_t byte;                    // offset from the row's start
    std::vector<uint8_t> expected;  // the bytes from there on
  };
  // For one bit, x = 9 falls in byte 9 / 8 = 1 at bit 7 - 9 % 8 = 6, hence 0x40. The column
  // readBack differs from value where the depth drops bits: 0xFE has bit 0 clear and reads as 0,
  // and 0x1F reads as 0xF at 4 bits.
  const Case cases[] = {
      {"1 bit (9, 0) is bit 6 of byte 1", 1, 9, 0, 1, 1, 1, {0x40}},
      {"1 bit (0, 1) is the top bit of row 1", 1, 0, 1, 1, 1, 0, {0x80}},
      {"1 bit keeps bit 0 of the value", 1, 7, 0, 0xFE, 0, 0, {0x00}},
      {"4 bits x = 3 is the low nibble of byte 1", 4, 3, 0, 0xA, 0xA, 1, {0x0A}},
      {"4 bits x = 2 is the high nibble of byte 1", 4, 2, 0, 0xA, 0xA, 1, {0xA0}},
      {"4 bits keep the low nibble", 4, 0, 2, 0x1F, 0xF, 0, {0xF0}},
      {"8 bits x = 5 is byte 5", 8, 5, 1, 200, 200, 5, {200}},
      {"16 bits are little-endian 5-5-5", 16, 1, 0, 0x7C1F, 0x7C1F, 2, {0x1F, 0x7C}},
      {"32 bits are blue, green, red, fourth", 32, 1, 2, 0x00112233, 0x00112233, 4, {0x33, 0x22, 0x11, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OffscreenImage image;
    ASSERT_EQ(image.Create(Size(10, 3), SpaceFor(c.depth), c.depth, 0), kNoError);
    // Starting from zeroed pixels lets the count below attribute each non-zero byte to the one
    // SetPixel call.
    image.Clear();
    image.SetPixel(c.x, c.y, c.value);
    EXPECT_EQ(image.GetPixel(c.x, c.y), c.readBack);
    const uint8_t* row = image.Row(c.y);
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(row[c.byte + i], c.expected[i]) << "byte " << i;
    // Nothing else changed.
    size_t nonZero = 0;
    // Counts over the whole image, so a stray write into another row would show up. For 0xFE at 1
    // bit both counts are 0.
    for (uint8_t byte : ImageBytes(image)) nonZero += byte != 0;
    size_t expectedNonZero = 0;
    for (uint8_t byte : c.expected) expectedNonZero += byte != 0;
    EXPECT_EQ(nonZero, expectedNonZero);
  }
}

TEST_F(OffscreenImageTest, RowsArePaddedToFourBytes) {
  struct Case {
    int16_t depth;
    int32_t width;
    int32_t stride;
  };
  // The stride is the row's bits rounded up to a multiple of 32, in bytes: 33 pixels of 1 bit take
  // 64 bits or 8 bytes, 9 pixels of 4 bits take 36 bits and so also 8 bytes, and 3 pixels of 32
  // bits fill 12 bytes without padding.
  const Case cases[] = {{1, 9, 4}, {1, 33, 8}, {4, 9, 8}, {8, 5, 8}, {16, 3, 8}, {32, 3, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " bits, " << c.width << " wide");
    OffscreenImage image;
    ASSERT_EQ(image.Create(Size(c.width, 2), SpaceFor(c.depth), c.depth, 0), kNoError);
    EXPECT_EQ(image.Stride(), c.stride);
    EXPECT_EQ(image.Depth(), c.depth);
    EXPECT_TRUE(SameRect(image.Rect(), Size(c.width, 2)));
    // The header's size covers the padding too, here for two rows.
    EXPECT_EQ(image.Header()->imageSize, static_cast<uint32_t>(c.stride * 2));
  }
}

TEST_F(OffscreenImageTest, PositionsOutsideReadAsOutsideAndAreNeverWritten) {
  for (int16_t depth : {1, 4, 8, 16, 32}) {
    SCOPED_TRACE(testing::Message() << depth << " bits");
    OffscreenImage image;
    ASSERT_EQ(image.Create(Size(5, 4), SpaceFor(depth), depth, 0), kNoError);
    image.Clear();
    const std::vector<uint8_t> before = ImageBytes(image);
    // The position (5, 0) lies just past the edge, where a 1-bit row still has spare bits in the
    // same byte, so the test must be made against the width and not the stride. The extreme
    // coordinates would overflow if an address were computed before the range check.
    const struct {
      int32_t x, y;
    } outside[] = {{5, 0}, {-1, 0}, {0, -1}, {0, 4}, {INT32_MIN, 0}, {0, INT32_MAX}};
    for (const auto& p : outside) {
      EXPECT_EQ(image.GetPixel(p.x, p.y), kPixelOutside) << p.x << ", " << p.y;
      // All bits are set, so a write that slipped through at any depth would change the zeroed
      // bytes.
      image.SetPixel(p.x, p.y, 0xFFFFFFFF);
      // The mask calls are tried at a depth of 1 alone, the format in which a pixel is a single
      // bit.
      if (depth == 1) {
        EXPECT_FALSE(image.TestMaskBit(p.x, p.y));
        image.SetMaskBit(p.x, p.y);
        image.ToggleMaskBit(p.x, p.y);
      }
    }
    EXPECT_EQ(ImageBytes(image), before);
    // The last valid position still reads as a pixel, so a range check that is one too tight fails
    // here.
    EXPECT_NE(image.GetPixel(4, 3), kPixelOutside);
  }
}

TEST_F(OffscreenImageTest, MaskBitsAreSetClearedAndToggledInPlace) {
  OffscreenImage mask;
  ASSERT_EQ(mask.Create(Size(12, 2), kRasterColorSpaceGrey, 1, 0), kNoError);
  mask.Clear();
  mask.SetMaskBit(9, 1);
  EXPECT_TRUE(mask.TestMaskBit(9, 1));
  // Position 9 is bit 6 of byte 1. Toggling its neighbour 8 then adds the top bit and gives 0xC0,
  // which shows that the first bit was kept.
  EXPECT_EQ(mask.Row(1)[1], 0x40);
  EXPECT_EQ(mask.GetPixel(9, 1), 1u);
  mask.ToggleMaskBit(8, 1);
  EXPECT_EQ(mask.Row(1)[1], 0xC0);
  mask.ClearMaskBit(9, 1);
  // Clearing 9 leaves 0x80 from position 8, and the second toggle of 8 brings the byte back to 0.
  EXPECT_FALSE(mask.TestMaskBit(9, 1));
  mask.ToggleMaskBit(8, 1);
  EXPECT_EQ(mask.Row(1)[1], 0x00);
}

TEST_F(OffscreenImageTest, DepthAndPaletteFollowTheColourList) {
  struct Case {
    const char* what;
    int32_t entries;
    int32_t method;
    int16_t requested;
    ErrorCode error;
    int16_t depth;
  };
  // A requested depth of 0 picks the smallest that can index the list: 1 bit up to 2 entries, 4 up
  // to 16, 8 up to 256. The cases sit on both sides of these limits. A larger explicit depth is
  // honoured as long as it is palettised, and a depth too small for the list is an error.
  const Case cases[] = {
      {"2 entries", 2, kMethodColors, 0, kNoError, 1},
      {"3 entries", 3, kMethodColors, 0, kNoError, 4},
      {"16 entries", 16, kMethodColors, 0, kNoError, 4},
      {"17 entries", 17, kMethodColors, 0, kNoError, 8},
      {"256 entries", 256, kMethodColors, 0, kNoError, 8},
      {"257 entries", 257, kMethodColors, 0, kRasterBitsError, 0},
      {"1 entry for Colors", 1, kMethodColors, 0, kRasterBitsError, 0},
      {"1 entry for Black & White", 1, kMethodBlackAndWhite, 0, kRasterBitsError, 0},
      {"1 entry for Mask Path", 1, kMethodMaskPath, 0, kNoError, 1},
      {"an explicit 8 bits for 2 entries", 2, kMethodColors, 8, kNoError, 8},
      {"16 bits with a list", 2, kMethodColors, 16, kRasterBitsError, 0},
      {"1 bit cannot index 3 entries", 3, kMethodColors, 1, kRasterBitsError, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Must be set before the image is created, because CreateOnList reads the method to decide
    // about a single-entry list.
    gGlobals->Method = c.method;
    const MemHandle list = MakeListOf(c.entries);
    OffscreenImage image;
    // The colour space is ignored with a list.
    EXPECT_EQ(CreateOnList(&image, Size(3, 3), 7, c.requested, list), c.error);
    EXPECT_EQ(image.Depth(), c.depth);
    // A refused creation has to leave an image without pixels, palette or data block, and its
    // depth was checked to be 0 above. The palette checks after this block are for successful
    // cases.
    if (c.error != kNoError) {
      EXPECT_FALSE(image.HasPixels());
      EXPECT_EQ(image.PaletteCount(), 0);
      EXPECT_EQ(host().memory().LiveBlockCount(kOffscreenDataBlockName), 0u);
      continue;
    }
    ASSERT_EQ(image.PaletteCount(), c.entries);
    EXPECT_EQ(image.Header()->colorsUsed, static_cast<uint32_t>(c.entries));
    // The entries follow a pattern that differs from index to index, so a shifted or swapped entry
    // is noticed: entry 100 has red 100 and green 700 % 256 = 188. Blue is 0 for every index that
    // fits a palette.
    for (int32_t i = 0; i < c.entries; ++i) {
      const PaletteEntry& entry = image.Palette()[i];
      EXPECT_EQ(entry.red, i % 256);
      EXPECT_EQ(entry.green, (i * 7) % 256);
      EXPECT_EQ(entry.blue, i / 256);
      EXPECT_EQ(entry.reserved, 0);
    }
  }
}

TEST_F(OffscreenImageTest, DepthFollowsTheColourSpaceWithoutAList) {
  struct Case {
    int16_t colorSpace;
    int16_t requested;
    ErrorCode error;
    int16_t depth;
    int32_t paletteCount;
  };
  // Without a list, depth 0 means 1 bit for grey and 32 for RGB and CMYK. Grey images get a full
  // palette of 2 to the power of the depth, the others none. An unknown colour space is reported
  // as a type error even when the depth, such as 32, would be valid elsewhere.
  const Case cases[] = {
      {kRasterColorSpaceGrey, 0, kNoError, 1, 2},
      {kRasterColorSpaceGrey, 4, kNoError, 4, 16},
      {kRasterColorSpaceGrey, 8, kNoError, 8, 256},
      {kRasterColorSpaceGrey, 16, kRasterBitsError, 0, 0},
      {kRasterColorSpaceRgb, 0, kNoError, 32, 0},
      {kRasterColorSpaceRgb, 16, kNoError, 16, 0},
      {kRasterColorSpaceRgb, 8, kRasterBitsError, 0, 0},
      {kRasterColorSpaceCmyk, 0, kNoError, 32, 0},
      {kRasterColorSpaceCmyk, 32, kNoError, 32, 0},
      {kRasterColorSpaceCmyk, 16, kRasterBitsError, 0, 0},
      {3, 0, kRasterTypeError, 0, 0},
      {-1, 32, kRasterTypeError, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "space " << c.colorSpace << ", depth " << c.requested);
    OffscreenImage image;
    EXPECT_EQ(image.Create(Size(4, 2), c.colorSpace, c.requested, 0), c.error);
    EXPECT_EQ(image.Depth(), c.depth);
    EXPECT_EQ(image.PaletteCount(), c.paletteCount);
  }
}

TEST_F(OffscreenImageTest, GreyPalettesRunFromWhiteToBlack) {
  for (int16_t depth : {1, 4, 8}) {
    SCOPED_TRACE(testing::Message() << depth << " bits");
    OffscreenImage image;
    ASSERT_EQ(image.Create(Size(1, 1), kRasterColorSpaceGrey, depth, 0), kNoError);
    const int32_t count = 1 << depth;
    ASSERT_EQ(image.PaletteCount(), count);
    for (int32_t i = 0; i < count; ++i) {
      // Index 0 is white and the last index black, with integer division in between: at 4 bits
      // index 1 gives 14 * 255 / 15 = 238, and at 8 bits index 1 gives 254.
      const int grey = (count - 1 - i) * 255 / (count - 1);
      const PaletteEntry& entry = image.Palette()[i];
      EXPECT_EQ(entry.red, grey) << i;
      EXPECT_EQ(entry.green, grey) << i;
      EXPECT_EQ(entry.blue, grey) << i;
    }
  }
  OffscreenImage oneBit;
  ASSERT_EQ(oneBit.Create(Size(1, 1), kRasterColorSpaceGrey, 1, 0), kNoError);
  PixelColor color;
  // The palette's 8-bit channels are widened to 16 bits so that 255 becomes the full 65535 and not
  // 65280.
  ASSERT_TRUE(oneBit.GetPixelColor(0, &color));
  EXPECT_EQ(color, Color16(65535, 65535, 65535));
  ASSERT_TRUE(oneBit.GetPixelColor(1, &color));
  EXPECT_EQ(color, Color16(0, 0, 0));
}

TEST_F(OffscreenImageTest, ValuesHaveColoursByDepthAndPalette) {
  OffscreenImage grey1;
  OffscreenImage rgb32;
  OffscreenImage rgb16;
  ASSERT_EQ(grey1.Create(Size(1, 1), kRasterColorSpaceGrey, 1, 0), kNoError);
  ASSERT_EQ(rgb32.Create(Size(1, 1), kRasterColorSpaceRgb, 32, 0), kNoError);
  ASSERT_EQ(rgb16.Create(Size(1, 1), kRasterColorSpaceRgb, 16, 0), kNoError);
  struct Case {
    const char* what;
    // A reference, so the three images above have to outlive the table.
    const OffscreenImage& image;
    uint32_t value;
    bool hasColor;
    PixelColor color;
  };
  // Widening repeats the byte, so 0x80 becomes 0x8080. A 5-bit channel is scaled by 65535 / 31,
  // which turns 16 into 33824. The value 0xFF000000 is still black while kPixelOutside and
  // kPixelUnset have no colour, so the markers are recognised by the full value and not by the
  // fourth byte.
  const Case cases[] = {
      {"index 2 of a 2-entry palette", grey1, 2, false, {}},
      {"outside, palettised", grey1, kPixelOutside, false, {}},
      {"32 bits: bytes widened", rgb32, 0x00FF8001, true, Color16(65535, 0x8080, 0x0101)},
      {"32 bits: the fourth byte is ignored", rgb32, 0xFF000000, true, Color16(0, 0, 0)},
      {"32 bits: outside", rgb32, kPixelOutside, false, {}},
      {"32 bits: unset", rgb32, kPixelUnset, false, {}},
      {"16 bits: 5-bit channels widened", rgb16, (31u << 10) | (16u << 5) | 1u, true,
       Color16(65535, 16 * 65535 / 31, 65535 / 31)},
      {"16 bits: bit 15 is ignored", rgb16, 0x8000, true, Color16(0, 0, 0)},
      {"16 bits: outside", rgb16, kPixelOutside, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixelColor color{};
    EXPECT_EQ(c.image.GetPixelColor(c.value, &color), c.hasColor);
    // Without a colour the output is left unchecked, so callers must go by the returned bool.
    if (c.hasColor) {
      EXPECT_EQ(color, c.color);
    }
  }
  OffscreenImage empty;
  PixelColor color;
  // An image that was not created has no palette, so even index 0 yields no colour.
  EXPECT_FALSE(empty.GetPixelColor(0, &color));
}

TEST_F(OffscreenImageTest, NearestIndexTakesTheFirstOfEquallyNearEntries) {
  // White is listed twice, so the answer 1 and not 2 shows that a later entry has to be strictly
  // nearer to win.
  const MemHandle list = MakeList({Rgb8(0, 0, 0), Rgb8(255, 255, 255), Rgb8(255, 255, 255), Rgb8(200, 0, 0)});
  OffscreenImage image;
  ASSERT_EQ(CreateOnList(&image, Size(1, 1), 0, 0, list), kNoError);
  struct Case {
    PixelColor color;
    uint32_t index;
  };
  // The third case compares as (255, 16, 0): its squared distance to (200, 0, 0) is 55 * 55 + 16 *
  // 16 = 3281, far less than to black or white. In the last, 101 is 99 away from entry 3 and 101
  // from black, so it tips over from the tie at 100.
  const Case cases[] = {
      {Color16(65535, 65535, 65535), 1},
      {Color16(0, 0, 0), 0},
      {Color16(0xFFFF, 0x1000, 0), 3},
      // Halfway between black and (200, 0, 0): the first wins.
      {Color16(100 * 256, 0, 0), 0},
      // Low bytes are dropped before comparing: 100.99 counts as 100.
      {Color16(100 * 256 + 255, 0, 0), 0},
      {Color16(101 * 256, 0, 0), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(image.NearestIndex(c.color), c.index) << c.color;

  OffscreenImage rgb;
  ASSERT_EQ(rgb.Create(Size(1, 1), kRasterColorSpaceRgb, 32, 0), kNoError);
  // An RGB image has no palette to search, and kPixelOutside says so.
  EXPECT_EQ(rgb.NearestIndex(Color16(0, 0, 0)), kPixelOutside);
}

TEST_F(OffscreenImageTest, PaletteIsReadAndWrittenInPlace) {
  OffscreenImage image;
  ASSERT_EQ(image.Create(Size(2, 1), kRasterColorSpaceGrey, 1, 0), kNoError);
  PaletteEntry entries[4] = {};
  // Offering room for four entries returns the two that exist, so the result is the number read
  // and not the room given.
  ASSERT_EQ(image.ReadPalette(entries, 4), 2);
  EXPECT_EQ(entries[0].red, 255);
  // The second member of an entry is green, as the check below shows: value 1 turns from black
  // into (0, 65535, 0) without the pixels being touched.
  const PaletteEntry red[2] = {{0, 0, 255, 0}, {0, 255, 0, 0}};
  ASSERT_EQ(image.WritePalette(red, 2), kNoError);
  PixelColor color;
  ASSERT_TRUE(image.GetPixelColor(1, &color));
  EXPECT_EQ(color, Color16(0, 65535, 0));
  // The image has two entries. A count above that or below zero is refused.
  EXPECT_EQ(image.WritePalette(red, 3), kBadParameterError);
  EXPECT_EQ(image.WritePalette(red, -1), kBadParameterError);
}

TEST_F(OffscreenImageTest, CopyConvertsEachPixelToTheDestinationFormat) {
  // 32-bit source: white, black, dark red, light grey.
  OffscreenImage source;
  ASSERT_EQ(source.Create(Size(4, 1), kRasterColorSpaceRgb, 32, 0), kNoError);
  const uint32_t pixels[] = {0x00FFFFFF, 0x00000000, 0x00800000, 0x00C0C0C0};
  for (int32_t x = 0; x < 4; ++x) source.SetPixel(x, 0, pixels[x]);

  struct Case {
    const char* what;
    int16_t colorSpace;
    int16_t depth;
    std::vector<uint32_t> expected;
  };
  // For the dark red (128, 0, 0) the nearest grey is about 128 / 3, so 43, which is index 255 - 43
  // = 212. The light grey 192 is met exactly at index 63. In 16 bits the channels are shifted down
  // by three, 192 becoming 24 and the three together 0x6318.
  const Case cases[] = {
      {"into 1-bit grey: nearest of white and black", kRasterColorSpaceGrey, 1, {0, 1, 1, 0}},
      {"into 8-bit grey: the nearest step of the ramp", kRasterColorSpaceGrey, 8, {0, 255, 212, 63}},
      {"into 16 bits: the top 5 bits", kRasterColorSpaceRgb, 16, {0x7FFF, 0, 16u << 10, 0x6318}},
      {"into 32 bits: the same", kRasterColorSpaceRgb, 32, {0x00FFFFFF, 0, 0x00800000, 0x00C0C0C0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OffscreenImage destination;
    ASSERT_EQ(destination.Create(Size(4, 1), c.colorSpace, c.depth, 0), kNoError);
    destination.Clear();
    ASSERT_EQ(CopyImage(source, source.Rect(), destination, destination.Rect()), kNoError);
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(destination.GetPixel(x, 0), c.expected[x]) << "x = " << x;
  }
}

// Palette images of one depth copy whole bytes through a table when both
// rectangles start on a byte; every other start goes pixel by pixel. Both
// must give each pixel its colour's nearest destination value, the row's
// last bits included, and leave everything outside the rectangle alone.
TEST_F(OffscreenImageTest, SameDepthPaletteCopiesMapEveryPixelWhereverTheRectanglesStart) {
  struct Case {
    int16_t depth;
    int32_t sourceLeft, destinationLeft;
    bool reversedPalette;  // the destination's palette runs the other way
  };
  // At 1 bit a byte starts at multiples of 8, so 8 to 16 can go through the table while 3 to 5
  // cannot. At 4 bits even positions start a byte, so 2 to 4 can and 1 to 2 cannot. At 8 bits
  // every position does.
  const Case cases[] = {{1, 8, 16, false}, {1, 8, 0, true}, {1, 3, 5, true}, {4, 2, 4, true},
                        {4, 1, 2, false},  {8, 5, 9, true}, {8, 0, 0, false}};
  constexpr int32_t kWidth = 21;  // a row ends inside a byte at every depth
  constexpr int32_t kHeight = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << "-bit from x " << c.sourceLeft << " to x "
                                    << c.destinationLeft << (c.reversedPalette ? ", reversed palette" : ""));
    OffscreenImage source;
    ASSERT_EQ(source.Create(Size(40, kHeight), kRasterColorSpaceGrey, c.depth, 0), kNoError);
    const uint32_t values = 1u << c.depth;
    // The square makes the steps between neighbours vary along a row, and the y term shifts the
    // rows, so a copy displaced by a pixel or a row is likely to differ. The modulo keeps the
    // values within the depth.
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < 40; ++x) source.SetPixel(x, y, (x * 7u + y * 3u + x * x) % values);
    OffscreenImage destination;
    ASSERT_EQ(destination.Create(Size(48, kHeight), kRasterColorSpaceGrey, c.depth, 0), kNoError);
    if (c.reversedPalette) {
      std::vector<PaletteEntry> entries(values);
      ASSERT_EQ(destination.ReadPalette(entries.data(), static_cast<int32_t>(values)),
                static_cast<int32_t>(values));
      // With the ramp turned round, value v must become values - 1 - v to keep its colour, so a
      // copy of the raw bytes fails.
      std::reverse(entries.begin(), entries.end());
      ASSERT_EQ(destination.WritePalette(entries.data(), static_cast<int32_t>(values)), kNoError);
    }
    // The highest value has all its bits set, so bits cleared beyond the rectangle's edges in a
    // shared byte are seen.
    const uint32_t untouched = values - 1;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < 48; ++x) destination.SetPixel(x, y, untouched);

    const PixelRect from{c.sourceLeft, 0, c.sourceLeft + kWidth, kHeight};
    const PixelRect to{c.destinationLeft, 0, c.destinationLeft + kWidth, kHeight};
    ASSERT_EQ(CopyImage(source, from, destination, to), kNoError);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < 48; ++x) {
        uint32_t expected = untouched;
        // The whole row is checked, not just the rectangle, so damage on either side is found as
        // well.
        if (x >= to.left && x < to.right) {
          PixelColor colour;
          // Translates the destination position back to the source: going from x 3 to x 5,
          // destination 5 takes source 3. The expected value is built from single-pixel calls,
          // independent of which way the copy took.
          ASSERT_TRUE(source.GetPixelColor(source.GetPixel(x - to.left + from.left, y), &colour));
          expected = destination.NearestIndex(colour);
        }
        ASSERT_EQ(destination.GetPixel(x, y), expected) << "(" << x << ", " << y << ")";
      }
    }
  }
}

TEST_F(OffscreenImageTest, ReducingCopyAndsTheColoursThatFallTogether) {
  struct Case {
    const char* what;
    int32_t sourceWidth, sourceHeight;
    std::vector<uint32_t> source;  // row by row
    int32_t width, height;
    std::vector<uint32_t> expected;
  };
  const uint32_t w = 0x00FFFFFF;
  // Low channel values are dark, so ANDing keeps the dark parts of a block: 0xF0 and 0x3C leave
  // 0x30. Uneven sizes divide as if source x went to x * width / sourceWidth rounded down, so 5 to
  // 2 sends 0, 1 and 2 to the first pixel and 3 and 4 to the second. In each block all the source
  // pixels count, none is skipped.
  const Case cases[] = {
      {"2 x 2 blocks: one dark pixel darkens its block",
       4,
       2,
       {w, w, w, 0x00F0F0F0, w, 0x000000FF, w, w},
       2,
       1,
       {0x000000FF, 0x00F0F0F0}},
      {"channels are ANDed bit by bit", 2, 2, {0x00F0F00F, 0x003CFF0F, w, w}, 1, 1, {0x0030F00F}},
      {"3 wide halved up: the last column is a block alone",
       3,
       1,
       {0x0000FFFF, 0x00FF00FF, 0x00FFFF00},
       2,
       1,
       {0x000000FF, 0x00FFFF00}},
      {"3 high halved up: the last row is a block alone",
       1,
       3,
       {0x0000FFFF, 0x00FF00FF, 0x00FFFF00},
       1,
       2,
       {0x000000FF, 0x00FFFF00}},
      {"5 to 2: the first block takes three",
       5,
       1,
       {0x00FFFF0F, 0x00FF0FFF, 0x000FFFFF, 0x00F0F0F0, w},
       2,
       1,
       {0x000F0F0F, 0x00F0F0F0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OffscreenImage source;
    OffscreenImage destination;
    ASSERT_EQ(source.Create(Size(c.sourceWidth, c.sourceHeight), kRasterColorSpaceRgb, 32, 0), kNoError);
    ASSERT_EQ(destination.Create(Size(c.width, c.height), kRasterColorSpaceRgb, 32, 0), kNoError);
    // The lists are written row by row, so i % width is the column and i / width the row, here and
    // in the check below.
    for (int32_t i = 0; i < c.sourceWidth * c.sourceHeight; ++i)
      source.SetPixel(i % c.sourceWidth, i / c.sourceWidth, c.source[i]);
    ASSERT_EQ(CopyImage(source, source.Rect(), destination, destination.Rect()), kNoError);
    for (int32_t i = 0; i < c.width * c.height; ++i)
      EXPECT_EQ(destination.GetPixel(i % c.width, i / c.width), c.expected[i]) << "pixel " << i;
  }
}

TEST_F(OffscreenImageTest, HalvingAGreyImageKeepsDarkPixels) {
  // An 8-bit grey source (index 255 is black) halved into a 1-bit image:
  // one black pixel in a block of white makes the block black.
  OffscreenImage source;
  OffscreenImage destination;
  ASSERT_EQ(source.Create(Size(4, 4), kRasterColorSpaceGrey, 8, 0), kNoError);
  ASSERT_EQ(destination.Create(Size(2, 2), kRasterColorSpaceGrey, 1, 0), kNoError);
  // Zeroed pixels are white here, since index 0 is the light end of the grey palette.
  source.Clear();
  // The colours have to be ANDed and not the indices: index 255 AND 0 would be 0, white, and the
  // dark pixel would be lost. Position (3, 3) belongs to the block of destination pixel (1, 1).
  source.SetPixel(3, 3, 255);
  ASSERT_EQ(CopyImage(source, source.Rect(), destination, destination.Rect()), kNoError);
  EXPECT_EQ(destination.GetPixel(0, 0), 0u);
  EXPECT_EQ(destination.GetPixel(1, 0), 0u);
  EXPECT_EQ(destination.GetPixel(0, 1), 0u);
  EXPECT_EQ(destination.GetPixel(1, 1), 1u);
}

TEST_F(OffscreenImageTest, PixelsWithoutColourLeaveTheDestinationAlone) {
  OffscreenImage source;
  OffscreenImage destination;
  ASSERT_EQ(source.Create(Size(2, 1), kRasterColorSpaceRgb, 32, 0), kNoError);
  ASSERT_EQ(destination.Create(Size(3, 1), kRasterColorSpaceRgb, 32, 0), kNoError);
  source.SetPixel(0, 0, 0x00123456);
  source.SetPixel(1, 0, 0x00ABCDEF);
  // A grey that does not occur in the source, so pixels left alone can be told from copied ones.
  for (int32_t x = 0; x < 3; ++x) destination.SetPixel(x, 0, 0x00777777);
  // The source rectangle reaches one pixel past the source's right edge.
  ASSERT_EQ(CopyImage(source, PixelRect{1, 0, 3, 1}, destination, PixelRect{1, 0, 3, 1}), kNoError);
  // Pixel 0 lies left of the destination rectangle. Pixel 1 takes source pixel 1, and pixel 2
  // would take source position 2, which is outside, has no colour and so leaves the old value.
  EXPECT_EQ(destination.GetPixel(0, 0), 0x00777777u);
  EXPECT_EQ(destination.GetPixel(1, 0), 0x00ABCDEFu);
  EXPECT_EQ(destination.GetPixel(2, 0), 0x00777777u);

  OffscreenImage empty;
  // An image without pixels is an error on the source side of either copy, unlike a rectangle that
  // merely reaches outside.
  EXPECT_EQ(CopyImage(empty, Size(1, 1), destination, Size(1, 1)), kOffscreenImageError);
  EXPECT_EQ(OrCopyImage(destination, Size(1, 1), empty, Size(1, 1)), kOffscreenImageError);
}

TEST_F(OffscreenImageTest, OrCopyWhitensChannelByChannel) {
  OffscreenImage source;
  OffscreenImage destination;
  ASSERT_EQ(source.Create(Size(2, 1), kRasterColorSpaceRgb, 32, 0), kNoError);
  ASSERT_EQ(destination.Create(Size(2, 1), kRasterColorSpaceRgb, 32, 0), kNoError);
  source.SetPixel(0, 0, 0x00010203);
  source.SetPixel(1, 0, 0x00FFFFFF);
  destination.SetPixel(0, 0, 0x00102030);
  destination.SetPixel(1, 0, 0x00000000);
  // The destination comes first here, while CopyImage takes the source first. Both parameters are
  // images, so the compiler need not notice a swap.
  ASSERT_EQ(OrCopyImage(destination, destination.Rect(), source, source.Rect()), kNoError);
  // The bits of both colours are joined, 0x10 with 0x01 giving 0x11 and so on. White in the source
  // makes the result white whatever was there.
  EXPECT_EQ(destination.GetPixel(0, 0), 0x00112233u);
  EXPECT_EQ(destination.GetPixel(1, 0), 0x00FFFFFFu);

  // Into a 1-bit mask: black ORed with white is white.
  OffscreenImage mask;
  ASSERT_EQ(mask.Create(Size(2, 1), kRasterColorSpaceGrey, 1, 0), kNoError);
  mask.SetPixel(0, 0, 1);
  mask.SetPixel(1, 0, 1);
  ASSERT_EQ(OrCopyImage(mask, mask.Rect(), source, source.Rect()), kNoError);
  // The OR is done on colours and the result matched to the palette: black with (1, 2, 3) is still
  // nearest to black and stays 1, while white turns the other pixel to 0.
  EXPECT_EQ(mask.GetPixel(0, 0), 1u);
  EXPECT_EQ(mask.GetPixel(1, 0), 0u);
}

TEST_F(OffscreenImageTest, ReleaseReturnsToAnImageThatOwnsNothing) {
  OffscreenImage image;
  EXPECT_FALSE(image.HasPixels());
  EXPECT_EQ(image.GetPixel(0, 0), kPixelOutside);
  image.SetPixel(0, 0, 1);  // harmless
  image.Release();          // safe when empty

  // Set by hand so that it can be followed through Create, Release and Reset, which treat the
  // description differently from the pixels.
  image.description.bitsPerPixel = 8;
  ASSERT_EQ(image.Create(Size(3, 3), kRasterColorSpaceGrey, 8, 0), kNoError);
  ASSERT_EQ(image.Create(Size(5, 5), kRasterColorSpaceRgb, 32, 0), kNoError);  // the first is freed
  // Two creations on one object leave a single data block, so the second call released the first
  // image.
  EXPECT_EQ(host().memory().LiveBlockCount(kOffscreenDataBlockName), 1u);
  image.Release();
  EXPECT_EQ(host().memory().LiveBlockCount(kOffscreenDataBlockName), 0u);
  EXPECT_EQ(image.Depth(), 0);
  EXPECT_EQ(image.Stride(), 0);
  EXPECT_EQ(image.GetPixel(0, 0), kPixelOutside);
  EXPECT_EQ(image.description.bitsPerPixel, 8) << "the raster fields stay for another read";
  // Unlike Release, this clears the description as well, after which nothing of the earlier read
  // remains in it.
  image.Reset();
  EXPECT_EQ(image.description.bitsPerPixel, 0);

  EXPECT_EQ(image.Create(Size(0, 3), kRasterColorSpaceRgb, 32, 0), kOffscreenImageError);
  // A right edge left of the left edge gives a negative width, which is refused like the zero
  // width above.
  EXPECT_EQ(image.Create(PixelRect{5, 0, 2, 3}, kRasterColorSpaceRgb, 32, 0), kOffscreenImageError);
}

TEST_F(OffscreenImageTest, FailedAllocationsLeaveNothingBehind) {
  // Made before a fault is armed, so the list's own allocations do not use up the count.
  const MemHandle list = MakeListOf(5);
  // Failing the second allocation is the harder case, as the first has succeeded by then and must
  // be given back.
  for (int64_t nth : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "allocation " << nth << " fails");
    OffscreenImage image;
    controls().FailAllocation(nth);
    EXPECT_EQ(CreateOnList(&image, Size(8, 8), 0, 0, list), kOutOfMemoryError);
    // The fault is cleared before the checks, so it cannot reach later allocations or the next
    // round.
    controls().ClearAllocationFault();
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(image.PaletteCount(), 0);
    EXPECT_EQ(host().memory().LiveBlockCount(kOffscreenDataBlockName), 0u);
    EXPECT_EQ(host().memory().LiveBlockCount(kOffscreenPixelsBlockName), 0u);
  }
  // An image too large to address is refused before anything is allocated.
  OffscreenImage huge;
  // A row takes 2^20 * 4 = 2^22 bytes, and 2^12 rows make 2^34, more than the 32-bit image size in
  // the header can express.
  EXPECT_EQ(huge.Create(Size(1 << 20, 1 << 12), kRasterColorSpaceRgb, 32, 0), kOutOfMemoryError);
}

}  // namespace
}  // namespace contorneum
