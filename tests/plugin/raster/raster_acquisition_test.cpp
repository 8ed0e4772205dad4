// Raster art of the host document read into images and written back, the
// border average and the picking of a colour into the list.
#include "raster/raster_acquisition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "colours/colour_pick.h"
#include "raster_test_fixture.h"

namespace contorneum {
namespace {

using RasterAcquisitionTest = RasterTest;

// The second value counts bits per channel, not per pixel: kRgb with 8 is described as 24 bits per
// pixel below.
const host::RasterFormat kGrey1{host::RasterColorSpace::kGrey, 1, false};
const host::RasterFormat kGrey8{host::RasterColorSpace::kGrey, 8, false};
const host::RasterFormat kRgb{host::RasterColorSpace::kRgb, 8, false};
const host::RasterFormat kCmyk{host::RasterColorSpace::kCmyk, 8, false};

// Fills every row of a raster with the bytes of pattern, repeated.
std::function<void(host::RasterArt&)> Pattern(std::vector<uint8_t> pattern) {
  // The lambda holds its own copy of the bytes, so the filler can run after Pattern has returned.
  // The index runs on through all of Pixels() without restarting at a row, so a pattern lines up
  // with the pixels only where its length fits the row. An empty pattern would make the modulo
  // divide by zero.
  return [pattern](host::RasterArt& raster) {
    size_t i = 0;
    for (uint8_t& byte : raster.Pixels()) byte = pattern[i++ % pattern.size()];
  };
}

TEST_F(RasterAcquisitionTest, DescribeReadsTheRasterAndInvertsItsMatrix) {
  // Scales by 2 and moves by (10, 20). The raster's y axis points up, with row r lying below -r,
  // so the bottom edge of the third row is 2 * -3 + 20 = 14.
  const host::ArtMatrix matrix{2, 0, 0, 2, 10, 20};
  const ArtHandle raster = AddRaster(kRgb, 4, 3, nullptr, 0, matrix);
  OffscreenImage image;
  ASSERT_EQ(DescribeRaster(raster, &image), kNoError);
  EXPECT_EQ(image.art, raster);
  // Only the low four bits are compared, so other bits set in colorSpace do not fail the test.
  EXPECT_EQ(image.description.colorSpace & 0xF, kRasterColorSpaceRgb);
  EXPECT_EQ(image.description.bitsPerPixel, 24);
  EXPECT_TRUE(SameRect(image.description.bounds, PixelRect{0, 0, 4, 3}));
  EXPECT_FLOAT_EQ(image.matrix.tx, 10);
  // The inverse undoes the move before the scale: x = (X - 10) / 2, which gives the factor 0.5 and
  // the offset -5; the vertical offset is -20 / 2 = -10.
  EXPECT_FLOAT_EQ(image.inverseMatrix.a, 0.5f);
  EXPECT_FLOAT_EQ(image.inverseMatrix.tx, -5);
  EXPECT_FLOAT_EQ(image.inverseMatrix.ty, -10);
  // Pixel (4, 3)'s corner is the raster point (4, -3): the document (18, 14).
  EXPECT_FLOAT_EQ(image.rasterBoundingBox.right, 18);
  EXPECT_FLOAT_EQ(image.rasterBoundingBox.bottom, 14);
  EXPECT_FALSE(image.HasPixels()) << "describing reads no pixels";

  OffscreenImage stale;
  EXPECT_NE(DescribeRaster(nullptr, &stale), kNoError);
}

TEST_F(RasterAcquisitionTest, PixelsArePlacedByColourSpace) {
  struct Case {
    const char* what;
    host::RasterFormat format;
    uint32_t flags;
    std::vector<uint8_t> rasterBytes;  // the first pixel's (repeated over the raster)
    int16_t depth;
    uint32_t value;  // of pixel (1, 1)
  };
  // In the 1-bit rows 0x40 is binary 01000000, so with the highest bit leftmost only pixel 1 of
  // the row is set. An inverted 8-bit sample is 255 minus the sample: 0x30 (48) becomes 207, which
  // is 0xCF.
  const Case cases[] = {
      {"RGB: red in bits 16-23", kRgb, 0, {0x12, 0x34, 0x56}, 32, 0x00123456},
      {"grey 8: samples as they are", kGrey8, 0, {0x30}, 8, 0x30},
      {"grey 8 with the inverted flag: every sample inverted", kGrey8, kRasterInvertedFlag, {0x30}, 8, 0xCF},
      {"grey 1: bits as they are", kGrey1, 0, {0x40}, 1, 1},
      {"grey 1 ignores the inverted flag", kGrey1, kRasterInvertedFlag, {0x40}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ArtHandle raster = AddRaster(c.format, 3, 2, Pattern(c.rasterBytes), c.flags);
    OffscreenImage image;
    ASSERT_EQ(DescribeRaster(raster, &image), kNoError);
    // DescribeRaster has to come first, because ReadRasterPixels is handed only the image and
    // learns from it which raster to read.
    ASSERT_EQ(ReadRasterPixels(&image, PixelRect{0, 0, 3, 2}), kNoError);
    EXPECT_EQ(image.Depth(), c.depth);
    // Pixel (1, 1) is checked rather than (0, 0), so that a wrong row or column step can show.
    EXPECT_EQ(image.GetPixel(1, 1), c.value);
  }
}

TEST_F(RasterAcquisitionTest, CmykIsConvertedByTheHostAndReadAsRgb) {
  const std::vector<uint8_t> cmyk = {0xFF, 0x00, 0x40, 0x20};
  const ArtHandle raster = AddRaster(kCmyk, 2, 2, Pattern(cmyk));
  OffscreenImage image;
  ASSERT_EQ(DescribeRaster(raster, &image), kNoError);
  ASSERT_EQ(ReadRasterPixels(&image, PixelRect{0, 0, 2, 2}), kNoError);
  ASSERT_EQ(image.Depth(), 32);

  // The conversion works in place: the buffer goes in as cyan, magenta, yellow, black and comes
  // out as alpha, red, green, blue. Asking the host for the expected value keeps the test free of
  // any fixed conversion formula.
  uint8_t argb[4] = {cmyk[0], cmyk[1], cmyk[2], cmyk[3]};
  ASSERT_EQ(suites::ColorConversion()->ConvertCmykToArgb(argb, 1), kNoError);
  const uint32_t expected =
      (uint32_t{argb[0]} << 24) | (uint32_t{argb[1]} << 16) | (uint32_t{argb[2]} << 8) | argb[3];
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(image.GetPixel(x, y), expected) << x << ", " << y;
  }
  PixelColor color;
  ASSERT_TRUE(image.GetPixelColor(expected, &color));
  // Multiplying by 257 repeats the byte in both halves of a 16-bit channel, so 0 stays 0 and 255
  // becomes 65535.
  EXPECT_EQ(color.red, argb[1] * 257);
}

TEST_F(RasterAcquisitionTest, APartOfTheRasterIsReadIntoRowZero) {
  // Grey 8-bit raster whose sample is 10 * row + column.
  const ArtHandle raster = AddRaster(kGrey8, 5, 4, [](host::RasterArt& art) {
    for (int32_t row = 0; row < art.Height(); ++row) {
      for (int32_t x = 0; x < art.Width(); ++x) art.RowData(row)[x] = static_cast<uint8_t>(10 * row + x);
    }
  });
  OffscreenImage image;
  ASSERT_EQ(DescribeRaster(raster, &image), kNoError);
  // The rectangle is left, top, right, bottom with the last two exclusive: columns 2 to 4 of rows
  // 1 and 2. The image starts again at (0, 0), so its first pixel is 10 * 1 + 2 = 12 and its pixel
  // (2, 1) is 10 * 2 + 4 = 24.
  ASSERT_EQ(ReadRasterPixels(&image, PixelRect{2, 1, 5, 3}), kNoError);
  EXPECT_TRUE(SameRect(image.Rect(), PixelRect{0, 0, 3, 2}));
  EXPECT_EQ(image.GetPixel(0, 0), 12u);
  EXPECT_EQ(image.GetPixel(2, 1), 24u);

  // The right edge 6 lies past the width of 5. The image still holds the pixels of the read above,
  // which is what makes the release visible.
  EXPECT_EQ(ReadRasterPixels(&image, PixelRect{3, 0, 6, 1}), kBadParameterError) << "past the raster";
  EXPECT_FALSE(image.HasPixels()) << "a failed read releases the image";
}

TEST_F(RasterAcquisitionTest, WrittenPixelsReachTheRaster) {
  struct Case {
    const char* what;
    host::RasterFormat format;
    uint32_t value;                 // written at (1, 0)
    std::vector<uint8_t> expected;  // the raster bytes of pixel (1, 0)
  };
  const Case cases[] = {
      {"RGB", kRgb, 0x00A1B2C3, {0xA1, 0xB2, 0xC3}},
      {"grey 8", kGrey8, 0x7E, {0x7E}},
      {"CMYK: white is no ink", kCmyk, 0xFFFFFFFF, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ArtHandle raster = AddRaster(c.format, 3, 1, Pattern({0x11}));
    OffscreenImage image;
    ASSERT_EQ(DescribeRaster(raster, &image), kNoError);
    ASSERT_EQ(ReadRasterPixels(&image, PixelRect{0, 0, 3, 1}), kNoError);
    image.SetPixel(1, 0, c.value);
    // CMYK needs a conversion on the way out, so the bytes are kept here to prove that the write
    // leaves the caller's image as it was.
    const std::vector<uint8_t> before = ImageBytes(image);
    ASSERT_EQ(WriteRasterPixels(image, PixelRect{0, 0, 3, 1}), kNoError);
    EXPECT_EQ(ImageBytes(image), before) << "the image itself is not converted";
    const int32_t channels = c.format.ChannelCount();
    // All formats in the table have 8-bit channels, so one pixel takes as many bytes as it has
    // channels and this points at pixel 1.
    const uint8_t* pixel = RasterOf(raster).RowData(0) + channels;
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + channels), c.expected);
    // CMYK goes through RGB both ways, which is no identity; the others are.
    if (c.format.colorSpace != host::RasterColorSpace::kCmyk) {
      EXPECT_EQ(RasterOf(raster).RowData(0)[0], 0x11) << "pixel 0 keeps its samples";
    }
  }
}

TEST_F(RasterAcquisitionTest, WritesThatDoNotFitAreRefused) {
  const ArtHandle grey1 = AddRaster(kGrey1, 8, 1, nullptr);
  OffscreenImage image;
  ASSERT_EQ(DescribeRaster(grey1, &image), kNoError);
  EXPECT_EQ(WriteRasterPixels(image, PixelRect{0, 0, 8, 1}), kOffscreenImageError) << "no pixels yet";
  // Create gives the image 8-bit pixels but leaves the 1-bit raster attached, so the write gets as
  // far as comparing depths instead of failing for want of art.
  ASSERT_EQ(image.Create(PixelRect{0, 0, 8, 1}, kRasterColorSpaceGrey, 8, 0), kNoError);
  EXPECT_EQ(WriteRasterPixels(image, PixelRect{0, 0, 8, 1}), kRasterBitsError) << "8 bits into 1";

  OffscreenImage unattached;
  // One bit per pixel would suit a 1-bit raster, so the missing art is the only thing left to
  // refuse.
  ASSERT_EQ(unattached.Create(PixelRect{0, 0, 8, 1}, kRasterColorSpaceGrey, 1, 0), kNoError);
  EXPECT_EQ(WriteRasterPixels(unattached, PixelRect{0, 0, 8, 1}), kOffscreenImageError) << "no raster art";
}

TEST_F(RasterAcquisitionTest, BorderAverageOfAUniformImageIsItsColour) {
  struct Case {
    int16_t colorSpace;
    int16_t depth;
    uint32_t value;
    PixelColor expected;
  };
  // The 16-bit value holds five bits per channel: red 31 is full scale and blue 1 becomes 65535 /
  // 31 = 2114. Grey samples count upwards to black, so 255 averages to zero in all three channels.
  const Case cases[] = {
      {kRasterColorSpaceRgb, 32, 0x00336699, Color16(0x3333, 0x6666, 0x9999)},
      {kRasterColorSpaceRgb, 16, (31u << 10) | 1u, Color16(65535, 0, 65535 / 31)},
      {kRasterColorSpaceGrey, 8, 255, Color16(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " bits");
    OffscreenImage image;
    ASSERT_EQ(image.Create(PixelRect{0, 0, 7, 5}, c.colorSpace, c.depth, 0), kNoError);
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 7; ++x) image.SetPixel(x, y, c.value);
    }
    // Starts from a value no case expects, so a call that succeeds without writing the result
    // fails the comparison.
    PixelColor average{1, 1, 1, 1};
    ASSERT_EQ(BorderAverage(image, &average), kNoError);
    EXPECT_EQ(average, c.expected);
  }
  OffscreenImage single;
  ASSERT_EQ(single.Create(PixelRect{0, 0, 1, 1}, kRasterColorSpaceRgb, 32, 0), kNoError);
  // White, so that sampling the lone pixel after all would give something other than the expected
  // black.
  single.SetPixel(0, 0, 0x00FFFFFF);
  PixelColor average{1, 1, 1, 1};
  ASSERT_EQ(BorderAverage(single, &average), kNoError);
  EXPECT_EQ(average, Color16(0, 0, 0)) << "no position is sampled";
}

// Picks from a small three-colour raster. Results land in the global gColorList, which the tests
// read back through ListColors.
class PickColorTest : public RasterAcquisitionTest {
 protected:
  void SetUp() override {
    RasterAcquisitionTest::SetUp();
    // Column 0 red, column 1 green, column 2 blue; identity matrix, so pixel
    // (x, row) covers the document square from (x, -row) to (x + 1, -row - 1).
    raster_ = AddRaster(kRgb, 3, 2, Pattern({255, 0, 0, 0, 255, 0, 0, 0, 255}));
  }

  ErrorCode Pick(int32_t x, int32_t row, uint32_t modifiers = 0) {
    ToolMessage request{};
    request.modifiers = modifiers;
    // Aims at the middle of the pixel, half a unit from each edge, so rounding cannot move the
    // pick to a neighbour. Row 1 becomes y = -1.5, as document y grows upwards.
    return PickRasterColor(request, raster_, RealPoint{x + 0.5f, -row - 0.5f});
  }

  std::vector<PixelColor> ListColors() {
    int32_t count = 0;
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_EQ(CountColorEntries(gColorList, &count), kNoError);
    std::vector<PixelColor> colors;
    for (int32_t i = 0; i < count; ++i) {
      ColorEntry entry{};
      EXPECT_EQ(GetColorEntry(gColorList, i, &entry), kNoError);
      PixelColor color{};
      // Converting each entry lets process and RGB entries be compared as the same kind of colour.
      EXPECT_EQ(ColorToPixelColor(entry.color, &color), kNoError);
      colors.push_back(color);
    }
    return colors;
  }

  ArtHandle raster_ = nullptr;
};

const PixelColor kRed = Color16(65535, 0, 0);
const PixelColor kGreen = Color16(0, 65535, 0);

TEST_F(PickColorTest, TheFirstPickCreatesTheListWithANamedEntry) {
  ASSERT_EQ(gColorList, 0);
  ASSERT_EQ(Pick(0, 1), kNoError);
  ASSERT_NE(gColorList, 0);
  EXPECT_EQ(ListColors(), std::vector<PixelColor>{kRed});
  ColorEntry entry{};
  ASSERT_EQ(GetColorEntry(gColorList, 0, &entry), kNoError);
  EXPECT_EQ(entry.color.kind, kColorKindRgb);
  // The name gives each channel as a percentage of full scale, so 65535 reads as 100.
  EXPECT_STREQ(entry.name, "100R0G0B");
  ASSERT_EQ(Pick(1, 0), kNoError);
  EXPECT_EQ(ListColors(), (std::vector<PixelColor>{kRed, kGreen}));
  EXPECT_EQ(host().beepCount(), 0);
}

TEST_F(PickColorTest, AColourTheListHoldsBeepsUnlessOptionIsHeld) {
  struct Case {
    const char* what;
    uint32_t modifiers;
    std::vector<PixelColor> expected;
    int32_t expectedKind;
    int beeps;
  };
  // Halfway between two equal reds is the same red, so in the shift case the colour list cannot
  // show the rewrite. With option held, entry 0 staying a process colour shows that the duplicate
  // went in behind it.
  const Case cases[] = {
      {"plain: nothing added", 0, {kRed}, kColorKindProcess, 1},
      {"shift: the entry becomes the halfway RGB colour", kModifierShift, {kRed}, kColorKindRgb, 1},
      {"option: a duplicate is appended", kModifierAlt, {kRed, kRed}, kColorKindProcess, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh list for each case keeps entries added by the previous one from being matched.
    ASSERT_EQ(DisposeColorList(), kNoError);
    ASSERT_EQ(EnsureColorList(), kNoError);
    // A process red, which converts to the pixel's red; a rewrite to RGB shows
    // in the kind.
    ColorEntry entry{};
    entry.color = Process(0, 1, 1, 0);
    int32_t position = 0;
    ASSERT_EQ(InsertColorEntry(gColorList, entry, &position), kNoError);
    const PixelColor stored = ListColors()[0];
    ASSERT_EQ(stored, kRed) << "the host converts process red to pure red";
    // The host's counter runs on across the cases, so only the difference is compared.
    const int beepsBefore = host().beepCount();

    ASSERT_EQ(Pick(0, 0, c.modifiers), kNoError);
    EXPECT_EQ(ListColors(), c.expected);
    EXPECT_EQ(host().beepCount() - beepsBefore, c.beeps);
    ASSERT_EQ(GetColorEntry(gColorList, 0, &entry), kNoError);
    EXPECT_EQ(entry.color.kind, c.expectedKind);
    // The entry was inserted with an empty name, so this text is derived from its ink percentages.
    // It remains even after shift has turned the colour into RGB.
    EXPECT_STREQ(entry.name, "0C100M100Y0K") << "the entry keeps its name";
  }
}

TEST_F(PickColorTest, NearColoursMatchWithinATenthOfTheScale) {
  struct Case {
    const char* what;
    HostColor listed;
    // The limit, 6553.5 squared, is 42948362.25 and falls between the two sums worked out below.
    bool matches;
  };
  // Channels 4096 and 4095 away from the pixel's (65535, 0, 0) sum to a
  // squared distance of 33546241, within 6553.5 squared; a third channel 4095
  // away makes it 50315266, beyond. (The fractions are exact in binary.)
  const Case cases[] = {
      {"two channels off", Rgb(0.9375f, 0.0625f, 0), true},
      {"three channels off", Rgb(0.9375f, 0.0625f, 0.0625f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(DisposeColorList(), kNoError);
    ASSERT_EQ(EnsureColorList(), kNoError);
    ColorEntry entry{};
    entry.color = c.listed;
    int32_t position = 0;
    ASSERT_EQ(InsertColorEntry(gColorList, entry, &position), kNoError);
    ASSERT_EQ(Pick(0, 0), kNoError);
    // A match without modifiers adds nothing and leaves the one listed entry; otherwise the picked
    // red is appended as a second.
    EXPECT_EQ(ListColors().size(), c.matches ? 1u : 2u);
  }
}

// The points miss on each side in turn: -1.5 cuts to column -1, 3.5 to column 3 of a raster 3
// wide, y = 1.5 to row -1 and y = -2.5 to row 2 of 2. The last point exceeds int32_t, and casting
// such a float is undefined in C++, so its range has to be settled before any cast.
TEST_F(PickColorTest, PointsOutsideTheRasterChangeNothing) {
  // Raster points are cut toward zero: (-0.5, 0.5) would still be pixel (0, 0).
  for (const RealPoint point : {RealPoint{-1.5f, -0.5f}, RealPoint{3.5f, -0.5f}, RealPoint{0.5f, 1.5f},
                                RealPoint{0.5f, -2.5f}, RealPoint{1e30f, -1e30f}}) {
    ToolMessage request{};
    // A miss counts as success, not as an error.
    ASSERT_EQ(PickRasterColor(request, raster_, point), kNoError);
    // The list is not even created, so a miss must be recognised before the step that makes one on
    // a first pick.
    EXPECT_EQ(gColorList, 0) << point.h << ", " << point.v;
  }
  EXPECT_EQ(host().beepCount(), 0);
}

}  // namespace
}  // namespace contorneum
