// The offscreen image that all image analysis works on: a rectangle of 1, 4,
// 8, 16 or 32-bit pixels in memory, an optional palette of up to 256 colours,
// the description of the raster art it came from, and a pixel reader and
// writer bound to its depth.
//
// Layout. Row r starts at Row(r) = Data() + r * Stride(); row 0 is the top row
// of the image (the first row read from the raster). Rows are padded to a
// multiple of 4 bytes. Pixel x of a row:
//   1 bit:   byte x >> 3, bit 7 - (x & 7), most significant bit first;
//   4 bits:  byte x >> 1, high nibble for even x, low nibble for odd x;
//   8 bits:  byte x, a palette index;
//   16 bits: little-endian word at 2x, red bits 10-14, green 5-9, blue 0-4,
//            bit 15 ignored;
//   32 bits: little-endian word at 4x (bytes blue, green, red, fourth): red in
//            bits 16-23, green 8-15, blue 0-7.
//
// Memory. The pixels are a fixed block of the host's blocks service rather
// than a MemHandle: every scanning stage keeps a pointer to the rows for the
// whole of a run, and a fixed block never moves, so no lock has to be held
// across a scan. The description block "ContorneumOffscreenData" holds a
// 40-byte bitmap header (height negative: rows top-down) and the palette.
// Both blocks are released in Release(), which the destructor calls, so every
// path that leaves a scope holding an image frees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "contorneum/colour_types.h"
#include "contorneum/raster_suites.h"
#include "raster/bitmap_header.h"
#include "raster/handle_array.h"  // kPixelOutside
#include "raster/pixel_rect.h"

namespace contorneum {

// No colour is decided yet for a pixel holding this value (regions).
inline constexpr uint32_t kPixelUnset = 0x20000000;

// The name of the block that holds the header and palette of an image.
inline constexpr const char* kOffscreenDataBlockName = "ContorneumOffscreenData";
// The debugging label of an image's pixel block.
inline constexpr const char* kOffscreenPixelsBlockName = "ContorneumOffscreenPixels";

// The colour table of a palettised image, given by the caller: the raster
// layer knows nothing of the colour list or of the user's method.
struct ImagePalette {
  std::vector<PaletteEntry> entries;
  bool singleEntryAllowed = false;  // a Mask Path mask is made from one colour
};

class OffscreenImage {
 public:
  using GetPixelProc = uint32_t (*)(const OffscreenImage& image, int32_t x, int32_t y);
  using SetPixelProc = void (*)(const OffscreenImage& image, int32_t x, int32_t y, uint32_t value);
  using PixelColorProc = bool (*)(const OffscreenImage& image, uint32_t value, PixelColor* color);

  // Owns nothing: no pixels, every pixel reads as kPixelOutside.
  OffscreenImage();
  ~OffscreenImage() { Release(); }
  OffscreenImage(const OffscreenImage&) = delete;
  OffscreenImage& operator=(const OffscreenImage&) = delete;

  // --- The raster the image describes (filled by DescribeRaster) -------------
  ArtHandle art = nullptr;
  RasterDescription description{};
  RealRect artBounds{};          // document space
  RealRect rasterBoundingBox{};  // document space
  RealMatrix matrix{};           // raster point (x, -row) to the document
  RealMatrix inverseMatrix{};    // document to raster point

  // --- Life -------------------------------------------------------------------
  // Makes pixels of the rectangle's width and height (not cleared), the
  // description block and the palette, then refreshes. The pixel rectangle
  // becomes (0, 0, width, height).
  //   With a palette (made from the colour list by MakeImagePalette,
  //   colours/colour_list.h): depth 0, 1, 4 or 8, else kRasterBitsError; more
  //   than 256 entries, fewer than 2 (unless the palette allows a single
  //   entry) or a depth too small for the entries give kRasterBitsError.
  //   Depth 0 picks 1 bit for up to 2 entries, 4 bits for up to 16, else 8.
  //   Without: colorSpace grey (depth 0 is 1; 1, 4, 8) with a grey ramp whose
  //   entry 0 is white and last entry black; RGB (0 is 32; 16, 32); CMYK (0 or
  //   32); another depth kRasterBitsError, another space kRasterTypeError.
  // An empty rectangle gives kOffscreenImageError. On any failure the image
  // holds no pixels and the error is returned. Releases what it held before.
  [[nodiscard]] ErrorCode Create(const PixelRect& rect, int16_t colorSpace, int16_t requestedDepth,
                                 const ImagePalette* palette);
  // Re-reads the pixel pointer, stride, depth and rectangle from the blocks
  // and binds the accessors to the depth; kRasterBitsError for a depth that
  // has none (the image then reads as empty).
  [[nodiscard]] ErrorCode Refresh();
  // Frees the pixels and the description block and clears the pixel fields
  // and the palette source; the raster fields above are kept, so that a
  // described image can be read again. Safe on an empty image.
  void Release();
  // Release() and the raster fields cleared: the default state.
  void Reset();
  // Sets every byte of the pixels, padding included, to 0.
  void Clear();

  // --- Pixels -----------------------------------------------------------------
  bool HasPixels() const { return data_ != nullptr; }
  uint8_t* Data() const { return data_; }
  uint8_t* Row(int32_t y) const { return data_ + static_cast<ptrdiff_t>(y) * stride_; }
  int32_t Stride() const { return stride_; }  // bytes per row
  int16_t Depth() const { return depth_; }    // 0 while empty
  const PixelRect& Rect() const { return rect_; }
  int32_t Width() const { return rect_.right - rect_.left; }
  int32_t Height() const { return rect_.bottom - rect_.top; }

  // The value at (x, y), or kPixelOutside outside Rect().
  uint32_t GetPixel(int32_t x, int32_t y) const { return getPixel_(*this, x, y); }
  // Writes the value's low bits (1 bit: bit 0; 4 bits: the low nibble; 16
  // bits: the low word); nothing outside Rect().
  void SetPixel(int32_t x, int32_t y, uint32_t value) const { setPixel_(*this, x, y, value); }
  GetPixelProc PixelReader() const { return getPixel_; }
  SetPixelProc PixelWriter() const { return setPixel_; }

  // Bits of a 1-bit image by position: the test gives false outside Rect(),
  // the writers do nothing there.
  bool TestMaskBit(int32_t x, int32_t y) const;
  void SetMaskBit(int32_t x, int32_t y) const;
  void ClearMaskBit(int32_t x, int32_t y) const;
  void ToggleMaskBit(int32_t x, int32_t y) const;

  // --- Colours ----------------------------------------------------------------
  // True, with the colour in *color, when the value has one: a palette index
  // below the entry count (each byte as byte * 257); without a palette a
  // 32-bit value's bytes (as above) or a 16-bit value's 5-bit channels (v *
  // 65535 / 31). kPixelOutside, kPixelUnset and other depths have none.
  bool GetPixelColor(uint32_t value, PixelColor* color) const { return pixelColor_(*this, value, color); }
  // The palette index nearest to the colour by squared distance over the
  // high bytes of its channels, the first of equally near entries; or
  // kPixelOutside when the image has no palette.
  uint32_t NearestIndex(const PixelColor& color) const;

  // --- Palette ----------------------------------------------------------------
  int32_t PaletteCount() const { return paletteCount_; }
  // The entries, or null without a palette; valid until Release().
  const PaletteEntry* Palette() const { return palette_; }
  // Copies up to capacity entries into entries; returns how many.
  int32_t ReadPalette(PaletteEntry* entries, int32_t capacity) const;
  // Replaces the first count entries; kBadParameterError when count is
  // negative or more than PaletteCount().
  [[nodiscard]] ErrorCode WritePalette(const PaletteEntry* entries, int32_t count);

  // The description block: the bitmap header and the palette; null while empty.
  const BitmapHeader* Header() const { return static_cast<const BitmapHeader*>(descriptionBlock_); }

 private:
  void BindEmpty();
  [[nodiscard]] ErrorCode Build(int32_t width, int32_t height, int16_t depth, int32_t stride,
                                int32_t paletteCount, const ImagePalette* palette);

  void* descriptionBlock_ = nullptr;
  void* pixelBlock_ = nullptr;
  uint8_t* data_ = nullptr;
  int32_t stride_ = 0;  // 32 bits rather than 16: a 32-bit image wider than 8191 pixels stays addressable
  int16_t depth_ = 0;
  PixelRect rect_{};
  PaletteEntry* palette_ = nullptr;
  int32_t paletteCount_ = 0;
  GetPixelProc getPixel_;
  SetPixelProc setPixel_;
  PixelColorProc pixelColor_;
};

// Copies sourceRect of source into destinationRect of destination: every
// destination pixel receives the colour of its source pixels in the
// destination's format (into a palettised destination the nearest index).
// Equal sizes map pixel to pixel. When the destination is smaller, source
// column sx falls onto destination column (sx * dw) / sw, rows likewise, and
// the colours that fall together are combined with a bitwise AND of their
// 8-bit red, green and blue, which keeps dark pixels over light ones: for an
// exact half these are 2 x 2 blocks; for an odd source size halved upwards
// ((s + 1) / 2) the last column (row) is a block of its own. A larger
// destination repeats source pixels. Source pixels without a colour (outside
// the source, an index past its palette) take no part; a destination pixel
// that receives none keeps its value. kOffscreenImageError when either image
// has no pixels.
[[nodiscard]] ErrorCode CopyImage(const OffscreenImage& source, const PixelRect& sourceRect,
                                  const OffscreenImage& destination, const PixelRect& destinationRect);

// Each destination pixel's colour becomes its bitwise OR, channel by channel
// on 8-bit channels, with the colour of the corresponding source pixel (the
// first of those that CopyImage would combine); pixels where either side has
// no colour keep their value. kOffscreenImageError when either image has no
// pixels.
[[nodiscard]] ErrorCode OrCopyImage(const OffscreenImage& destination, const PixelRect& destinationRect,
                                    const OffscreenImage& source, const PixelRect& sourceRect);

}  // namespace contorneum
