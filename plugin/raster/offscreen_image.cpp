/*
 * Holds an offscreen picture in two host blocks, one with a bitmap header and palette and one with
 * the pixel rows, and copies pictures between formats and sizes. Create picks depth and palette,
 * Build fills the description and Refresh derives the cached fields and binds the accessor
 * functions for that depth; before that, and after Release, accessors for an empty image are
 * bound. Copies turn source values into packed 8-bit colours, and a ValueEncoder turns those into
 * destination values. CopyImage tries the same-size path first and falls back to Transfer, which
 * scales and combines; OrCopyImage goes to Transfer directly.
 */
#include "raster/offscreen_image.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "frame/host_block.h"
#include "frame/host_suites.h"
#include "raster/pixel_codec.h"

namespace contorneum {
namespace {

// --- Readers and writers, one pair per depth -----------------------------------
// Each checks the position against the pixel rectangle itself, so that the
// caller's loop holds no test of the depth.

bool Inside(const OffscreenImage& image, int32_t x, int32_t y) {
  return PointInRect(image.Rect(), x, y);
}

// Bound while there are no pixels, so a call through the accessors needs no null test: reads give
// kPixelOutside, writes do nothing and no value has a colour.
uint32_t GetEmpty(const OffscreenImage&, int32_t, int32_t) {
  return kPixelOutside;
}
void SetEmpty(const OffscreenImage&, int32_t, int32_t, uint32_t) {}
bool ColorNone(const OffscreenImage&, uint32_t, PixelColor*) {
  return false;
}

// A position outside answers kPixelOutside instead of failing, so a caller looking at neighbours
// may step over the edge.
template <int Depth>
uint32_t GetWith(const OffscreenImage& image, int32_t x, int32_t y) {
  if (!Inside(image, x, y)) return kPixelOutside;
  return PixelCodec<Depth>::Read(image.Row(y), x);
}
template <int Depth>
void SetWith(const OffscreenImage& image, int32_t x, int32_t y, uint32_t value) {
  if (!Inside(image, x, y)) return;
  PixelCodec<Depth>::Write(image.Row(y), x, value);
}

// --- Colours of values ---------------------------------------------------------

uint16_t Widen8(uint32_t byte) {
  // Multiplying by 257 repeats the byte: 128 becomes 32896 (0x8080) and 255 becomes 65535. The
  // high byte is the original one, so Pack and NearestIndex get it back exactly.
  return static_cast<uint16_t>(byte * 257u);
}
// Maps 0 to 31 onto the full range: 31 gives 65535, 16 gives 33824. The top five bits of the
// result are the channel again, so a 16-bit pixel keeps its channels through Pack and Encode.
uint16_t Widen5(uint32_t channel) {
  return static_cast<uint16_t>(channel * 65535u / 31u);
}

bool ColorFromPalette(const OffscreenImage& image, uint32_t value, PixelColor* color) {
  // The unsigned comparison also turns away kPixelOutside and indices that the depth can hold but
  // the palette does not fill.
  if (value >= static_cast<uint32_t>(image.PaletteCount())) return false;
  const PaletteEntry& entry = image.Palette()[value];
  *color = PixelColor{0, Widen8(entry.red), Widen8(entry.green), Widen8(entry.blue)};
  return true;
}
bool ColorFrom32(const OffscreenImage&, uint32_t value, PixelColor* color) {
  // These two values are markers and have no colour, so the test comes before the bytes are taken
  // apart; without it kPixelOutside would read as black.
  if (value == kPixelOutside || value == kPixelUnset) return false;
  *color = PixelColor{0, Widen8((value >> 16) & 0xFFu), Widen8((value >> 8) & 0xFFu), Widen8(value & 0xFFu)};
  return true;
}
// Five bits a channel, red highest: 0x7C00 is full red.
bool ColorFrom16(const OffscreenImage&, uint32_t value, PixelColor* color) {
  if (value == kPixelOutside || value == kPixelUnset) return false;
  *color = PixelColor{0, Widen5((value >> 10) & 0x1Fu), Widen5((value >> 5) & 0x1Fu), Widen5(value & 0x1Fu)};
  return true;
}

struct DepthAccessors {
  int16_t depth;
  OffscreenImage::GetPixelProc get;
  OffscreenImage::SetPixelProc set;
};
constexpr DepthAccessors kAccessors[] = {
    {1, GetWith<1>, SetWith<1>},    {4, GetWith<4>, SetWith<4>},    {8, GetWith<8>, SetWith<8>},
    {16, GetWith<16>, SetWith<16>}, {32, GetWith<32>, SetWith<32>},
};

// Bytes per row, padded to 4, or -1 when the row cannot be addressed.
int64_t StrideFor(int32_t width, int32_t depth) {
  // A 1-bit row of 10 pixels takes (10 + 31) / 32 * 4 = 4 bytes, one of 33 pixels takes 8. The
  // product is formed in 64 bits because width times depth can exceed 32.
  const int64_t stride = (static_cast<int64_t>(width) * depth + 31) / 32 * 4;
  return stride <= std::numeric_limits<int32_t>::max() ? stride : -1;
}

// The grey ramp of 2^depth entries: entry 0 white, the last black.
void FillGreyRamp(PaletteEntry* palette, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // count is at least 2 here, as the smallest ramp is for 1 bit, so the division is defined.
    // With 16 entries, entry 1 is 14 * 255 / 15 = 238.
    const auto grey = static_cast<uint8_t>((count - 1 - i) * 255 / (count - 1));
    palette[i] = PaletteEntry{grey, grey, grey, 0};
  }
}

// The depth for a palette of n entries.
[[nodiscard]] ErrorCode ChoosePaletteDepth(int32_t n, bool singleEntryAllowed, int16_t requested,
                                           int16_t* depth) {
  if (requested != 0 && requested != 1 && requested != 4 && requested != 8) return kRasterBitsError;
  if (n > kMaxPaletteEntries) return kRasterBitsError;
  if (n < 2 && !singleEntryAllowed) return kRasterBitsError;
  int16_t chosen = requested;
  // Without a request the smallest depth that fits is taken: 2 entries give 1 bit, 3 to 16 give 4,
  // more give 8. A requested depth is kept even if it is larger than needed.
  if (chosen == 0) chosen = n <= 2 ? 1 : (n > 16 ? 8 : 4);
  // An index must be able to name every entry.
  if (n > (1 << chosen)) return kRasterBitsError;
  *depth = chosen;
  return kNoError;
}

[[nodiscard]] ErrorCode ChooseSpaceDepth(int16_t colorSpace, int16_t requested, int16_t* depth,
                                         int32_t* paletteCount) {
  switch (colorSpace) {
    case kRasterColorSpaceGrey:
      // Grey images are palettised: the count set here makes Build append a ramp of that many
      // entries, 2 for 1 bit and 256 for 8.
      if (requested == 0) requested = 1;
      if (requested != 1 && requested != 4 && requested != 8) return kRasterBitsError;
      *depth = requested;
      *paletteCount = 1 << requested;
      return kNoError;
    case kRasterColorSpaceRgb:
      if (requested == 0) requested = 32;
      if (requested != 16 && requested != 32) return kRasterBitsError;
      *depth = requested;
      *paletteCount = 0;
      return kNoError;
    case kRasterColorSpaceCmyk:
      if (requested != 0 && requested != 32) return kRasterBitsError;
      *depth = 32;
      *paletteCount = 0;
      return kNoError;
    default:
      return kRasterTypeError;
  }
}

}  // namespace

OffscreenImage::OffscreenImage() {
  BindEmpty();
}

void OffscreenImage::BindEmpty() {
  getPixel_ = GetEmpty;
  setPixel_ = SetEmpty;
  pixelColor_ = ColorNone;
}

// Drops the old picture before checking anything, so a refused request also leaves the image
// empty. The art, matrix and bounds fields are not touched; Reset clears those too. A palette,
// when given, decides the depth, and colorSpace is not looked at.
ErrorCode OffscreenImage::Create(const PixelRect& rect, int16_t colorSpace, int16_t requestedDepth,
                                 const ImagePalette* palette) {
  Release();
  const int32_t width = RectWidth(rect);
  const int32_t height = RectHeight(rect);
  if (width <= 0 || height <= 0) return kOffscreenImageError;

  int16_t depth = 0;
  int32_t paletteCount = 0;
  if (palette != nullptr) {
    if (palette->entries.size() > static_cast<size_t>(kMaxPaletteEntries)) return kRasterBitsError;
    paletteCount = static_cast<int32_t>(palette->entries.size());
    if (ErrorCode error =
            ChoosePaletteDepth(paletteCount, palette->singleEntryAllowed, requestedDepth, &depth))
      return error;
  } else {
    if (ErrorCode error = ChooseSpaceDepth(colorSpace, requestedDepth, &depth, &paletteCount)) return error;
  }

  // Both sizes are computed in 64 bits and must fit in int32_t, since the stride is stored as one
  // and the pixel size goes into the header. A stride of -1 makes the product negative and is
  // caught by its own test.
  const int64_t stride = StrideFor(width, depth);
  const int64_t imageSize = stride * height;
  if (stride < 0 || imageSize > std::numeric_limits<int32_t>::max()) return kOutOfMemoryError;

  // The blocks go straight into the image, so that one Release() frees
  // whatever a failure leaves behind.
  if (ErrorCode error = Build(width, height, depth, static_cast<int32_t>(stride), paletteCount, palette)) {
    Release();
    return error;
  }
  return kNoError;
}

// Writes header and palette but leaves the pixel block as the host delivered it; Clear gives it a
// defined content. On failure the blocks already allocated stay in the members for Create to
// release.
ErrorCode OffscreenImage::Build(int32_t width, int32_t height, int16_t depth, int32_t stride,
                                int32_t paletteCount, const ImagePalette* source) {
  const BlocksSuite* blocks = suites::Blocks();
  const size_t descriptionSize =
      sizeof(BitmapHeader) + sizeof(PaletteEntry) * static_cast<size_t>(paletteCount);
  const size_t imageSize = static_cast<size_t>(stride) * static_cast<size_t>(height);
  if (ErrorCode error = blocks->AllocateBlock(descriptionSize, kOffscreenDataBlockName, &descriptionBlock_))
    return error;
  if (ErrorCode error = blocks->AllocateBlock(imageSize, kOffscreenPixelsBlockName, &pixelBlock_))
    return error;

  BitmapHeader header{};
  header.headerSize = sizeof(BitmapHeader);
  header.width = width;
  header.height = -height;
  header.planes = 1;
  header.bitsPerPixel = static_cast<uint16_t>(depth);
  header.compression = 0;
  header.imageSize = static_cast<uint32_t>(imageSize);
  header.colorsUsed = static_cast<uint32_t>(paletteCount);
  std::memcpy(descriptionBlock_, &header, sizeof header);
  auto* palette = reinterpret_cast<PaletteEntry*>(static_cast<uint8_t*>(descriptionBlock_) + sizeof header);
  if (source != nullptr) {
    std::copy(source->entries.begin(), source->entries.end(), palette);
  } else if (paletteCount > 0) {
    FillGreyRamp(palette, paletteCount);
  }
  return Refresh();
}

// Rebuilds the cached fields from the two blocks. They are reset first, so the failures below
// leave an image that behaves as an empty one although its blocks may still exist.
ErrorCode OffscreenImage::Refresh() {
  data_ = nullptr;
  stride_ = 0;
  depth_ = 0;
  rect_ = PixelRect{};
  palette_ = nullptr;
  paletteCount_ = 0;
  BindEmpty();
  if (descriptionBlock_ == nullptr || pixelBlock_ == nullptr) return kOffscreenImageError;

  BitmapHeader header;
  std::memcpy(&header, descriptionBlock_, sizeof header);
  const int32_t height = header.height < 0 ? -header.height : header.height;
  const DepthAccessors* accessors = nullptr;
  for (const DepthAccessors& candidate : kAccessors) {
    if (candidate.depth == header.bitsPerPixel) accessors = &candidate;
  }
  if (accessors == nullptr || height == 0) return kRasterBitsError;

  data_ = static_cast<uint8_t*>(pixelBlock_);
  stride_ = static_cast<int32_t>(header.imageSize / static_cast<uint32_t>(height));
  depth_ = accessors->depth;
  rect_ = PixelRect{0, 0, header.width, height};
  paletteCount_ = static_cast<int32_t>(header.colorsUsed);
  palette_ = paletteCount_ > 0
                 ? reinterpret_cast<PaletteEntry*>(static_cast<uint8_t*>(descriptionBlock_) + sizeof header)
                 : nullptr;
  getPixel_ = accessors->get;
  setPixel_ = accessors->set;
  // A palette decides first, since the value is then an index whatever the depth. Without one,
  // depths other than 16 and 32 keep the binding that knows no colour.
  if (palette_ != nullptr) {
    pixelColor_ = ColorFromPalette;
  } else if (depth_ == 32) {
    pixelColor_ = ColorFrom32;
  } else if (depth_ == 16) {
    pixelColor_ = ColorFrom16;
  }
  return kNoError;
}

void OffscreenImage::Release() {
  // Without the suites (an image outliving the last message) the blocks stay
  // with the host, which reclaims them with the module.
  const BlocksSuite* blocks = suites::Blocks();
  // The pointers are cleared below in either case, so a second Release frees nothing twice and the
  // accessors no longer reach the freed rows.
  if (blocks != nullptr) {
    if (pixelBlock_ != nullptr) (void)blocks->FreeBlock(pixelBlock_);
    if (descriptionBlock_ != nullptr) (void)blocks->FreeBlock(descriptionBlock_);
  }
  pixelBlock_ = nullptr;
  descriptionBlock_ = nullptr;
  data_ = nullptr;
  stride_ = 0;
  depth_ = 0;
  rect_ = PixelRect{};
  palette_ = nullptr;
  paletteCount_ = 0;
  BindEmpty();
}

void OffscreenImage::Reset() {
  Release();
  art = nullptr;
  description = RasterDescription{};
  artBounds = RealRect{};
  rasterBoundingBox = RealRect{};
  matrix = RealMatrix{};
  inverseMatrix = RealMatrix{};
}

void OffscreenImage::Clear() {
  // Padding bytes are cleared with the pixels. Zero means white in a grey ramp, black in an RGB
  // image and the first entry of a given palette.
  if (data_ != nullptr) std::memset(data_, 0, static_cast<size_t>(stride_) * static_cast<size_t>(Height()));
}

// The leftmost pixel is the highest bit: x = 10 is byte 1, mask 0x80 >> 2 = 0x20. The mask
// functions check the position but not the depth, so they are meant for 1-bit images.
bool OffscreenImage::TestMaskBit(int32_t x, int32_t y) const {
  if (!PointInRect(rect_, x, y)) return false;
  return (Row(y)[x >> 3] & (0x80u >> (x & 7))) != 0;
}
void OffscreenImage::SetMaskBit(int32_t x, int32_t y) const {
  if (PointInRect(rect_, x, y)) Row(y)[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
}
void OffscreenImage::ClearMaskBit(int32_t x, int32_t y) const {
  if (PointInRect(rect_, x, y)) Row(y)[x >> 3] &= static_cast<uint8_t>(~(0x80u >> (x & 7)));
}
void OffscreenImage::ToggleMaskBit(int32_t x, int32_t y) const {
  if (PointInRect(rect_, x, y)) Row(y)[x >> 3] ^= static_cast<uint8_t>(0x80u >> (x & 7));
}

uint32_t OffscreenImage::NearestIndex(const PixelColor& color) const {
  if (palette_ == nullptr) return kPixelOutside;
  const int32_t red = color.red / 256;
  const int32_t green = color.green / 256;
  const int32_t blue = color.blue / 256;
  uint32_t best = 0;
  int32_t bestDistance = std::numeric_limits<int32_t>::max();
  for (int32_t i = 0; i < paletteCount_; ++i) {
    const int32_t dr = red - palette_[i].red;
    const int32_t dg = green - palette_[i].green;
    const int32_t db = blue - palette_[i].blue;
    const int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {  // strictly nearer: the first of a tie stays
      bestDistance = distance;
      best = static_cast<uint32_t>(i);
    }
  }
  return best;
}

int32_t OffscreenImage::ReadPalette(PaletteEntry* entries, int32_t capacity) const {
  // Without a palette the count is 0, so a null palette is not read. The result tells how many
  // entries were copied, which may be fewer than asked.
  const int32_t count = std::clamp(capacity, 0, paletteCount_);
  if (count > 0) std::memcpy(entries, palette_, sizeof(PaletteEntry) * static_cast<size_t>(count));
  return count;
}

ErrorCode OffscreenImage::WritePalette(const PaletteEntry* entries, int32_t count) {
  // The palette cannot grow, because its block was sized by Build. A shorter list replaces the
  // first entries and leaves the rest; the indices in the pixels are not remapped.
  if (count < 0 || count > paletteCount_) return kBadParameterError;
  if (count > 0) std::memcpy(palette_, entries, sizeof(PaletteEntry) * static_cast<size_t>(count));
  return kNoError;
}

// --- Copies ------------------------------------------------------------------------

namespace {

// Colours inside the copies are 8-bit red, green, blue packed as 0x00RRGGBB
// (the high bytes of PixelColor channels): every destination format keeps at
// most that much, so nothing is lost, and a bitwise AND or OR of two packed
// colours is the channel-by-channel operation.
constexpr uint32_t kNoColor = 0xFFFFFFFFu;

uint32_t Pack(const PixelColor& color) {
  return (static_cast<uint32_t>(color.red >> 8) << 16) | (static_cast<uint32_t>(color.green >> 8) << 8) |
         static_cast<uint32_t>(color.blue >> 8);
}

// The packed colour of a pixel value, or kNoColor.
uint32_t PackedColorOf(const OffscreenImage& image, uint32_t value) {
  PixelColor color;
  return image.GetPixelColor(value, &color) ? Pack(color) : kNoColor;
}

// Turns packed colours into destination values, remembering the last answer
// so that runs of one colour search the palette once.
class ValueEncoder {
 public:
  // Keeps a reference, so the destination must outlive the encoder, and a palette changed
  // meanwhile would not reach the remembered answer.
  explicit ValueEncoder(const OffscreenImage& destination) : destination_(destination) {}

  uint32_t Encode(uint32_t packed) {
    if (packed == lastPacked_) return lastValue_;
    lastPacked_ = packed;
    const uint32_t red = (packed >> 16) & 0xFFu;
    const uint32_t green = (packed >> 8) & 0xFFu;
    const uint32_t blue = packed & 0xFFu;
    if (destination_.Palette() != nullptr) {
      lastValue_ = destination_.NearestIndex(PixelColor{0, Widen8(red), Widen8(green), Widen8(blue)});
    } else if (destination_.Depth() == 16) {
      // 0xFF8040 becomes 31, 16 and 8, which is 0x7E08; the low three bits of a channel are
      // dropped.
      lastValue_ = ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3);
    } else {
      lastValue_ = packed;
    }
    return lastValue_;
  }

 private:
  const OffscreenImage& destination_;
  uint32_t lastPacked_ = kNoColor;
  uint32_t lastValue_ = 0;
};

// Source spans per destination index along one axis, for a source of S and
// a destination of D pixels: source index s falls onto destination
// floor(s * D / S), so destination i receives [ceil(i * S / D),
// ceil((i + 1) * S / D)); when that is empty (enlarging) it repeats source
// floor(i * S / D).
struct Span {
  int32_t begin, end;
};
// Shrinking 10 pixels to 4 gives [0, 3), [3, 5), [5, 8) and [8, 10): no source pixel is skipped or
// used twice. Enlarging 2 to 5 repeats them as 0, 0, 1, 1, 1.
Span SpanFor(int64_t i, int64_t sourceSize, int64_t destinationSize) {
  const auto ceilDiv = [](int64_t a, int64_t b) { return (a + b - 1) / b; };
  int64_t begin = ceilDiv(i * sourceSize, destinationSize);
  int64_t end = ceilDiv((i + 1) * sourceSize, destinationSize);
  if (begin >= end) {
    begin = i * sourceSize / destinationSize;
    end = begin + 1;
  }
  return Span{static_cast<int32_t>(begin), static_cast<int32_t>(end)};
}

// --- Same-size copies -----------------------------------------------------------
//
// Classification copies a whole image into a work image of the same size; per
// pixel calls through the bound accessors took 60 % of a 16 MP Black & White
// run. These loops read and write rows directly, one instantiation per pair of
// depths, with the colour of each source value looked up once per palette.

template <int Depth>
uint32_t ReadRowValue(const uint8_t* row, int32_t x) {
  return PixelCodec<Depth>::Read(row, x);
}

template <int Depth>
void WriteRowValue(uint8_t* row, int32_t x, uint32_t value) {
  PixelCodec<Depth>::Write(row, x, value);
}

// valueOf returns false for a value without a colour, and the destination pixel then stays. There
// are no bounds tests here: CopySameSize has checked both rectangles before.
template <int SourceDepth, int DestinationDepth, typename ValueOf>
void CopyRows(const OffscreenImage& source, const PixelRect& sourceRect, const OffscreenImage& destination,
              const PixelRect& destinationRect, ValueOf valueOf) {
  const int32_t width = RectWidth(sourceRect);
  for (int32_t row = 0; row < RectHeight(sourceRect); ++row) {
    const uint8_t* from = source.Row(sourceRect.top + row);
    uint8_t* to = destination.Row(destinationRect.top + row);
    for (int32_t column = 0; column < width; ++column) {
      uint32_t value;
      if (valueOf(ReadRowValue<SourceDepth>(from, sourceRect.left + column), &value)) {
        WriteRowValue<DestinationDepth>(to, destinationRect.left + column, value);
      }
    }
  }
}

// A palette source into a destination of its depth, both rectangles
// starting on a byte, every source value with a destination value: whole
// bytes map through one table of 256 (a 1-bit page is 8 pixels a lookup),
// the last bits of a row pixel by pixel.
template <int Depth>
bool CopyBytesThroughTable(const OffscreenImage& source, const PixelRect& sourceRect,
                           const OffscreenImage& destination, const PixelRect& destinationRect,
                           const uint32_t* table) {
  constexpr int32_t kPerByte = 8 / Depth;
  // Both rectangles must begin on a byte for bytes to map onto bytes. A left edge of 12 in a 1-bit
  // image is 4 bits into a byte, so the table is refused and the caller copies pixel by pixel.
  if (sourceRect.left % kPerByte != 0 || destinationRect.left % kPerByte != 0) return false;
  uint8_t bytes[256];
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t mapped = 0;
    for (int32_t k = 0; k < kPerByte; ++k) {
      // The first pixel is in the high bits: for depth 4, k = 0 shifts by 4 and k = 1 by 0. With a
      // 1-bit table that swaps 0 and 1, byte 0xF0 maps to 0x0F.
      const int32_t shift = 8 - Depth * (k + 1);
      const uint32_t value = (byte >> shift) & ((1u << Depth) - 1);
      mapped |= (table[value] & ((1u << Depth) - 1)) << shift;
    }
    bytes[byte] = static_cast<uint8_t>(mapped);
  }
  const int32_t width = RectWidth(sourceRect);
  const int32_t wholeBytes = width / kPerByte;
  for (int32_t row = 0; row < RectHeight(sourceRect); ++row) {
    const uint8_t* from = source.Row(sourceRect.top + row) + sourceRect.left / kPerByte;
    uint8_t* to = destination.Row(destinationRect.top + row) + destinationRect.left / kPerByte;
    for (int32_t i = 0; i < wholeBytes; ++i) to[i] = bytes[from[i]];
    // A row of 10 one-bit pixels has 1 whole byte and 2 pixels left. Writing these singly keeps
    // destination pixels right of the rectangle, which share that byte.
    for (int32_t column = wholeBytes * kPerByte; column < width; ++column) {
      WriteRowValue<Depth>(to, column, table[ReadRowValue<Depth>(from, column)]);
    }
  }
  return true;
}

// Turns the destination depth known at run time into a template argument, so the depth is decided
// once per copy and not per pixel. CopySameSize does the same for the source.
template <int SourceDepth, typename ValueOf>
void CopyRowsTo(const OffscreenImage& source, const PixelRect& sourceRect, const OffscreenImage& destination,
                const PixelRect& destinationRect, ValueOf valueOf) {
  switch (destination.Depth()) {
    case 1:
      return CopyRows<SourceDepth, 1>(source, sourceRect, destination, destinationRect, valueOf);
    case 4:
      return CopyRows<SourceDepth, 4>(source, sourceRect, destination, destinationRect, valueOf);
    case 8:
      return CopyRows<SourceDepth, 8>(source, sourceRect, destination, destinationRect, valueOf);
    case 16:
      return CopyRows<SourceDepth, 16>(source, sourceRect, destination, destinationRect, valueOf);
    default:
      return CopyRows<SourceDepth, 32>(source, sourceRect, destination, destinationRect, valueOf);
  }
}

// A copy between rectangles of one size lying wholly inside their images;
// false (nothing done) for any other copy.
bool CopySameSize(const OffscreenImage& source, const PixelRect& sourceRect,
                  const OffscreenImage& destination, const PixelRect& destinationRect) {
  PixelRect inside;
  // Equal sizes make the mapping one to one, so no spans are needed, and rectangles lying inside
  // their images need no bounds test per pixel. If either condition fails, Transfer handles the
  // copy.
  if (RectWidth(sourceRect) != RectWidth(destinationRect) ||
      RectHeight(sourceRect) != RectHeight(destinationRect) ||
      !IntersectRects(sourceRect, source.Rect(), &inside) || !SameRect(inside, sourceRect) ||
      !IntersectRects(destinationRect, destination.Rect(), &inside) || !SameRect(inside, destinationRect)) {
    return false;
  }
  ValueEncoder encoder(destination);
  if (source.Palette() != nullptr) {
    // Every source value's destination value, once; values past the palette
    // have no colour and leave the destination as it was.
    const int32_t values = 1 << source.Depth();
    // 256 slots suffice, since palettised images have at most 8 bits. There can be more values
    // than palette entries: 3 entries at 4 bits leave 13 of the 16 values without a colour.
    uint32_t table[256];
    bool colored[256];
    for (int32_t i = 0; i < values; ++i) {
      const uint32_t packed =
          i < source.PaletteCount() ? PackedColorOf(source, static_cast<uint32_t>(i)) : kNoColor;
      colored[i] = packed != kNoColor;
      table[i] = colored[i] ? encoder.Encode(packed) : 0;
    }
    const bool allColored = std::all_of(colored, colored + values, [](bool c) { return c; });
    // Whole bytes are written at once, so no pixel among them could be left alone; hence the
    // condition that all values have a colour. Different depths would put different numbers of
    // pixels into a byte.
    if (allColored && source.Depth() == destination.Depth()) {
      bool copied = false;
      switch (source.Depth()) {
        case 1:
          copied = CopyBytesThroughTable<1>(source, sourceRect, destination, destinationRect, table);
          break;
        case 4:
          copied = CopyBytesThroughTable<4>(source, sourceRect, destination, destinationRect, table);
          break;
        default:
          copied = CopyBytesThroughTable<8>(source, sourceRect, destination, destinationRect, table);
          break;
      }
      if (copied) return true;
    }
    const auto valueOf = [&](uint32_t value, uint32_t* out) {
      *out = table[value];
      return colored[value];
    };
    switch (source.Depth()) {
      case 1:
        CopyRowsTo<1>(source, sourceRect, destination, destinationRect, valueOf);
        return true;
      case 4:
        CopyRowsTo<4>(source, sourceRect, destination, destinationRect, valueOf);
        return true;
      default:
        CopyRowsTo<8>(source, sourceRect, destination, destinationRect, valueOf);
        return true;
    }
  }
  const auto valueOf = [&](uint32_t value, uint32_t* out) {
    PixelColor color;
    if (!source.GetPixelColor(value, &color)) return false;
    *out = encoder.Encode(Pack(color));
    return true;
  };
  if (source.Depth() == 16) {
    CopyRowsTo<16>(source, sourceRect, destination, destinationRect, valueOf);
  } else {
    // A 32-bit value's colour is its low three bytes.
    const auto valueOf32 = [&](uint32_t value, uint32_t* out) {
      *out = encoder.Encode(value & 0x00FFFFFFu);
      return true;
    };
    CopyRowsTo<32>(source, sourceRect, destination, destinationRect, valueOf32);
  }
  return true;
}

// kAnd merges the source pixels that fall onto a destination pixel. kOr takes one source pixel and
// merges it with what the destination already holds.
enum class Combine { kAnd, kOr };

[[nodiscard]] ErrorCode Transfer(const OffscreenImage& source, const PixelRect& sourceRect,
                                 const OffscreenImage& destination, const PixelRect& destinationRect,
                                 Combine combine) {
  if (!source.HasPixels() || !destination.HasPixels()) return kOffscreenImageError;
  const int32_t sourceWidth = RectWidth(sourceRect);
  const int32_t sourceHeight = RectHeight(sourceRect);
  const int32_t destinationWidth = RectWidth(destinationRect);
  const int32_t destinationHeight = RectHeight(destinationRect);
  // Nothing to copy is a success, and the test also keeps SpanFor from dividing by zero.
  if (sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0 || destinationHeight <= 0)
    return kNoError;

  // Only destination pixels inside the destination image are visited.
  PixelRect visible;
  if (!IntersectRects(destinationRect, destination.Rect(), &visible)) return kNoError;
  const int32_t columns = RectWidth(visible);

  // The column spans are the same for every row: computed once, in a block.
  HostBlock spanBlock;
  if (ErrorCode error =
          spanBlock.Allocate(sizeof(Span) * static_cast<size_t>(columns), "ContorneumOffscreenSpans"))
    return error;
  auto* columnSpans = static_cast<Span*>(spanBlock.Data());
  for (int32_t c = 0; c < columns; ++c) {
    // Counted from the left edge of the whole destination rectangle, not of the visible part, so
    // clipping cuts the picture off without shifting or rescaling it. A rectangle starting at -5
    // begins with i = 5.
    Span span = SpanFor(visible.left + c - destinationRect.left, sourceWidth, destinationWidth);
    if (combine == Combine::kOr) span.end = span.begin + 1;
    columnSpans[c] = Span{span.begin + sourceRect.left, span.end + sourceRect.left};
  }

  // A palettised source has at most 256 colours: look each up once.
  uint32_t paletteColors[kMaxPaletteEntries];
  const bool paletteSource = source.Palette() != nullptr;
  if (paletteSource) {
    for (int32_t i = 0; i < source.PaletteCount(); ++i) {
      paletteColors[i] = PackedColorOf(source, static_cast<uint32_t>(i));
    }
  }
  const auto colorOf = [&](uint32_t value) {
    if (paletteSource)
      return value < static_cast<uint32_t>(source.PaletteCount()) ? paletteColors[value] : kNoColor;
    return PackedColorOf(source, value);
  };

  ValueEncoder encoder(destination);
  const PixelRect& sourceBounds = source.Rect();
  // The depths are decided once; the loop reads and writes through the
  // codecs inline (a function pointer per pixel was 60 % of a run).
  return WithDepth(source.Depth(), [&](auto sourceCodec) {
    using SourceCodec = decltype(sourceCodec);
    return WithDepth(destination.Depth(), [&](auto destinationCodec) {
      using DestinationCodec = decltype(destinationCodec);
      // A source position outside its image reads as kPixelOutside, which has no colour in colorOf
      // and is skipped below. The source rectangle may therefore reach past the image.
      const auto readSource = [&](int32_t sx, int32_t sy) {
        return PointInRect(sourceBounds, sx, sy) ? SourceCodec::Read(source.Row(sy), sx) : kPixelOutside;
      };
      for (int32_t y = visible.top; y < visible.bottom; ++y) {
        Span rowSpan = SpanFor(y - destinationRect.top, sourceHeight, destinationHeight);
        if (combine == Combine::kOr) rowSpan.end = rowSpan.begin + 1;
        rowSpan.begin += sourceRect.top;
        rowSpan.end += sourceRect.top;
        uint8_t* destinationRow = destination.Row(y);
        for (int32_t c = 0; c < columns; ++c) {
          const Span& columnSpan = columnSpans[c];
          uint32_t combined = kNoColor;
          bool any = false;
          for (int32_t sy = rowSpan.begin; sy < rowSpan.end; ++sy) {
            for (int32_t sx = columnSpan.begin; sx < columnSpan.end; ++sx) {
              const uint32_t color = colorOf(readSource(sx, sy));
              if (color == kNoColor) continue;
              // The AND works per channel, so dark wins: white 0xFFFFFF with black 0 gives black,
              // and a thin dark line survives shrinking.
              combined = any ? (combined & color) : color;
              any = true;
            }
          }
          if (!any) continue;
          const int32_t x = visible.left + c;
          if (combine == Combine::kOr) {
            // Or-ing white gives white whatever lies underneath, and or-ing black changes nothing:
            // 0x804020 | 0 stays 0x804020.
            const uint32_t under = PackedColorOf(destination, DestinationCodec::Read(destinationRow, x));
            if (under == kNoColor) continue;
            combined |= under;
          }
          DestinationCodec::Write(destinationRow, x, encoder.Encode(combined));
        }
      }
      return kNoError;
    });
  });
}

}  // namespace

ErrorCode CopyImage(const OffscreenImage& source, const PixelRect& sourceRect,
                    const OffscreenImage& destination, const PixelRect& destinationRect) {
  if (!source.HasPixels() || !destination.HasPixels()) return kOffscreenImageError;
  // The fast path writes nothing when it declines, so Transfer starts from an unchanged
  // destination.
  if (CopySameSize(source, sourceRect, destination, destinationRect)) return kNoError;
  return Transfer(source, sourceRect, destination, destinationRect, Combine::kAnd);
}

// Takes the destination first, unlike CopyImage, and reads it too, so its pixels must be defined
// before the call.
ErrorCode OrCopyImage(const OffscreenImage& destination, const PixelRect& destinationRect,
                      const OffscreenImage& source, const PixelRect& sourceRect) {
  return Transfer(source, sourceRect, destination, destinationRect, Combine::kOr);
}

}  // namespace contorneum
