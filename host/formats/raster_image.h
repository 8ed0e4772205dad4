// What every raster reader gives back, the limit it keeps to, and the
// conversions the readers share.
//
// A reader takes the whole file in memory and returns a RasterImage: raster
// art with pixel bounds (0, 0, width, height), rows top to bottom, the identity
// matrix, in one of the formats RasterArt holds (1-bit grey, 8-bit grey, RGB;
// CMYK for JPEG), and the resolution the file states, if any. Alpha is
// composited over white and never kept; deeper samples are scaled to 8 bits.
//
// Readers check the declared dimensions against the limit before they
// allocate anything of the image's size, and report every problem as a
// Status whose message says what is wrong (the caller adds the file's name).
// No exception escapes a reader.
#ifndef CONTORNEUM_HOST_FORMATS_RASTER_IMAGE_H
#define CONTORNEUM_HOST_FORMATS_RASTER_IMAGE_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "document/raster_art.h"
#include "services/status.h"

namespace contorneum::host {

// 2^28 pixels: a 16384 x 16384 image, 1 GiB as CMYK.
inline constexpr int64_t kDefaultMaxPixels = int64_t{1} << 28;
// The environment variable that raises (or lowers) the limit.
inline constexpr const char* kMaxPixelsVariable = "CONTORNEUM_MAX_PIXELS";

struct RasterReadOptions {
  int64_t maxPixels = kDefaultMaxPixels;  // width times height, at most
  // Asked after the limit, before the pixels are allocated: a failure
  // refuses the image (what a caller will do with it may not fit in memory).
  std::function<Status(int64_t width, int64_t height)> admit = nullptr;
};

// The resolution a file states, in dots per inch, each axis on its own.
struct Resolution {
  double x = 72;
  double y = 72;
};

struct RasterImage {
  RasterArt raster;
  std::optional<Resolution> resolution;  // nothing when the file states none
};

// Parses a pixel limit as given to --max-pixels or in CONTORNEUM_MAX_PIXELS:
// a positive whole number. The failure's message says what was wrong.
[[nodiscard]] StatusOr<int64_t> ParseMaxPixels(const std::string& text);

// The limit in force: option (when given) over the environment variable
// (when set and not empty) over kDefaultMaxPixels.
[[nodiscard]] StatusOr<int64_t> ResolveMaxPixels(const std::string* option);

// Refuses dimensions that are not positive, do not fit a raster, or exceed
// options.maxPixels, or that options.admit refuses; the message names the
// size and the limit.
[[nodiscard]] Status CheckImageSize(int64_t width, int64_t height, const RasterReadOptions& options);

// Allocates the raster of a RasterImage for a size that CheckImageSize
// accepted.
[[nodiscard]] Status AllocateRaster(RasterImage& image, const RasterFormat& format, int64_t width,
                                    int64_t height);

// A resolution from pixels per metre (PNG, BMP); nothing unless both axes are
// positive and plausible.
std::optional<Resolution> ResolutionFromPixelsPerMetre(double x, double y);
// The same from dots per inch.
std::optional<Resolution> ResolutionFromDotsPerInch(double x, double y);

// An 8-bit colour sample with an 8-bit alpha, composited over white:
// c a / 255 + 255 (1 - a / 255), rounded.
inline uint8_t OverWhite(uint32_t sample, uint32_t alpha) {
  return static_cast<uint8_t>((sample * alpha + 255 * (255 - alpha) + 127) / 255);
}

// A sample of 0..maxValue scaled to 0..255, rounded.
inline uint8_t ScaleTo8Bits(uint32_t sample, uint32_t maxValue) {
  return static_cast<uint8_t>((sample * 255 + maxValue / 2) / maxValue);
}

}  // namespace contorneum::host

#endif
