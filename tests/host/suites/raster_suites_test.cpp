// "AI Raster Suite" 4 over the document's raster art: the description of each
// format, the tile transfer in the channel placements the plug-in uses (a
// round trip through a tile gives the raster back), and every refusal.
#include <cstring>
#include <vector>

#include "contorneum/suites.h"
#include "suite_test_fixture.h"
#include "suites/art_handle.h"

namespace contorneum::host {
namespace {

// Puts raster art straight into the document and then works on it through the raster suite:
// description, matrix, bounding box and tile transfer in both directions. AddRaster() supplies the
// art with a known byte pattern, Raster() gives the stored pixels for comparison, and MakeTile()
// builds the memory on the other side of a transfer. A transfer takes two slices, the first in the
// raster's pixel space and the second in the tile's, and they must agree in size and channel
// range. The refusal tests begin with a valid set-up and change one thing at a time.
class RasterSuiteTest : public SuiteTest {
 protected:
  RasterSuiteTest() : raster_(Acquire<RasterSuite>(kRasterSuiteName, kRasterSuiteVersion)) {
    LayerId layer;
    EXPECT_EQ(host_.document().NewLayer("Layer 1", 0, &layer), kNoError);
    root_ = host_.document().FindLayer(layer)->group;
  }

  // A raster of the format whose bytes count up from 1.
  ArtHandle AddRaster(const RasterFormat& format, PixelRect bounds, uint32_t flags = 0) {
    RasterArt raster;
    EXPECT_EQ(raster.Allocate(format, bounds), kNoError);
    uint8_t value = 1;
    // The largest raster in these tests, 11 x 3 cmyk, has 132 bytes, so the 8-bit counter does not
    // wrap and a misplaced byte cannot pass for another.
    for (uint8_t& byte : raster.Pixels()) byte = value++;
    // 1-bit rows keep their padding bits zero.
    if (format.bitsPerChannel == 1) {
      for (int32_t row = 0; row < raster.Height(); ++row) {
        // For a width of 11, rest is 3 and 0xFF00 >> 3 is 0x1FE0, cut to 0xE0: the three leftmost
        // bits stay and the five padding bits are cleared. The round-trip test compares whole rows
        // and depends on this.
        if (const int32_t rest = raster.Width() % 8; rest != 0)
          raster.RowData(row)[raster.BytesPerRow() - 1] &= static_cast<uint8_t>(0xFF00u >> rest);
      }
    }
    raster.SetFlags(flags);
    // Scales by 2 and moves by (10, 100); the expected matrix and bounding box values follow from
    // these numbers.
    raster.SetMatrix(ArtMatrix{2, 0, 0, 2, 10, 100});
    ArtId art;
    EXPECT_EQ(
        host_.document().Art().NewArt(ArtBody(std::move(raster)), PaintOrder::kInsideOnTop, root_, &art),
        kNoError);
    return ToArtHandle(art);
  }

  // Dereferences the lookup, so the handle must belong to a living raster.
  const RasterArt& Raster(ArtHandle art) { return *host_.document().Art().Raster(FromArtHandle(art)); }

  const RasterSuite& raster_;
  ArtId root_;
};

TEST_F(RasterSuiteTest, DescribesEachFormat) {
  // Raster rows are packed to whole bytes and no further. A width of 10 takes (10 + 7) / 8 = 2
  // bytes at 1 bit, 10 x 3 = 30 for rgb and 10 x 4 = 40 for cmyk.
  const struct {
    RasterFormat format;
    int16_t colorSpace;
    int16_t bitsPerPixel;
    int32_t bytesPerRow;  // for a width of 10
  } cases[] = {
      {{RasterColorSpace::kGrey, 1, false}, kRasterColorSpaceGrey, 1, 2},
      {{RasterColorSpace::kGrey, 8, false}, kRasterColorSpaceGrey, 8, 10},
      {{RasterColorSpace::kRgb, 8, false}, kRasterColorSpaceRgb, 24, 30},
      {{RasterColorSpace::kCmyk, 8, false}, kRasterColorSpaceCmyk, 32, 40},
  };
  for (const auto& c : cases) {
    const ArtHandle art = AddRaster(c.format, PixelRect{0, 0, 10, 3}, kRasterInvertedFlag);
    RasterDescription description{};
    ASSERT_EQ(raster_.GetRasterDescription(art, &description), kNoError);
    EXPECT_EQ(description.colorSpace, c.colorSpace);
    EXPECT_EQ(description.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(description.bytesPerRow, c.bytesPerRow);
    EXPECT_EQ(description.flags, kRasterInvertedFlag);
    EXPECT_EQ(description.bounds.right, 10);
    EXPECT_EQ(description.bounds.bottom, 3);
  }
}

TEST_F(RasterSuiteTest, MatrixAndBoundingBox) {
  const ArtHandle art = AddRaster({RasterColorSpace::kGrey, 8, false}, PixelRect{0, 0, 4, 3});
  RealMatrix matrix{};
  ASSERT_EQ(raster_.GetRasterMatrix(art, &matrix), kNoError);
  EXPECT_EQ(matrix.a, 2);
  EXPECT_EQ(matrix.ty, 100);
  RealRect box{};
  ASSERT_EQ(raster_.GetRasterBoundingBox(art, &box), kNoError);
  // Raster points (0, 0) to (4, -3) through the matrix.
  EXPECT_EQ(box.left, 10);
  // Horizontally 2 * 4 + 10 = 18; vertically 2 * -3 + 100 = 94. Rows run downwards while v grows
  // upwards, so top is the larger number.
  EXPECT_EQ(box.right, 18);
  EXPECT_EQ(box.top, 100);
  EXPECT_EQ(box.bottom, 94);
}

// A tile as the plug-in's image lays it out: 4-byte rows, the table's offsets.
struct Tile {
  // tile.data points into this buffer. Moving a Tile keeps the pointer good because a moved vector
  // hands over its storage, but a copy would still point into the source's bytes.
  std::vector<uint8_t> bytes;
  RasterTile tile{};
  RasterSlice slice{};
};

Tile MakeTile(int32_t width, int32_t height, int32_t bytesPerPixel, std::vector<int16_t> offsets,
              bool oneBit) {
  Tile t;
  const int32_t rowBytes = oneBit ? (width + 7) / 8 : width * bytesPerPixel;
  // Rounds up to a multiple of 4: 11 grey pixels need 11 bytes and get 12, and 11 one-bit pixels
  // need 2 and get 4. Tile rows can therefore be longer than the raster's, and each side must be
  // walked with its own stride.
  t.tile.bytesPerRow = (rowBytes + 3) / 4 * 4;
  t.bytes.assign(static_cast<size_t>(t.tile.bytesPerRow) * height, 0);
  t.tile.data = t.bytes.data();
  t.tile.bounds = ::PixelRect{0, 0, width, height};
  t.tile.bytesPerPixel = bytesPerPixel;
  for (size_t i = 0; i < offsets.size(); ++i) t.tile.channelOffsets[i] = offsets[i];
  t.slice.bounds = t.tile.bounds;
  // lastChannel is inclusive, so three offsets give 2. firstChannel stays at zero.
  t.slice.lastChannel = static_cast<int32_t>(offsets.size()) - 1;
  return t;
}

struct PlacementCase {
  const char* name;
  RasterFormat format;
  int32_t bytesPerPixel;
  // Entry i is the byte within a tile pixel that receives raster channel i. {2, 1, 0} with 4 bytes
  // per pixel reverses the three channels and leaves byte 3 unused.
  std::vector<int16_t> offsets;
};

TEST_F(RasterSuiteTest, TileTransferPlacesChannelsAndRoundTrips) {
  const PlacementCase cases[] = {
      {"grey 1 bit", {RasterColorSpace::kGrey, 1, false}, 1, {0}},
      {"grey 8 bits", {RasterColorSpace::kGrey, 8, false}, 1, {0}},
      {"rgb", {RasterColorSpace::kRgb, 8, false}, 4, {2, 1, 0}},
      {"cmyk", {RasterColorSpace::kCmyk, 8, false}, 4, {0, 1, 2, 3}},
  };
  // 11 is a multiple of neither 8 nor 4, so the 1-bit rows end inside a byte and the grey tile
  // rows carry padding.
  constexpr int32_t kWidth = 11;
  constexpr int32_t kHeight = 3;
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool oneBit = c.format.bitsPerChannel == 1;
    // Pixel bounds off the origin: slices are in the raster's own pixel space.
    const ArtHandle art = AddRaster(c.format, PixelRect{5, 7, 5 + kWidth, 7 + kHeight});
    const RasterArt& raster = Raster(art);
    Tile t = MakeTile(kWidth, kHeight, c.bytesPerPixel, c.offsets, oneBit);
    // Copying the tile's slice keeps the channel ranges equal; then just the bounds move, to x
    // 5..16 and y 7..10 with the right and bottom edges exclusive.
    RasterSlice source = t.slice;
    source.bounds = ::PixelRect{5, 7, 5 + kWidth, 7 + kHeight};
    ASSERT_EQ(raster_.GetRasterTile(art, &source, &t.tile, &t.slice), kNoError);

    const int32_t channels = static_cast<int32_t>(c.offsets.size());
    for (int32_t row = 0; row < kHeight; ++row) {
      const uint8_t* in = raster.RowData(row);
      const uint8_t* out = t.bytes.data() + row * t.tile.bytesPerRow;
      if (oneBit) {
        // Comparing whole bytes covers the padding bits too. They match because AddRaster()
        // cleared them in the raster and the tile started as zeros.
        ASSERT_EQ(std::memcmp(in, out, static_cast<size_t>(raster.BytesPerRow())), 0) << row;
        continue;
      }
      for (int32_t x = 0; x < kWidth; ++x) {
        // For rgb at x = 1, channel 0 is read from raster byte 1 * 3 + 0 = 3 and expected in tile
        // byte 1 * 4 + 2 = 6.
        for (int32_t ch = 0; ch < channels; ++ch)
          ASSERT_EQ(out[x * c.bytesPerPixel + c.offsets[ch]], in[x * channels + ch]) << x << ", " << row;
      }
    }

    // Back into a copy: every byte returns where it came from.
    const std::vector<uint8_t> original(raster.Pixels().begin(), raster.Pixels().end());
    const ArtHandle blank = AddRaster(c.format, PixelRect{5, 7, 5 + kWidth, 7 + kHeight});
    // The arguments keep their order although the data now flows the other way: raster slice
    // first, tile slice last.
    ASSERT_EQ(raster_.SetRasterTile(blank, &source, &t.tile, &t.slice), kNoError);
    const RasterArt& written = Raster(blank);
    EXPECT_EQ(std::vector<uint8_t>(written.Pixels().begin(), written.Pixels().end()), original);
  }
}

TEST_F(RasterSuiteTest, OneBitSlicesOffAByteBoundary) {
  // 20 x 1 with bits 1, 0, 0, 1, ... ; the slice x 3..13 goes to tile x 1..11.
  const ArtHandle art = AddRaster({RasterColorSpace::kGrey, 1, false}, PixelRect{0, 0, 20, 1});
  const RasterArt& raster = Raster(art);
  Tile t = MakeTile(16, 1, 1, {0}, true);
  RasterSlice source = t.slice;
  // Both slices are 10 pixels wide but start at different bits, 3 and 1, so whole bytes cannot be
  // copied and each bit moves two places to the left.
  source.bounds = ::PixelRect{3, 0, 13, 1};
  t.slice.bounds = ::PixelRect{1, 0, 11, 1};
  t.bytes[0] = 0xFF;  // bits outside the slice keep their value
  t.bytes[1] = 0xFF;
  ASSERT_EQ(raster_.GetRasterTile(art, &source, &t.tile, &t.slice), kNoError);
  // The leftmost pixel is the highest bit: x = 3 is byte 0 shifted by 4, and x = 10 is byte 1
  // shifted by 5.
  const auto bit = [](const uint8_t* row, int32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; };
  EXPECT_EQ(bit(t.bytes.data(), 0), 1);
  for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(bit(t.bytes.data(), 1 + x), bit(raster.RowData(0), 3 + x)) << x;
  // Together with the check of pixel 0, this covers the tile pixels on both sides of the slice,
  // which share their bytes with written ones and must keep the ones set beforehand.
  for (int32_t x = 11; x < 16; ++x) EXPECT_EQ(bit(t.bytes.data(), x), 1) << x;
}

TEST_F(RasterSuiteTest, RefusesEveryRangeOutsideItsRasterOrTile) {
  const ArtHandle art = AddRaster({RasterColorSpace::kRgb, 8, false}, PixelRect{0, 0, 8, 4});
  const std::vector<uint8_t> before(Raster(art).Pixels().begin(), Raster(art).Pixels().end());
  // Each entry breaks a rule by a small step: rows of 31 bytes where 8 x 4 = 32 are needed, offset
  // 4 in a 4-byte pixel, channel 3 where rgb ends at 2. Cases that shift the source move both
  // edges, so its size still matches the tile's slice and the range itself is at fault.
  const struct {
    const char* name;
    void (*spoil)(RasterSlice& source, Tile& tile);
  } cases[] = {
      {"source right of the raster", [](RasterSlice& s, Tile&) { s.bounds.left += 1, s.bounds.right += 1; }},
      {"source above the raster", [](RasterSlice& s, Tile&) { s.bounds.top -= 1, s.bounds.bottom -= 1; }},
      {"inverted source", [](RasterSlice& s, Tile&) { std::swap(s.bounds.left, s.bounds.right); }},
      {"tile slice outside the tile", [](RasterSlice&, Tile& t) { t.slice.bounds.right += 1; }},
      {"slices of two sizes", [](RasterSlice& s, Tile&) { s.bounds.right -= 1; }},
      {"channel past the raster's", [](RasterSlice& s, Tile& t) { s.lastChannel = t.slice.lastChannel = 3; }},
      {"channel ranges differ", [](RasterSlice& s, Tile&) { s.lastChannel = 1; }},
      {"negative first channel", [](RasterSlice& s, Tile& t) { s.firstChannel = t.slice.firstChannel = -1; }},
      {"offset past the tile pixel", [](RasterSlice&, Tile& t) { t.tile.channelOffsets[0] = 4; }},
      {"rows too short", [](RasterSlice&, Tile& t) { t.tile.bytesPerRow = 31; }},
      {"planar tile", [](RasterSlice&, Tile& t) { t.tile.bytesPerPlane = 32; }},
      {"no tile memory", [](RasterSlice&, Tile& t) { t.tile.data = nullptr; }},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so one spoiled field does not carry over into the next.
    Tile t = MakeTile(8, 4, 4, {2, 1, 0}, false);
    RasterSlice source = t.slice;
    c.spoil(source, t);
    EXPECT_EQ(raster_.GetRasterTile(art, &source, &t.tile, &t.slice), kBadParameterError) << c.name;
    EXPECT_EQ(raster_.SetRasterTile(art, &source, &t.tile, &t.slice), kBadParameterError) << c.name;
  }
  // The tiles hold zeros and this raster's bytes run from 1 to 96, so even a partial write before
  // a refusal would show.
  EXPECT_EQ(std::vector<uint8_t>(Raster(art).Pixels().begin(), Raster(art).Pixels().end()), before);
}

TEST_F(RasterSuiteTest, RefusesHandlesThatAreNoRaster) {
  const ArtHandle disposed = AddRaster({RasterColorSpace::kGrey, 8, false}, PixelRect{0, 0, 2, 2});
  ASSERT_EQ(host_.document().Art().Dispose(FromArtHandle(disposed)), kNoError);
  ArtId group;
  ASSERT_EQ(host_.document().Art().NewArt(ArtKind::kGroup, PaintOrder::kInsideOnTop, root_, &group),
            kNoError);
  // Tile and slice fit a 2 x 2 grey raster, which leaves the handle as the reason for the
  // refusals.
  Tile t = MakeTile(2, 2, 1, {0}, false);
  // Covers null, a handle whose art is gone, living art of another kind, and a number that never
  // was a handle. The last must be rejected without being followed as a pointer.
  for (const ArtHandle art :
       {ArtHandle{nullptr}, disposed, ToArtHandle(group), reinterpret_cast<ArtHandle>(0x1234)}) {
    RasterDescription description{};
    RealMatrix matrix{};
    RealRect box{};
    EXPECT_EQ(raster_.GetRasterDescription(art, &description), kBadParameterError);
    EXPECT_EQ(raster_.GetRasterMatrix(art, &matrix), kBadParameterError);
    EXPECT_EQ(raster_.GetRasterBoundingBox(art, &box), kBadParameterError);
    EXPECT_EQ(raster_.GetRasterTile(art, &t.slice, &t.tile, &t.slice), kBadParameterError);
    EXPECT_EQ(raster_.SetRasterTile(art, &t.slice, &t.tile, &t.slice), kBadParameterError);
  }
}

}  // namespace
}  // namespace contorneum::host
