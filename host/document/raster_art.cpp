/*
 * Stores pixels as rows packed one after another in a single zeroed buffer and maps them into
 * document space through a matrix. Allocate fixes the format, bounds and row stride together, and
 * RowData relies on that stride to find a row.
 */
#include "document/raster_art.h"

#include <new>

namespace contorneum::host {

bool RasterFormat::IsValid() const {
  switch (colorSpace) {
    case RasterColorSpace::kGrey:
      // One bit per channel is accepted only for grey without alpha, so every other valid format
      // has whole-byte channels.
      return bitsPerChannel == 8 || (bitsPerChannel == 1 && !alpha);
    case RasterColorSpace::kRgb:
    case RasterColorSpace::kCmyk:
      return bitsPerChannel == 8;
  }
  // Reached when colorSpace holds a number outside the enum.
  return false;
}

int32_t RasterFormat::ChannelCount() const {
  int32_t colour = 1;
  if (colorSpace == RasterColorSpace::kRgb) colour = 3;
  if (colorSpace == RasterColorSpace::kCmyk) colour = 4;
  return colour + (alpha ? 1 : 0);
}

int32_t RasterFormat::BitsPerPixel() const {
  return ChannelCount() * bitsPerChannel;
}

ErrorCode RasterArt::Allocate(const RasterFormat& format, const PixelRect& bounds) {
  if (!format.IsValid()) return kBadParameterError;
  // Widened before subtracting, since the distance between two 32-bit edges may not fit in 32
  // bits.
  const int64_t width = int64_t{bounds.right} - bounds.left;
  const int64_t height = int64_t{bounds.bottom} - bounds.top;
  if (width <= 0 || height <= 0) return kBadParameterError;
  // Rows are rounded up to whole bytes: 10 pixels at 1 bit give (10 + 7) / 8 = 2 bytes, and 10 RGB
  // pixels with alpha give 40.
  const int64_t bytesPerRow = (width * format.BitsPerPixel() + 7) / 8;
  // Dividing the limit avoids computing a product that could overflow.
  if (bytesPerRow > kMaxRasterBytes / height) return kOutOfMemoryError;
  try {
    // The new buffer is complete before any member changes, so a failed allocation keeps the old
    // image.
    std::vector<uint8_t> pixels(static_cast<size_t>(bytesPerRow * height), 0);
    pixels_.swap(pixels);
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
  format_ = format;
  bounds_ = bounds;
  bytesPerRow_ = static_cast<int32_t>(bytesPerRow);
  return kNoError;
}

uint8_t* RasterArt::RowData(int32_t rowIndex) {
  if (rowIndex < 0 || rowIndex >= Height()) return nullptr;
  return pixels_.data() + static_cast<size_t>(rowIndex) * bytesPerRow_;
}

const uint8_t* RasterArt::RowData(int32_t rowIndex) const {
  if (rowIndex < 0 || rowIndex >= Height()) return nullptr;
  return pixels_.data() + static_cast<size_t>(rowIndex) * bytesPerRow_;
}

RealPoint RasterArt::PixelToDocument(float x, float row) const {
  // Pixel rows grow downwards and v grows upwards, hence the sign change before the matrix,
  // matching Bounds.
  return matrix_.Apply(RealPoint{x, -row});
}

std::optional<RealRect> RasterArt::Bounds() const {
  if (pixels_.empty()) return std::nullopt;
  // Raster space is pixel space with the rows negated: top row -top is the larger v.
  const RealRect raster{static_cast<float>(bounds_.left), static_cast<float>(-bounds_.top),
                        static_cast<float>(bounds_.right), static_cast<float>(-bounds_.bottom)};
  return matrix_.TransformBounds(raster);
}

}  // namespace contorneum::host
