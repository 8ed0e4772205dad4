/*
 * Decodes an uncompressed BMP held in memory into a raster of 1-bit grey, 8-bit grey or RGB.
 * ReadBmp brings the 12-byte and the longer headers into common variables, then reads masks and
 * palette, and checks that the file holds the rows before it allocates the raster. The palette
 * decides between the output formats. The row loop turns each pixel into a Colour, except in pure
 * black and white images, whose bytes are copied or inverted whole. The raster has no alpha
 * channel, so transparency is blended into the colour.
 */
#include "formats/bmp_reader.h"

#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace contorneum::host {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;  // OS/2: 16-bit sizes, 3-byte palette entries
constexpr uint32_t kInfoHeaderSize = 40;

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

uint16_t Little16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before its shift, as a promoted int shifted by 24 could reach the sign bit.
uint32_t Little32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

struct Colour {
  uint8_t red = 0, green = 0, blue = 0;
};

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t maxValue = 0;

  static Channel FromMask(uint32_t mask) {
    Channel channel{mask};
    // For a zero mask countr_zero gives 32, and a shift by the full width is undefined; such a
    // channel keeps maxValue 0 and reads as 0.
    if (mask != 0) {
      channel.shift = std::countr_zero(mask);
      channel.maxValue = mask >> channel.shift;
    }
    return channel;
  }
  // Scales with rounding to the nearest: mask 0x7C00 has shift 10 and maxValue 31, so a value of
  // 16 gives (4080 + 15) / 31 = 132, and 31 gives 255. The product is 64-bit because the value of
  // a wide mask times 255 would overflow 32 bits.
  uint8_t Read(uint32_t pixel) const {
    if (maxValue == 0) return 0;
    const uint32_t value = (pixel & mask) >> shift;
    return maxValue == 255 ? static_cast<uint8_t>(value)
                           : static_cast<uint8_t>((uint64_t{value} * 255 + maxValue / 2) / maxValue);
  }
};

Status Malformed(const char* what) {
  return Status::Failure(std::string("damaged BMP data: ") + what);
}
Status Truncated() {
  return Status::Failure("the file ends before the image does");
}

}  // namespace

bool HasBmpSignature(std::span<const uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

StatusOr<RasterImage> ReadBmp(std::span<const uint8_t> bytes, const RasterReadOptions& options) {
  try {
    if (!HasBmpSignature(bytes)) return Status::Failure("not a BMP file");
    // The extra 4 bytes cover the header size field read below; the check also keeps the later
    // subtractions of kFileHeaderSize from wrapping.
    if (bytes.size() < kFileHeaderSize + 4) return Truncated();
    const uint8_t* data = bytes.data();
    const uint32_t pixelOffset = Little32(data + 10);
    const uint32_t headerSize = Little32(data + kFileHeaderSize);
    if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize)
      return Malformed("unknown header size");
    if (headerSize > bytes.size() - kFileHeaderSize) return Truncated();
    const uint8_t* header = data + kFileHeaderSize;

    int64_t width = 0;
    int64_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = kRgb;
    uint32_t paletteCount = 0;
    double pixelsPerMetreX = 0;
    double pixelsPerMetreY = 0;
    std::array<uint32_t, 4> masks{};  // red, green, blue, alpha
    bool hasAlphaMask = false;
    size_t paletteEntrySize = 4;
    if (headerSize == kCoreHeaderSize) {
      width = Little16(header + 4);
      height = Little16(header + 6);
      bitCount = Little16(header + 10);
      paletteEntrySize = 3;
    } else {
      // The cast to int32_t keeps the sign, which matters for the height: a negative one marks
      // rows stored top to bottom.
      width = static_cast<int32_t>(Little32(header + 4));
      height = static_cast<int32_t>(Little32(header + 8));
      bitCount = Little16(header + 14);
      compression = Little32(header + 16);
      pixelsPerMetreX = static_cast<int32_t>(Little32(header + 24));
      pixelsPerMetreY = static_cast<int32_t>(Little32(header + 28));
      paletteCount = Little32(header + 32);
      // Bit fields follow a 40-byte header, or are part of a longer one.
      const size_t maskCount = compression == kAlphaBitFields ? 4 : 3;
      const uint8_t* maskData = header + kInfoHeaderSize;
      if (compression == kBitFields || compression == kAlphaBitFields) {
        // After a 40-byte header the masks lie beyond headerSize, so the check above does not
        // cover them.
        if (bytes.size() - kFileHeaderSize < kInfoHeaderSize + maskCount * 4) return Truncated();
        for (size_t i = 0; i < maskCount; ++i) masks[i] = Little32(maskData + 4 * i);
      }
      // Headers of 56 bytes or more contain the alpha mask themselves, whatever the compression; a
      // zero mask means no alpha.
      if (headerSize >= kInfoHeaderSize + 16) {
        masks[3] = Little32(maskData + 12);
      }
      hasAlphaMask = masks[3] != 0 && (compression == kAlphaBitFields || headerSize >= kInfoHeaderSize + 16);
    }
    if (compression == kRle8 || compression == kRle4)
      return Status::Failure("run-length compressed BMP is not supported");
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
      return Status::Failure("this BMP compression is not supported");
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
      return Status::Failure("BMP with " + std::to_string(bitCount) + " bits per pixel is not supported");
    if ((compression == kBitFields || compression == kAlphaBitFields) && bitCount != 16 && bitCount != 32)
      return Malformed("bit fields need 16 or 32 bits per pixel");
    if (Status size = CheckImageSize(width, height, options); !size.ok()) return size;

    // The palette, after the header (and the 40-byte header's bit fields).
    std::vector<Colour> palette;
    if (bitCount <= 8) {
      const uint32_t capacity = 1u << bitCount;
      const uint32_t count = paletteCount == 0 || paletteCount > capacity ? capacity : paletteCount;
      // No masks can lie in between here, since bit fields were refused above for anything but 16
      // or 32 bits per pixel.
      const size_t paletteStart = kFileHeaderSize + headerSize;
      if (paletteStart > bytes.size() || (bytes.size() - paletteStart) / paletteEntrySize < count)
        return Truncated();
      palette.resize(count);
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + paletteStart + i * paletteEntrySize;
        palette[i] = Colour{entry[2], entry[1], entry[0]};
      }
    }
    // Direct colour without bit fields has fixed masks.
    if (compression == kRgb && bitCount == 16) masks = {0x7C00, 0x03E0, 0x001F, 0};
    if (compression == kRgb && bitCount >= 24) masks = {0xFF0000, 0x00FF00, 0x0000FF, 0};
    // Drops an alpha mask that a long header may have given, so the fourth byte of a 32-bit pixel
    // is ignored.
    if (compression == kRgb) hasAlphaMask = false;

    // Rows are padded to 4 bytes; check the file holds them before allocating.
    const int64_t stride = (width * bitCount + 31) / 32 * 4;
    if (pixelOffset > bytes.size() || static_cast<int64_t>(bytes.size() - pixelOffset) / height < stride)
      return Truncated();

    enum class Output { kOneBit, kGrey, kRgb } output = Output::kRgb;
    uint8_t oneBitBlack = 1;  // the index that is black, for kOneBit
    if (bitCount <= 8) {
      bool grey = true;
      for (const Colour& c : palette) grey = grey && c.red == c.green && c.green == c.blue;
      const auto isBlack = [](const Colour& c) { return c.red == 0 && c.green == 0 && c.blue == 0; };
      const auto isWhite = [](const Colour& c) { return c.red == 255 && c.green == 255 && c.blue == 255; };
      // Only pure black with pure white stays 1-bit; a palette of two other greys becomes 8-bit
      // grey and a coloured one RGB.
      if (bitCount == 1 && palette.size() == 2 &&
          ((isBlack(palette[0]) && isWhite(palette[1])) || (isWhite(palette[0]) && isBlack(palette[1])))) {
        output = Output::kOneBit;
        oneBitBlack = isBlack(palette[0]) ? 0 : 1;
      } else if (grey) {
        output = Output::kGrey;
      }
    }

    RasterImage image;
    const RasterFormat format = output == Output::kOneBit ? RasterFormat{RasterColorSpace::kGrey, 1, false}
                                : output == Output::kGrey ? RasterFormat{RasterColorSpace::kGrey, 8, false}
                                                          : RasterFormat{RasterColorSpace::kRgb, 8, false};
    if (Status allocated = AllocateRaster(image, format, width, height); !allocated.ok()) return allocated;
    RasterArt& raster = image.raster;
    const Channel red = Channel::FromMask(masks[0]);
    const Channel green = Channel::FromMask(masks[1]);
    const Channel blue = Channel::FromMask(masks[2]);
    const Channel alpha = Channel::FromMask(hasAlphaMask ? masks[3] : 0);
    const Colour black;

    for (int64_t y = 0; y < height; ++y) {
      const uint8_t* in = data + pixelOffset + y * stride;
      // Rows in the file run bottom to top unless topDown is set: with height 3 the first one goes
      // to raster row 2.
      uint8_t* out = raster.RowData(static_cast<int32_t>(topDown ? y : height - 1 - y));
      if (output == Output::kOneBit) {
        const int32_t rowBytes = raster.BytesPerRow();
        // A raster bit of 1 is black, so the bits are inverted when index 0 is the black one. Only
        // rowBytes are taken, as the file pads its rows further.
        for (int32_t i = 0; i < rowBytes; ++i)
          out[i] = oneBitBlack == 1 ? in[i] : static_cast<uint8_t>(~in[i]);
        // Clears the bits past the width, which raster rows keep at zero: width 10 leaves rest 2,
        // and the low byte of 0xFF00 >> 2 is 0xC0, which keeps the top two bits.
        if (const int64_t rest = width % 8; rest != 0)
          out[rowBytes - 1] &= static_cast<uint8_t>(0xFF00u >> rest);
        continue;
      }
      for (int64_t x = 0; x < width; ++x) {
        Colour colour;
        if (bitCount <= 8) {
          const int64_t bit = x * bitCount;
          // The leftmost pixel is in the highest bits. With 4 bits per pixel, x = 2 starts at bit
          // 8 and takes byte 1 shifted by 4, while x = 3 starts at bit 12 and takes the same byte
          // unshifted.
          const uint32_t index = (in[bit >> 3] >> (8 - bitCount - (bit & 7))) & ((1u << bitCount) - 1);
          // The palette may hold fewer entries than the depth can address; an index beyond it
          // reads as black.
          colour = index < palette.size() ? palette[index] : black;
        } else if (bitCount == 24) {
          colour = Colour{in[3 * x + 2], in[3 * x + 1], in[3 * x]};
        } else {
          const uint32_t pixel = bitCount == 16 ? Little16(in + 2 * x) : Little32(in + 4 * x);
          colour = Colour{red.Read(pixel), green.Read(pixel), blue.Read(pixel)};
          if (alpha.maxValue != 0) {
            const uint8_t a = alpha.Read(pixel);
            colour = Colour{OverWhite(colour.red, a), OverWhite(colour.green, a), OverWhite(colour.blue, a)};
          }
        }
        if (output == Output::kGrey) {
          out[x] = colour.red;
        } else {
          out[3 * x] = colour.red;
          out[3 * x + 1] = colour.green;
          out[3 * x + 2] = colour.blue;
        }
      }
    }
    if (pixelsPerMetreX > 0 && pixelsPerMetreY > 0)
      image.resolution = ResolutionFromPixelsPerMetre(pixelsPerMetreX, pixelsPerMetreY);
    return image;
  } catch (const std::bad_alloc&) {
    return Status::Failure("not enough memory to decode the BMP image");
  }
}

}  // namespace contorneum::host
