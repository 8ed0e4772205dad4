/*
 * Moves pixels between raster art and an offscreen image, and samples the image. DescribeRaster
 * comes first, because reading, writing and the document-point lookup work from the art,
 * description or inverse matrix that it stores. Both transfers pick a Placement by colour space,
 * then describe the image's memory as a tile and the two areas as slices, so they share one byte
 * layout. CMYK also goes through the host's colour conversion, in opposite step order for each
 * direction.
 */
#include "raster/raster_acquisition.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "frame/host_block.h"
#include "frame/host_suites.h"

namespace contorneum {
namespace {

// offsets[i] is the byte of channel i within a pixel; entries from `channels` on are fillers that
// the slices leave out.
struct Placement {
  int32_t bytesPerPixel;
  int32_t channels;
  int16_t offsets[4];
};

constexpr Placement kGreyPlacement{1, 1, {0, 0, 0, 0}};
constexpr Placement kRgbPlacement{4, 3, {2, 1, 0, 0}};
constexpr Placement kCmykPlacement{4, 4, {0, 1, 2, 3}};

int16_t ColorSpaceOf(const RasterDescription& description) {
  // The low four bits select the colour space and higher bits are dropped, so 0x12 and 0x02 give
  // the same value.
  return static_cast<int16_t>(description.colorSpace & 0xF);
}

[[nodiscard]] ErrorCode PlacementFor(int16_t colorSpace, Placement* placement) {
  switch (colorSpace) {
    case kRasterColorSpaceGrey:
      *placement = kGreyPlacement;
      return kNoError;
    case kRasterColorSpaceRgb:
      *placement = kRgbPlacement;
      return kNoError;
    case kRasterColorSpaceCmyk:
      *placement = kCmykPlacement;
      return kNoError;
    default:
      return kRasterTypeError;
  }
}

// The tile's bounds start at (0, 0) wherever the raster's rectangle lies; the raster slice carries
// the position, the tile the image's own size and stride.
RasterTile TileOf(uint8_t* data, const OffscreenImage& image, const Placement& placement) {
  RasterTile tile{};
  tile.data = data;
  tile.bounds = PixelRect{0, 0, image.Width(), image.Height()};
  tile.bytesPerRow = image.Stride();
  tile.bytesPerPixel = placement.bytesPerPixel;
  tile.bytesPerPlane = 0;
  for (int i = 0; i < 4; ++i) tile.channelOffsets[i] = placement.offsets[i];
  return tile;
}

// The channel range is inclusive at both ends: RGB's 3 channels give 0 to 2, which leaves out the
// fourth byte.
RasterSlice SliceOf(const PixelRect& bounds, const Placement& placement) {
  return RasterSlice{0, bounds, 0, placement.channels - 1};
}

// Alpha, red, green, blue <-> blue, green, red, alpha: the 32-bit pixel word.
void ReversePixelBytes(uint8_t* pixels, size_t count) {
  // The swap is its own inverse, so it serves both directions: bytes FF 10 20 30 become 30 20 10
  // FF, and a second pass restores them.
  for (size_t i = 0; i < count; ++i) {
    uint8_t* p = pixels + 4 * i;
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
  }
}

// Picks the placement before creating pixels, so an unsupported colour space fails without an
// allocation. An error after Create leaves a partly prepared image, which ReadRasterPixels
// releases.
[[nodiscard]] ErrorCode FillFromRaster(OffscreenImage* image, const PixelRect& rect) {
  const int16_t colorSpace = ColorSpaceOf(image->description);
  Placement placement{};
  if (ErrorCode error = PlacementFor(colorSpace, &placement)) return error;
  const int16_t depth = colorSpace == kRasterColorSpaceGrey ? image->description.bitsPerPixel : int16_t{32};
  if (ErrorCode error = image->Create(rect, colorSpace, depth, 0)) return error;
  // The transfer writes only the channels: the fourth byte of an RGB pixel
  // must not keep whatever the block held, or a pixel could read as
  // kPixelOutside.
  if (colorSpace == kRasterColorSpaceRgb) image->Clear();

  // Built after Create, since the data pointer, size and stride come from the new pixels.
  const RasterTile tile = TileOf(image->Data(), *image, placement);
  const RasterSlice rasterSlice = SliceOf(rect, placement);
  const RasterSlice tileSlice = SliceOf(tile.bounds, placement);
  if (ErrorCode error = suites::Raster()->GetRasterTile(image->art, &rasterSlice, &tile, &tileSlice))
    return error;

  // Whole rows are counted, padding included, so the steps below run over the block in one pass.
  // The casts come before the product to keep it out of 32-bit arithmetic.
  const size_t bytes = static_cast<size_t>(image->Stride()) * static_cast<size_t>(image->Height());
  if (colorSpace == kRasterColorSpaceCmyk) {
    const size_t pixels = bytes / 4;
    if (ErrorCode error =
            suites::ColorConversion()->ConvertCmykToArgb(image->Data(), static_cast<int32_t>(pixels)))
      return error;
    // The conversion leaves alpha first; the reversal puts blue at byte 0 and red at byte 2, as in
    // an RGB image.
    ReversePixelBytes(image->Data(), pixels);
  } else if (colorSpace == kRasterColorSpaceGrey && image->Depth() != 1 &&
             (image->description.flags & kRasterInvertedFlag) != 0) {
    uint8_t* data = image->Data();
    for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(~data[i]);
  }
  return kNoError;
}

}  // namespace

ErrorCode DescribeRaster(ArtHandle raster, OffscreenImage* image) {
  // Stored before any host call, so the art is set even when a later step fails. The inverse comes
  // last because it is computed from the matrix just read.
  image->art = raster;
  if (ErrorCode error = suites::Raster()->GetRasterDescription(raster, &image->description)) return error;
  if (ErrorCode error = suites::Art()->GetArtBounds(raster, &image->artBounds)) return error;
  if (ErrorCode error = suites::Raster()->GetRasterBoundingBox(raster, &image->rasterBoundingBox))
    return error;
  if (ErrorCode error = suites::Raster()->GetRasterMatrix(raster, &image->matrix)) return error;
  return suites::RealMath()->InvertMatrix(&image->matrix, &image->inverseMatrix);
}

ErrorCode ReadRasterPixels(OffscreenImage* image, const PixelRect& rect) {
  if (ErrorCode error = FillFromRaster(image, rect)) {
    image->Release();
    return error;
  }
  return kNoError;
}

ErrorCode WriteRasterPixels(const OffscreenImage& image, const PixelRect& rect) {
  if (!image.HasPixels() || image.art == nullptr) return kOffscreenImageError;
  const int16_t colorSpace = ColorSpaceOf(image.description);
  Placement placement{};
  if (ErrorCode error = PlacementFor(colorSpace, &placement)) return error;
  const int16_t rasterDepth = image.description.bitsPerPixel;
  // The last branch is CMYK, as PlacementFor has already refused other colour spaces. RGB pairs 32
  // with 24 because the image's fourth byte has no channel in the raster.
  const bool fits = colorSpace == kRasterColorSpaceGrey  ? image.Depth() == rasterDepth
                    : colorSpace == kRasterColorSpaceRgb ? image.Depth() == 32 && rasterDepth == 24
                                                         : image.Depth() == 32 && rasterDepth == 32;
  if (!fits) return kRasterBitsError;

  // CMYK is converted in a copy, so that the image stays as it was.
  uint8_t* data = image.Data();
  // Declared outside the branch because data may point into it until SetRasterTile has returned.
  HostBlock converted;
  if (colorSpace == kRasterColorSpaceCmyk) {
    const size_t bytes = static_cast<size_t>(image.Stride()) * static_cast<size_t>(image.Height());
    if (ErrorCode error = converted.Allocate(bytes, kOffscreenPixelsBlockName)) return error;
    data = static_cast<uint8_t*>(converted.Data());
    std::memcpy(data, image.Data(), bytes);
    // The reverse of reading: the bytes go back to alpha first before the host converts them.
    ReversePixelBytes(data, bytes / 4);
    if (ErrorCode error = suites::ColorConversion()->ConvertArgbToCmyk(data, static_cast<int32_t>(bytes / 4)))
      return error;
  }
  const RasterTile tile = TileOf(data, image, placement);
  const RasterSlice rasterSlice = SliceOf(rect, placement);
  const RasterSlice tileSlice = SliceOf(tile.bounds, placement);
  return suites::Raster()->SetRasterTile(image.art, &rasterSlice, &tile, &tileSlice);
}

// Corners are met by both loops and so weigh double. A 5 by 5 image has w = h = 4 and takes 16
// samples from 12 positions, with (0, 0), (3, 0), (0, 3) and (3, 3) counted twice.
ErrorCode BorderAverage(const OffscreenImage& image, PixelColor* average) {
  const int32_t w = image.Width() - 1;
  const int32_t h = image.Height() - 1;
  uint64_t red = 0;
  uint64_t green = 0;
  uint64_t blue = 0;
  uint64_t samples = 0;
  const auto sample = [&](int32_t x, int32_t y) {
    PixelColor color;
    if (image.GetPixelColor(image.GetPixel(x, y), &color)) {
      red += color.red;
      green += color.green;
      blue += color.blue;
    }
    // Outside the test, so a pixel without a colour pulls the mean towards black: 8 of 16 samples
    // at red 60000 and 8 colourless give 30000.
    ++samples;
  };
  for (int32_t x = 0; x < w; ++x) {
    sample(x, 0);
    sample(x, h - 1);
  }
  for (int32_t y = 0; y < h; ++y) {
    sample(0, y);
    sample(w - 1, y);
  }
  *average = PixelColor{};
  if (samples > 0) {
    average->red = static_cast<uint16_t>(red / samples);
    average->green = static_cast<uint16_t>(green / samples);
    average->blue = static_cast<uint16_t>(blue / samples);
  }
  return kNoError;
}

bool RasterPixelUnder(const OffscreenImage& image, RealPoint point, int32_t* x, int32_t* y) {
  RealPoint rasterPoint{};
  // Takes the document point into raster space, where v still points up; negating it gives rows
  // that count down. A result of (12.7, -3.2) is column 12, row 3.
  suites::RealMath()->TransformPoint(&image.inverseMatrix, &point, &rasterPoint);
  const float column = std::trunc(rasterPoint.h);
  const float row = std::trunc(-rasterPoint.v);
  // Compared as floats first: a float beyond int32's range must not be converted.
  const PixelRect& bounds = image.description.bounds;
  // Written as a negated conjunction so that NaN, which fails every comparison, is rejected too.
  if (!(column >= static_cast<float>(bounds.left) && column < static_cast<float>(bounds.right) &&
        row >= static_cast<float>(bounds.top) && row < static_cast<float>(bounds.bottom)))
    return false;
  *x = static_cast<int32_t>(column);
  *y = static_cast<int32_t>(row);
  // Tested again in integers because a bound beyond 2^24 may round when made a float: 16777217
  // becomes 16777216. x and y may therefore be set even when the result is false.
  return PointInRect(bounds, *x, *y);
}

}  // namespace contorneum
