// The raster and colour suites over the document model: "AI Raster Suite" 4
// (description, matrix, bounding box, tile transfer), "AI Color Conversion
// Suite" 5 and "AI Custom Color Suite" 4 (the host's swatches). "AI Rasterize
// Suite" 4 is in rasterize_suite.cpp.
//
// The tile transfer checks everything the caller hands it before a byte moves:
// both slices inside their raster and tile, of one size, the channel range
// inside the raster's channels, every channel offset inside a tile pixel and a
// tile row long enough for the tile's bounds. Raster rows hold their channels
// interleaved (RasterArt); the tile puts channel firstChannel + i at byte
// channelOffsets[i] of its pixel. 1-bit rasters move packed bits, most
// significant first, in both the raster and the tile.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "suites/art_handle.h"
#include "suites/suite_call.h"
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

constexpr int32_t kMaxTileChannels = 4;  // RasterTile::channelOffsets

::PixelRect ToInterface(const PixelRect& rect) {
  return ::PixelRect{rect.left, rect.top, rect.right, rect.bottom};
}

int64_t Width(const ::PixelRect& rect) {
  return int64_t{rect.right} - rect.left;
}
int64_t Height(const ::PixelRect& rect) {
  return int64_t{rect.bottom} - rect.top;
}

// inner is well formed (possibly empty) and lies within outer.
bool Within(const ::PixelRect& inner, const ::PixelRect& outer) {
  return inner.left <= inner.right && inner.top <= inner.bottom && inner.left >= outer.left &&
         inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

const RasterArt* FindRaster(Host& host, ArtHandle raster) {
  return host.document().Art().Raster(FromArtHandle(raster));
}

// Where one transfer reads and writes, once everything has been checked.
struct TransferPlan {
  int32_t width = 0;   // pixels per row
  int32_t height = 0;  // rows
  bool oneBit = false;
  // Raster side: the first row's buffer index, the first pixel's column and
  // the first channel's byte within a raster pixel.
  int32_t rasterRow = 0;
  int32_t rasterColumn = 0;
  int32_t rasterBytesPerPixel = 0;
  int32_t firstChannel = 0;
  // Tile side: the slice's first row and the byte or bit of its first pixel.
  uint8_t* tileRow0 = nullptr;
  int64_t tileBytesPerRow = 0;
  int64_t tileColumn = 0;  // pixels from the tile row's start
  int32_t tileBytesPerPixel = 0;
  int32_t channelCount = 0;
  int16_t channelOffsets[kMaxTileChannels] = {};
};

ErrorCode PlanTransfer(const RasterArt& raster, const RasterSlice* rasterSlice, const RasterTile* tile,
                       const RasterSlice* tileSlice, TransferPlan* plan) {
  if (rasterSlice == nullptr || tile == nullptr || tileSlice == nullptr || tile->data == nullptr)
    return kBadParameterError;
  if (raster.Pixels().empty()) return kBadParameterError;
  const ::PixelRect& source = rasterSlice->bounds;
  const ::PixelRect& target = tileSlice->bounds;
  if (!Within(source, ToInterface(raster.PixelBounds())) || !Within(target, tile->bounds))
    return kBadParameterError;
  if (Width(source) != Width(target) || Height(source) != Height(target)) return kBadParameterError;

  const RasterFormat& format = raster.Format();
  const int32_t first = rasterSlice->firstChannel;
  const int32_t last = rasterSlice->lastChannel;
  if (first != tileSlice->firstChannel || last != tileSlice->lastChannel) return kBadParameterError;
  if (first < 0 || last < first || last >= format.ChannelCount() || last - first >= kMaxTileChannels)
    return kBadParameterError;
  if (tile->bytesPerPlane != 0 || tile->bytesPerRow <= 0) return kBadParameterError;

  plan->oneBit = format.bitsPerChannel == 1;
  const int64_t tileWidth = Width(tile->bounds);
  if (plan->oneBit) {
    if ((tileWidth + 7) / 8 > tile->bytesPerRow) return kBadParameterError;
  } else {
    if (tile->bytesPerPixel <= 0 || tileWidth * tile->bytesPerPixel > tile->bytesPerRow)
      return kBadParameterError;
    for (int32_t i = 0; i <= last - first; ++i) {
      if (tile->channelOffsets[i] < 0 || tile->channelOffsets[i] >= tile->bytesPerPixel)
        return kBadParameterError;
      plan->channelOffsets[i] = tile->channelOffsets[i];
    }
  }

  plan->width = static_cast<int32_t>(Width(source));
  plan->height = static_cast<int32_t>(Height(source));
  plan->rasterRow = source.top - raster.PixelBounds().top;
  plan->rasterColumn = source.left - raster.PixelBounds().left;
  plan->rasterBytesPerPixel = format.ChannelCount();
  plan->firstChannel = first;
  plan->tileBytesPerRow = tile->bytesPerRow;
  plan->tileRow0 =
      static_cast<uint8_t*>(tile->data) + (int64_t{target.top} - tile->bounds.top) * tile->bytesPerRow;
  plan->tileColumn = int64_t{target.left} - tile->bounds.left;
  plan->tileBytesPerPixel = tile->bytesPerPixel;
  plan->channelCount = last - first + 1;
  return kNoError;
}

bool GetBit(const uint8_t* row, int64_t x) {
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}
void SetBit(uint8_t* row, int64_t x, bool value) {
  const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
  row[x >> 3] = value ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
}

// Copies width bits from bit fromX of from to bit toX of to; the bits of to
// around them stay. Whole bytes when both start on a byte.
void CopyBits(const uint8_t* from, int64_t fromX, uint8_t* to, int64_t toX, int32_t width) {
  if (fromX % 8 == 0 && toX % 8 == 0) {
    const int32_t wholeBytes = width / 8;
    std::memcpy(to + toX / 8, from + fromX / 8, static_cast<size_t>(wholeBytes));
    if (const int32_t rest = width % 8; rest != 0) {
      const uint8_t mask = static_cast<uint8_t>(0xFF00u >> rest);
      uint8_t& last = to[toX / 8 + wholeBytes];
      last = static_cast<uint8_t>((last & ~mask) | (from[fromX / 8 + wholeBytes] & mask));
    }
    return;
  }
  for (int32_t x = 0; x < width; ++x) SetBit(to, toX + x, GetBit(from, fromX + x));
}

// Moves one row of 8-bit channels between raster and tile pixels; RasterByte
// is const when reading the raster.
template <bool kToTile, typename RasterByte>
void CopyChannelRow(const TransferPlan& plan, RasterByte* rasterPixel, uint8_t* tilePixel) {
  // Same layout on both sides (CMYK into 4-byte pixels, grey into bytes): one copy.
  bool sameLayout = plan.firstChannel == 0 && plan.channelCount == plan.rasterBytesPerPixel &&
                    plan.tileBytesPerPixel == plan.rasterBytesPerPixel;
  for (int32_t c = 0; sameLayout && c < plan.channelCount; ++c) sameLayout = plan.channelOffsets[c] == c;
  if (sameLayout) {
    const size_t bytes = static_cast<size_t>(plan.width) * plan.rasterBytesPerPixel;
    if constexpr (kToTile) {
      std::memcpy(tilePixel, rasterPixel, bytes);
    } else {
      std::memcpy(rasterPixel, tilePixel, bytes);
    }
    return;
  }
  for (int32_t x = 0; x < plan.width; ++x) {
    for (int32_t c = 0; c < plan.channelCount; ++c) {
      if constexpr (kToTile) {
        tilePixel[plan.channelOffsets[c]] = rasterPixel[c];
      } else {
        rasterPixel[c] = tilePixel[plan.channelOffsets[c]];
      }
    }
    rasterPixel += plan.rasterBytesPerPixel;
    tilePixel += plan.tileBytesPerPixel;
  }
}

// Raster is const RasterArt when reading into the tile, RasterArt when writing.
template <bool kToTile, typename Raster>
void Transfer(const TransferPlan& plan, Raster& raster) {
  for (int32_t y = 0; y < plan.height; ++y) {
    auto* rasterData = raster.RowData(plan.rasterRow + y);
    uint8_t* tileData = plan.tileRow0 + y * plan.tileBytesPerRow;
    if (plan.oneBit) {
      if constexpr (kToTile) {
        CopyBits(rasterData, plan.rasterColumn, tileData, plan.tileColumn, plan.width);
      } else {
        CopyBits(tileData, plan.tileColumn, rasterData, plan.rasterColumn, plan.width);
      }
      continue;
    }
    CopyChannelRow<kToTile>(
        plan, rasterData + int64_t{plan.rasterColumn} * plan.rasterBytesPerPixel + plan.firstChannel,
        tileData + plan.tileColumn * plan.tileBytesPerPixel);
  }
}

// a * b / 255 for bytes, rounded to nearest.
uint8_t Multiply255(int32_t a, int32_t b) {
  return static_cast<uint8_t>((a * b + 127) / 255);
}

float Clamp01(float value) {
  return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

extern "C" {

static ErrorCode RasterGetDescription(ArtHandle raster, RasterDescription* description) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const RasterArt* art = FindRaster(host, raster);
    if (art == nullptr || description == nullptr) return kBadParameterError;
    const RasterFormat& format = art->Format();
    RasterDescription result{};
    result.flags = static_cast<uint16_t>(art->Flags());
    result.bounds = ToInterface(art->PixelBounds());
    result.bytesPerRow = art->BytesPerRow();
    result.colorSpace = static_cast<int16_t>(static_cast<int16_t>(format.colorSpace) |
                                             (format.alpha ? kRasterColorSpaceAlphaFlag : 0));
    result.bitsPerPixel = static_cast<int16_t>(format.BitsPerPixel());
    *description = result;
    return kNoError;
  });
}

static ErrorCode RasterGetMatrix(ArtHandle raster, RealMatrix* matrix) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const RasterArt* art = FindRaster(host, raster);
    if (art == nullptr || matrix == nullptr) return kBadParameterError;
    const ArtMatrix& m = art->Matrix();
    *matrix = RealMatrix{m.a, m.b, m.c, m.d, m.tx, m.ty};
    return kNoError;
  });
}

static ErrorCode RasterGetBoundingBox(ArtHandle raster, RealRect* bounds) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const RasterArt* art = FindRaster(host, raster);
    if (art == nullptr || bounds == nullptr) return kBadParameterError;
    *bounds = art->Bounds().value_or(RealRect{0, 0, 0, 0});
    return kNoError;
  });
}

static ErrorCode RasterGetTile(ArtHandle raster, const RasterSlice* rasterSlice, const RasterTile* tile,
                               const RasterSlice* tileSlice) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const RasterArt* art = FindRaster(host, raster);
    if (art == nullptr) return kBadParameterError;
    TransferPlan plan;
    if (const ErrorCode error = PlanTransfer(*art, rasterSlice, tile, tileSlice, &plan); error != kNoError)
      return error;
    Transfer<true>(plan, *art);
    return kNoError;
  });
}

static ErrorCode RasterSetTile(ArtHandle raster, const RasterSlice* rasterSlice, const RasterTile* tile,
                               const RasterSlice* tileSlice) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const RasterArt* art = FindRaster(host, raster);
    if (art == nullptr) return kBadParameterError;
    TransferPlan plan;
    if (const ErrorCode error = PlanTransfer(*art, rasterSlice, tile, tileSlice, &plan); error != kNoError)
      return error;
    // Only now: a refused call must leave the document unchanged.
    RasterArt* edited = host.document().Art().EditRaster(FromArtHandle(raster));
    if (edited == nullptr) return kOutOfMemoryError;
    Transfer<false>(plan, *edited);
    return kNoError;
  });
}

// The naive conversion without a colour profile: red = 255 (1 - c)(1 - k) and
// likewise green from magenta and blue from yellow, with c, k in 0..1.
static ErrorCode ColorCmykToArgb(uint8_t* pixels, int32_t count) {
  if (count < 0 || (pixels == nullptr && count > 0)) return kBadParameterError;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* pixel = pixels + int64_t{i} * 4;
    const int32_t white = 255 - pixel[3];
    const uint8_t red = Multiply255(255 - pixel[0], white);
    const uint8_t green = Multiply255(255 - pixel[1], white);
    const uint8_t blue = Multiply255(255 - pixel[2], white);
    pixel[0] = 255;
    pixel[1] = red;
    pixel[2] = green;
    pixel[3] = blue;
  }
  return kNoError;
}

// Its inverse with all the grey in black: k = 1 - max(r, g, b), c = (max - r) /
// max and likewise; black is (0, 0, 0, 1). RGB to CMYK and back gives the same
// bytes within 1.
static ErrorCode ColorArgbToCmyk(uint8_t* pixels, int32_t count) {
  if (count < 0 || (pixels == nullptr && count > 0)) return kBadParameterError;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* pixel = pixels + int64_t{i} * 4;
    const int32_t red = pixel[1];
    const int32_t green = pixel[2];
    const int32_t blue = pixel[3];
    const int32_t brightest = std::max({red, green, blue});
    if (brightest == 0) {
      pixel[0] = pixel[1] = pixel[2] = 0;
      pixel[3] = 255;
      continue;
    }
    pixel[0] = static_cast<uint8_t>(((brightest - red) * 255 + brightest / 2) / brightest);
    pixel[1] = static_cast<uint8_t>(((brightest - green) * 255 + brightest / 2) / brightest);
    pixel[2] = static_cast<uint8_t>(((brightest - blue) * 255 + brightest / 2) / brightest);
    pixel[3] = static_cast<uint8_t>(255 - brightest);
  }
  return kNoError;
}

static ErrorCode ColorCmykToRgb(const float cmyk[4], float rgb[3]) {
  if (cmyk == nullptr || rgb == nullptr) return kBadParameterError;
  const float white = 1.0f - Clamp01(cmyk[3]);
  for (int i = 0; i < 3; ++i) rgb[i] = (1.0f - Clamp01(cmyk[i])) * white;
  return kNoError;
}

static ErrorCode CustomColorGet(CustomColorRef color, HostColor* definition, char* name, int32_t capacity) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const Swatch* swatch = host.FindSwatch(color);
    if (swatch == nullptr || (name != nullptr && capacity <= 0)) return kBadParameterError;
    if (definition != nullptr) *definition = swatch->definition;
    if (name != nullptr) {
      const size_t length = std::min(swatch->name.size(), static_cast<size_t>(capacity) - 1);
      std::memcpy(name, swatch->name.data(), length);
      name[length] = '\0';
    }
    return kNoError;
  });
}

}  // extern "C"

constexpr RasterSuite kRasterSuite{kRasterSuiteVersion,  RasterGetDescription, RasterGetMatrix,
                                   RasterGetBoundingBox, RasterGetTile,        RasterSetTile};
constexpr ColorConversionSuite kColorConversionSuite{kColorConversionSuiteVersion, ColorCmykToArgb,
                                                     ColorArgbToCmyk, ColorCmykToRgb};
constexpr CustomColorSuite kCustomColorSuite{kCustomColorSuiteVersion, CustomColorGet};

}  // namespace

const RasterSuite* RasterSuiteTable() {
  return &kRasterSuite;
}
const ColorConversionSuite* ColorConversionSuiteTable() {
  return &kColorConversionSuite;
}
const CustomColorSuite* CustomColorSuiteTable() {
  return &kCustomColorSuite;
}

}  // namespace contorneum::host
