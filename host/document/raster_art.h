// Raster art: pixels in the colour space and depth they were read in, their
// pixel bounds and the matrix that places them in the document.
//
// Pixel space has x to the right and rows growing downwards. Rows are stored
// top to bottom, back to back, BytesPerRow() apart; a row holds Width() pixels
// of BitsPerPixel() bits, 1-bit rows packed most significant bit first, and is
// padded with zero bits to a whole byte. A 1-bit grey bit is ink: 1 is black
// and 0 white (as in PBM, and as the plug-in's 1-bit grey images whose palette
// entry 0 is white and entry 1 black), whatever the inverted flag says; the
// readers convert formats whose 1 is white. Channels of a pixel are interleaved in
// the order grey; red, green, blue; or cyan, magenta, yellow, black; then alpha
// when there is one.
#ifndef CONTORNEUM_HOST_DOCUMENT_RASTER_ART_H
#define CONTORNEUM_HOST_DOCUMENT_RASTER_ART_H

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "contorneum/error_codes.h"
#include "contorneum/types.h"
#include "document/art_matrix.h"

namespace contorneum::host {

// Pixel space: one unit per pixel, rows growing downwards.
struct PixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Numbered as the raster description reports them.
enum class RasterColorSpace : uint8_t { kGrey = 0, kRgb = 1, kCmyk = 2 };

// 8-bit grey samples are ink (0 white) unless this flag says they are
// luminance (0 black), which is how the image readers store them; 1-bit
// rasters are always ink and ignore it.
inline constexpr uint32_t kRasterInvertedFlag = 0x0004;

// Refused above this, so that sizes stay far from overflow in any int32
// arithmetic of a caller (rows times stride included).
inline constexpr int64_t kMaxRasterBytes = int64_t{1} << 30;

// Grey is 1 or 8 bits per channel; RGB and CMYK are 8. Alpha is 8 bits.
struct RasterFormat {
  RasterColorSpace colorSpace = RasterColorSpace::kGrey;
  uint8_t bitsPerChannel = 8;
  bool alpha = false;

  bool IsValid() const;
  int32_t ChannelCount() const;  // alpha included
  int32_t BitsPerPixel() const;
  friend bool operator==(const RasterFormat&, const RasterFormat&) = default;
};

class RasterArt {
 public:
  RasterArt() = default;  // no pixels, 0 by 0, identity matrix

  // Allocates zeroed pixels for the bounds. kBadParameterError for an invalid
  // format or empty bounds, kOutOfMemoryError above kMaxRasterBytes or when
  // the allocation fails; on error the raster is unchanged.
  [[nodiscard]] ErrorCode Allocate(const RasterFormat& format, const PixelRect& bounds);

  const RasterFormat& Format() const { return format_; }
  const PixelRect& PixelBounds() const { return bounds_; }
  int32_t Width() const { return bounds_.right - bounds_.left; }
  int32_t Height() const { return bounds_.bottom - bounds_.top; }
  int32_t BytesPerRow() const { return bytesPerRow_; }

  // Row rowIndex of the buffer (0 is the row PixelBounds().top), BytesPerRow()
  // bytes, or null outside 0..Height()-1.
  uint8_t* RowData(int32_t rowIndex);
  const uint8_t* RowData(int32_t rowIndex) const;
  std::span<const uint8_t> Pixels() const { return pixels_; }
  std::span<uint8_t> Pixels() { return pixels_; }

  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }

  const ArtMatrix& Matrix() const { return matrix_; }
  void SetMatrix(const ArtMatrix& matrix) { matrix_ = matrix; }

  // The document point of pixel-space point (x, row): the matrix applied to
  // the raster point (x, -row). A pixel's top-left corner is (x, row), its
  // centre (x + 0.5, row + 0.5).
  RealPoint PixelToDocument(float x, float row) const;
  // The transformed corners of the pixel bounds; nothing without pixels.
  std::optional<RealRect> Bounds() const;

  friend bool operator==(const RasterArt&, const RasterArt&) = default;

 private:
  RasterFormat format_;
  PixelRect bounds_;
  int32_t bytesPerRow_ = 0;
  std::vector<uint8_t> pixels_;
  uint32_t flags_ = 0;
  ArtMatrix matrix_;
};

}  // namespace contorneum::host

#endif
