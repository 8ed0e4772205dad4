/*
 * Checks how RasterArt places pixels in the document and lays them out in memory. A matrix maps
 * pixel positions to document points, where v grows upwards while rows grow downwards, and
 * Bounds() puts the pixel rectangle through that same matrix. Allocate() fixes the format, the
 * stride and the zeroed buffer that RowData() points into. A refused Allocate() must leave an
 * existing raster equal to what it was.
 */
#include "document/raster_art.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document/real_geometry.h"

namespace contorneum::host {
namespace {

// The matrix takes pixel (x, row) as the raster point (x, -row).
TEST(RasterArtTest, MatrixTakesPixelSpaceToDocumentSpace) {
  struct Case {
    const char* what;
    ArtMatrix matrix;
    float x, row;
    RealPoint expected;
  };
  // The quarter turn takes (3, 2) as the point (3, -2): h = 0*3 + -1*-2 = 2 and v = 1*3 + 0*-2 =
  // 3. Half size takes (4, 6) as (4, -6), giving 2 + 10 = 12 and -3 + 20 = 17.
  const Case cases[] = {
      {"identity: rows go down", {}, 3, 2, {3, -2}},
      {"placed with its top-left at (100, 700)", {1, 0, 0, 1, 100, 700}, 3, 2, {103, 698}},
      {"half size", {0.5f, 0, 0, 0.5f, 10, 20}, 4, 6, {12, 17}},
      {"turned a quarter anticlockwise", {0, 1, -1, 0, 0, 0}, 3, 2, {2, 3}},
      {"sheared", {1, 0, 0.5f, 1, 0, 0}, 0, 4, {-2, -4}},
  };
  for (const Case& test : cases) {
    RasterArt raster;
    raster.SetMatrix(test.matrix);
    const RealPoint p = raster.PixelToDocument(test.x, test.row);
    EXPECT_FLOAT_EQ(p.h, test.expected.h) << test.what;
    EXPECT_FLOAT_EQ(p.v, test.expected.v) << test.what;
    // The inverse leads back to the raster point, not to the pixel, so its v is compared with
    // -row. Float rounding in the two steps calls for a tolerance.
    const auto inverse = test.matrix.Inverted();
    ASSERT_TRUE(inverse.has_value()) << test.what;
    const RealPoint back = inverse->Apply(p);
    EXPECT_NEAR(back.h, test.x, 1e-5) << test.what;
    EXPECT_NEAR(back.v, -test.row, 1e-5) << test.what;
  }
  // The determinant is 1*4 - 2*2 = 0, so no inverse exists. The extra parentheses keep the commas
  // in the braces from splitting the macro's argument.
  EXPECT_FALSE((ArtMatrix{1, 2, 2, 4, 0, 0}.Inverted().has_value()));
}

TEST(RasterArtTest, BoundsAreTheTransformedPixelBounds) {
  RasterArt raster;
  ASSERT_EQ(raster.Allocate({RasterColorSpace::kRgb, 8, false}, {0, 0, 40, 30}), kNoError);
  raster.SetMatrix({2, 0, 0, 2, 100, 500});
  // Scaled by 2 from (100, 500), 40 columns reach 100 + 80 = 180 and 30 rows reach down to 500 -
  // 60 = 440, so top is the larger v.
  const auto bounds = raster.Bounds();
  ASSERT_TRUE(bounds.has_value());
  EXPECT_TRUE(SameRect(*bounds, RealRect{100, 500, 180, 440}))
      << bounds->left << " " << bounds->top << " " << bounds->right << " " << bounds->bottom;
  // A raster that was never allocated has no bounds, rather than an empty rectangle.
  EXPECT_FALSE(RasterArt{}.Bounds().has_value());
}

TEST(RasterArtTest, RowsArePackedWithAnExplicitStride) {
  struct Case {
    RasterFormat format;
    int32_t width;
    int32_t bytesPerRow;
  };
  // Rows are rounded up to whole bytes and no further: 9 one-bit pixels need 2 bytes. Alpha adds
  // one sample per pixel, so 5 RGB pixels grow from 15 bytes to 20.
  const Case cases[] = {
      {{RasterColorSpace::kGrey, 1, false}, 8, 1},  {{RasterColorSpace::kGrey, 1, false}, 9, 2},
      {{RasterColorSpace::kGrey, 8, false}, 9, 9},  {{RasterColorSpace::kGrey, 8, true}, 9, 18},
      {{RasterColorSpace::kRgb, 8, false}, 5, 15},  {{RasterColorSpace::kRgb, 8, true}, 5, 20},
      {{RasterColorSpace::kCmyk, 8, false}, 5, 20}, {{RasterColorSpace::kCmyk, 8, true}, 5, 25},
  };
  for (const Case& test : cases) {
    RasterArt raster;
    ASSERT_EQ(raster.Allocate(test.format, {0, 0, test.width, 3}), kNoError);
    EXPECT_EQ(raster.BytesPerRow(), test.bytesPerRow)
        << test.format.BitsPerPixel() << " bits, " << test.width;
    EXPECT_EQ(raster.Pixels().size(), static_cast<size_t>(test.bytesPerRow) * 3);
    EXPECT_EQ(raster.RowData(1), raster.Pixels().data() + test.bytesPerRow);
    // The raster has rows 0 to 2, so 3 is the first row past the end.
    EXPECT_EQ(raster.RowData(3), nullptr);
    EXPECT_EQ(raster.RowData(-1), nullptr);
    for (uint8_t byte : raster.Pixels()) ASSERT_EQ(byte, 0);
  }
}

TEST(RasterArtTest, ImpossibleRastersAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    RasterFormat format;
    PixelRect bounds;
    ErrorCode expected;
  };
  // Formats and rectangles that make no sense are bad parameters; sensible ones that are too large
  // are memory errors. The CMYK case would need 100000 * 100000 * 5 bytes, and the last width,
  // 2^32 - 1, does not fit in int32_t.
  const Case cases[] = {
      {"1-bit with alpha", {RasterColorSpace::kGrey, 1, true}, {0, 0, 4, 4}, kBadParameterError},
      {"1-bit RGB", {RasterColorSpace::kRgb, 1, false}, {0, 0, 4, 4}, kBadParameterError},
      {"16-bit grey", {RasterColorSpace::kGrey, 16, false}, {0, 0, 4, 4}, kBadParameterError},
      {"unknown colour space",
       {static_cast<RasterColorSpace>(7), 8, false},
       {0, 0, 4, 4},
       kBadParameterError},
      {"empty", {RasterColorSpace::kGrey, 8, false}, {0, 0, 0, 4}, kBadParameterError},
      {"upside down", {RasterColorSpace::kGrey, 8, false}, {0, 4, 4, 0}, kBadParameterError},
      {"too big", {RasterColorSpace::kCmyk, 8, true}, {0, 0, 100000, 100000}, kOutOfMemoryError},
      {"wider than int32",
       {RasterColorSpace::kGrey, 8, false},
       {INT32_MIN, 0, INT32_MAX, 1},
       kOutOfMemoryError},
  };
  for (const Case& test : cases) {
    RasterArt raster;
    // Starting from an allocated raster shows whether a refused call has already touched the
    // format, bounds or pixels.
    ASSERT_EQ(raster.Allocate({RasterColorSpace::kGrey, 8, false}, {0, 0, 2, 2}), kNoError);
    const RasterArt before = raster;
    EXPECT_EQ(raster.Allocate(test.format, test.bounds), test.expected) << test.what;
    EXPECT_EQ(raster, before) << test.what;
  }
}

}  // namespace
}  // namespace contorneum::host
