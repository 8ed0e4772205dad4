// "AI Rasterize Suite" 4: raster art painted into a new RGB raster at a
// resolution, each new pixel the colour under its centre, in each source
// format; the new raster placed where asked; every refusal.
#include <vector>

#include "contorneum/suites.h"
#include "suite_test_fixture.h"
#include "suites/art_handle.h"

namespace contorneum::host {
namespace {

// Each test puts small rasters of known bytes into an art set, calls RasterizeArtSet with that
// set, settings and bounds, then checks the error code and the pixels or position of the raster
// behind the returned handle. The constructor acquires both suites, makes a layer whose group
// receives the art, and makes the set. AddRaster then enters a raster in both the document and the
// set, so set_ and root_ must be ready before it is called.
class RasterizeSuiteTest : public SuiteTest {
 protected:
  RasterizeSuiteTest()
      : rasterize_(Acquire<RasterizeSuite>(kRasterizeSuiteName, kRasterizeSuiteVersion)),
        sets_(Acquire<ArtSetSuite>(kArtSetSuiteName, kArtSetSuiteVersion)) {
    LayerId layer;
    EXPECT_EQ(host_.document().NewLayer("Layer 1", 0, &layer), kNoError);
    root_ = host_.document().FindLayer(layer)->group;
    EXPECT_EQ(sets_.NewArtSet(&set_), kNoError);
  }
  // Runs before the base destructor, which releases the suites, so sets_ is still acquired when
  // the set is disposed of.
  ~RasterizeSuiteTest() override { (void)sets_.DisposeArtSet(&set_); }

  // A 2 x 2 raster of the format from its bytes, one document unit per pixel,
  // its top-left corner at (0, 2): pixel (x, row) covers h x..x+1, v 1-row..2-row.
  ArtHandle AddRaster(const RasterFormat& format, const std::vector<uint8_t>& bytes, uint32_t flags = 0) {
    RasterArt raster;
    EXPECT_EQ(raster.Allocate(format, PixelRect{0, 0, 2, 2}), kNoError);
    // Allocate has to come first because this writes into its storage, and the bytes must not
    // outnumber it. The cases pass 12 for RGB, 4 for grey, 16 for CMYK and 2, one a row, for one
    // bit.
    std::copy(bytes.begin(), bytes.end(), raster.Pixels().begin());
    raster.SetFlags(flags);
    raster.SetMatrix(ArtMatrix{1, 0, 0, 1, 0, 2});
    ArtId art;
    EXPECT_EQ(
        host_.document().Art().NewArt(ArtBody(std::move(raster)), PaintOrder::kInsideOnTop, root_, &art),
        kNoError);
    EXPECT_EQ(sets_.AddArtToArtSet(set_, ToArtHandle(art)), kNoError);
    return ToArtHandle(art);
  }

  const RasterizeSuite& rasterize_;
  const ArtSetSuite& sets_;
  ArtSetRef set_ = nullptr;
  ArtId root_;
};

using Rgb = std::vector<uint8_t>;

// At 144 pixels per inch each source pixel becomes 2 x 2 new ones.
TEST_F(RasterizeSuiteTest, EachFormatBecomesItsColoursTwiceAsLarge) {
  struct Case {
    const char* name;
    RasterFormat format;
    std::vector<uint8_t> bytes;
    uint32_t flags;
    Rgb topLeft, bottomRight;  // of the source's pixels (0, 0) and (1, 1)
  };
  // Grey counts as ink, so 0 gives white and 255 black until kRasterInvertedFlag turns that round.
  // In the one-bit case the high bit is the leftmost pixel: 0x80 sets (0, 0) and 0x40 sets (1, 1),
  // both black.
  const Case cases[] = {
      {"rgb",
       {RasterColorSpace::kRgb, 8, false},
       {10, 20, 30, 0, 0, 0, 0, 0, 0, 200, 100, 50},
       0,
       {10, 20, 30},
       {200, 100, 50}},
      {"grey ink", {RasterColorSpace::kGrey, 8, false}, {0, 0, 0, 255}, 0, {255, 255, 255}, {0, 0, 0}},
      {"grey luminance",
       {RasterColorSpace::kGrey, 8, false},
       {0, 0, 0, 255},
       kRasterInvertedFlag,
       {0, 0, 0},
       {255, 255, 255}},
      {"one bit", {RasterColorSpace::kGrey, 1, false}, {0x80, 0x40}, 0, {0, 0, 0}, {0, 0, 0}},
      {"cmyk",
       {RasterColorSpace::kCmyk, 8, false},
       {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255},
       0,
       {0, 255, 255},
       {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)sets_.DisposeArtSet(&set_);
    // A new set holds just this case's raster; those of earlier cases stay in the document but not
    // in the set.
    ASSERT_EQ(sets_.NewArtSet(&set_), kNoError);
    AddRaster(c.format, c.bytes, c.flags);
    // The bounds are 2 units a side and 144 / 72 gives 2 pixels a unit, hence the 4 x 4 result.
    const RasterizeSettings settings{kRasterColorSpaceRgb, 144, false};
    const RealRect bounds{0, 2, 2, 0};
    ArtHandle made = nullptr;
    ASSERT_EQ(rasterize_.RasterizeArtSet(set_, &settings, &bounds, kPlaceAbove, nullptr, &made), kNoError);
    const RasterArt& raster = *host_.document().Art().Raster(FromArtHandle(made));
    ASSERT_EQ(raster.Width(), 4);
    ASSERT_EQ(raster.Height(), 4);
    const auto at = [&](int32_t x, int32_t row) {
      const uint8_t* pixel = raster.RowData(row) + 3 * x;
      return Rgb{pixel[0], pixel[1], pixel[2]};
    };
    // A new pixel is half a unit wide. The centre of (1, 1) is at h 0.75, v 1.25, inside source
    // pixel (0, 0); that of (2, 2) is at h 1.25, v 0.75, inside source pixel (1, 1).
    EXPECT_EQ(at(0, 0), c.topLeft);
    EXPECT_EQ(at(1, 1), c.topLeft);
    EXPECT_EQ(at(2, 2), c.bottomRight);
    EXPECT_EQ(at(3, 3), c.bottomRight);
    // The new raster lies over the bounds.
    EXPECT_EQ(raster.PixelToDocument(0, 0).h, 0);
    EXPECT_EQ(raster.PixelToDocument(0, 0).v, 2);
    // (4, 4) is one past the last pixel, so it maps to the bottom-right corner of the bounds.
    EXPECT_EQ(raster.PixelToDocument(4, 4).h, 2);
    EXPECT_EQ(raster.PixelToDocument(4, 4).v, 0);
  }
}

TEST_F(RasterizeSuiteTest, WhatNoRasterCoversIsWhiteAndHiddenArtIsLeftOut) {
  const ArtHandle art = AddRaster({RasterColorSpace::kRgb, 8, false}, std::vector<uint8_t>(12, 0));
  // The raster is all zeros, which is black, so painting it despite the hidden attribute would
  // leave zero bytes in the result.
  ASSERT_EQ(host_.document().Art().SetAttributes(FromArtHandle(art), kArtHidden, kArtHidden), kNoError);
  const RasterizeSettings settings{kRasterColorSpaceRgb, 72, false};
  // One unit wider than the raster on each side, so the result has pixels both over the hidden art
  // and beyond it.
  const RealRect bounds{-1, 3, 3, -1};
  ArtHandle made = nullptr;
  ASSERT_EQ(rasterize_.RasterizeArtSet(set_, &settings, &bounds, kPlaceAbove, nullptr, &made), kNoError);
  for (uint8_t byte : host_.document().Art().Raster(FromArtHandle(made))->Pixels()) EXPECT_EQ(byte, 255);
}

TEST_F(RasterizeSuiteTest, RefusesWhatItCannotMake) {
  AddRaster({RasterColorSpace::kRgb, 8, false}, std::vector<uint8_t>(12, 0));
  const RealRect bounds{0, 2, 2, 0};
  // Top equals bottom, which leaves no height to paint.
  const RealRect flat{0, 2, 2, 2};
  // At 72 pixels per inch this asks for 1e6 x 1e6 pixels, about 3e12 bytes of RGB.
  const RealRect huge{0, 1e6f, 1e6f, 0};
  const RasterizeSettings rgb{kRasterColorSpaceRgb, 72, false};
  const RasterizeSettings grey{kRasterColorSpaceGrey, 72, false};
  const RasterizeSettings noResolution{kRasterColorSpaceRgb, 0, false};
  ArtHandle made = nullptr;
  // From here each call departs from set_, rgb, bounds and kPlaceAbove in one argument, so a
  // refusal points to that argument.
  EXPECT_EQ(rasterize_.RasterizeArtSet(set_, &grey, &bounds, kPlaceAbove, nullptr, &made),
            kBadParameterError);
  EXPECT_EQ(rasterize_.RasterizeArtSet(set_, &noResolution, &bounds, kPlaceAbove, nullptr, &made),
            kBadParameterError);
  EXPECT_EQ(rasterize_.RasterizeArtSet(set_, &rgb, &flat, kPlaceAbove, nullptr, &made), kBadParameterError);
  EXPECT_EQ(rasterize_.RasterizeArtSet(set_, &rgb, &huge, kPlaceAbove, nullptr, &made), kOutOfMemoryError);
  EXPECT_EQ(rasterize_.RasterizeArtSet(nullptr, &rgb, &bounds, kPlaceAbove, nullptr, &made),
            kBadParameterError);
  EXPECT_EQ(rasterize_.RasterizeArtSet(set_, &rgb, &bounds, 99, nullptr, &made), kBadParameterError);
  EXPECT_EQ(made, nullptr);
  // The two are the layer's group and the raster added above.
  EXPECT_EQ(host_.document().Art().ArtCount(), 2u) << "nothing was added";
}

}  // namespace
}  // namespace contorneum::host
