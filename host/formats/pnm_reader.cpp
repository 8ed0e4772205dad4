/*
 * Decodes the six PNM variants into a raster. PnmScanner keeps one read position over the input,
 * which ReadPnm moves through the magic, the header numbers and then the samples. Sizes are
 * checked against the options and against the bytes left before the raster is allocated. Raw rows
 * then rely on that check and read without further bounds tests, while plain rows go through the
 * scanner's checked Number and Bit.
 */
#include "formats/pnm_reader.h"

#include <cstring>
#include <new>

namespace contorneum::host {
namespace {

constexpr uint32_t kMaxMaxValue = 65535;

bool IsBlank(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// Reads the header's numbers and the plain formats' samples.
class PnmScanner {
 public:
  explicit PnmScanner(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t position() const { return position_; }
  size_t Remaining() const { return bytes_.size() - position_; }
  const uint8_t* Here() const { return bytes_.data() + position_; }
  void Skip(size_t count) { position_ += count; }

  void SkipBlanks() {
    while (position_ < bytes_.size()) {
      const uint8_t c = bytes_[position_];
      if (c == '#') {
        // Stops at the line end without consuming it; the next turn of the outer loop takes it as
        // a blank.
        while (position_ < bytes_.size() && bytes_[position_] != '\n' && bytes_[position_] != '\r')
          ++position_;
      } else if (IsBlank(c)) {
        ++position_;
      } else {
        return;
      }
    }
  }

  // A decimal number after blanks; false when there is none or it is above
  // limit.
  bool Number(uint32_t limit, uint32_t* value) {
    // Leaves the position at the end of the input when nothing follows, which is how ReadPnm tells
    // a truncated file from a malformed one.
    SkipBlanks();
    if (position_ >= bytes_.size() || !IsDigit(bytes_[position_])) return false;
    uint64_t number = 0;
    while (position_ < bytes_.size() && IsDigit(bytes_[position_])) {
      number = number * 10 + (bytes_[position_] - '0');
      // Tested after each digit, so number never exceeds a 32-bit limit before the next
      // multiplication and the 64-bit sum cannot overflow, however long the digit run is.
      if (number > limit) return false;
      ++position_;
    }
    *value = static_cast<uint32_t>(number);
    return true;
  }

  // One plain PBM bit: '0' or '1', with or without blanks between them.
  bool Bit(bool* value) {
    SkipBlanks();
    if (position_ >= bytes_.size()) return false;
    const uint8_t c = bytes_[position_];
    if (c != '0' && c != '1') return false;
    *value = c == '1';
    ++position_;
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

Status Truncated() {
  return Status::Failure("the file ends before the image does");
}
Status Malformed(const char* what) {
  return Status::Failure(std::string("damaged PNM data: ") + what);
}

}  // namespace

bool HasPnmSignature(std::span<const uint8_t> bytes) {
  // The third byte is required so that text such as "P45" is not taken for an image.
  return bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' &&
         (IsBlank(bytes[2]) || bytes[2] == '#');
}

StatusOr<RasterImage> ReadPnm(std::span<const uint8_t> bytes, const RasterReadOptions& options) {
  try {
    if (!HasPnmSignature(bytes)) return Status::Failure("not a PNM file");
    const int kind = bytes[1] - '0';
    const bool plain = kind <= 3;
    const bool bitmap = kind == 1 || kind == 4;
    const int channels = (kind == 3 || kind == 6) ? 3 : 1;

    PnmScanner scanner(bytes);
    // Skips only the two magic bytes; the blank or comment after them is left to the first Number
    // call.
    scanner.Skip(2);
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t maxValue = 1;
    if (!scanner.Number(UINT32_MAX, &width) || !scanner.Number(UINT32_MAX, &height))
      return scanner.Remaining() == 0 ? Truncated() : Malformed("no width and height");
    if (!bitmap && !scanner.Number(kMaxMaxValue, &maxValue))
      return scanner.Remaining() == 0 ? Truncated() : Malformed("no maximum value from 1 to 65535");
    // Number accepts 0, which would leave no range to scale samples from.
    if (maxValue == 0) return Malformed("no maximum value from 1 to 65535");
    if (Status size = CheckImageSize(width, height, options); !size.ok()) return size;

    // Exactly one blank ends a raw header; the samples follow.
    if (!plain) {
      // Only one byte may be taken here: raw samples can have the value of a blank or "#", and
      // SkipBlanks would swallow them.
      if (scanner.Remaining() == 0 || !IsBlank(*scanner.Here()))
        return Malformed("no blank after the header");
      scanner.Skip(1);
    }
    // Before any allocation: is there room in the file for every sample?
    const int64_t samples = int64_t{width} * channels;  // per row
    const int64_t sampleBytes = maxValue > 255 ? 2 : 1;
    const int64_t rawRowBytes = bitmap ? (int64_t{width} + 7) / 8 : samples * sampleBytes;
    const int64_t leastRowBytes = plain ? samples : rawRowBytes;  // a plain sample takes a byte at least
    // Dividing avoids the overflow that row bytes times height could cause. With 2 rows of 9 bytes
    // and 17 bytes left, 17 / 2 = 8 is below 9, so the file is refused. For plain files this is
    // only a lower bound, as separators take room too.
    if (static_cast<int64_t>(scanner.Remaining()) / height < leastRowBytes) return Truncated();

    RasterImage image;
    const RasterFormat format{
        bitmap ? RasterColorSpace::kGrey : (channels == 3 ? RasterColorSpace::kRgb : RasterColorSpace::kGrey),
        static_cast<uint8_t>(bitmap ? 1 : 8), false};
    if (Status allocated = AllocateRaster(image, format, width, height); !allocated.ok()) return allocated;
    RasterArt& raster = image.raster;
    const int32_t rowBytes = raster.BytesPerRow();

    for (uint32_t y = 0; y < height; ++y) {
      uint8_t* out = raster.RowData(static_cast<int32_t>(y));
      if (bitmap && !plain) {
        // Both formats pack the leftmost pixel in the highest bit with 1 as black, so whole rows
        // can be copied.
        std::memcpy(out, scanner.Here(), static_cast<size_t>(rowBytes));
        scanner.Skip(static_cast<size_t>(rowBytes));
        // The row's padding bits are the file's; the raster's stay zero.
        if (const uint32_t rest = width % 8; rest != 0)
          out[rowBytes - 1] &= static_cast<uint8_t>(0xFF00u >> rest);
      } else if (bitmap) {
        for (uint32_t x = 0; x < width; ++x) {
          bool black = false;
          if (!scanner.Bit(&black))
            return scanner.Remaining() == 0 ? Truncated() : Malformed("a bit is not 0 or 1");
          // Only black pixels are set, which relies on the raster starting out zeroed. Pixel 10
          // sets 0x20 in byte 1.
          if (black) out[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
        }
      } else {
        for (int64_t i = 0; i < samples; ++i) {
          uint32_t sample = 0;
          if (plain) {
            // Read with the widest limit rather than maxValue, so that a sample that is merely too
            // large gets the more exact message below.
            if (!scanner.Number(UINT32_MAX, &sample))
              return scanner.Remaining() == 0 ? Truncated() : Malformed("a sample is not a number");
          } else if (sampleBytes == 2) {
            sample = (uint32_t{scanner.Here()[0]} << 8) | scanner.Here()[1];
            scanner.Skip(2);
          } else {
            sample = *scanner.Here();
            scanner.Skip(1);
          }
          if (sample > maxValue) return Malformed("a sample is above the maximum value");
          // With a maximum of 255 the sample already has the target range and is stored as it is.
          out[i] = maxValue == 255 ? static_cast<uint8_t>(sample) : ScaleTo8Bits(sample, maxValue);
        }
      }
    }
    return image;
  } catch (const std::bad_alloc&) {
    // Covers allocations anywhere in the decoding, so running out of memory reaches the caller as
    // a failed Status and not as an exception.
    return Status::Failure("not enough memory to decode the PNM image");
  }
}

}  // namespace contorneum::host
