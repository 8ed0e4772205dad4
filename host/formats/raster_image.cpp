/*
 * Settles how many pixels an image may have, holds declared sizes to that limit, and turns stated
 * resolutions into dots per inch. The limit travels in RasterReadOptions, so no state is kept
 * here. CheckImageSize has to come before AllocateRaster, which narrows both sides to 32 bits
 * without testing them.
 */
#include "formats/raster_image.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace contorneum::host {
namespace {

constexpr double kMetresPerInch = 0.0254;
// Outside this a stated resolution is a writer's mistake, not a measurement.
constexpr double kMinDotsPerInch = 1;
constexpr double kMaxDotsPerInch = 1e6;

}  // namespace

StatusOr<int64_t> ParseMaxPixels(const std::string& text) {
  int64_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars skips no spaces and takes no plus sign; a value past 64 bits sets error, and "100k"
  // leaves stop short of last.
  const auto [stop, error] = std::from_chars(first, last, value);
  if (error != std::errc() || stop != last || value <= 0)
    return Status::Failure("the pixel limit must be a positive whole number, not \"" + text + "\"");
  return value;
}

StatusOr<int64_t> ResolveMaxPixels(const std::string* option) {
  if (option != nullptr) return ParseMaxPixels(*option);
  const char* variable = std::getenv(kMaxPixelsVariable);
  // An empty variable counts as unset, whereas an empty option reaches ParseMaxPixels and fails.
  if (variable == nullptr || *variable == '\0') return kDefaultMaxPixels;
  StatusOr<int64_t> parsed = ParseMaxPixels(variable);
  if (!parsed.ok()) return Status::Failure(std::string(kMaxPixelsVariable) + ": " + parsed.message());
  return parsed;
}

Status CheckImageSize(int64_t width, int64_t height, const RasterReadOptions& options) {
  if (width <= 0 || height <= 0) {
    return Status::Failure("the image has no pixels (" + std::to_string(width) + " x " +
                           std::to_string(height) + ")");
  }
  constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
  // Each side is at most 2^31 - 1, so the product cannot overflow.
  if (width > kInt32Max || height > kInt32Max || width * height > options.maxPixels) {
    return Status::Failure("the image is " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels, over the limit of " + std::to_string(options.maxPixels) +
                           " pixels (raise it with --max-pixels or " + kMaxPixelsVariable + ")");
  }
  // Runs last, so admit sees only positive sizes within the limit; an empty std::function tests
  // false and must not be called.
  if (options.admit) return options.admit(width, height);
  return Status();
}

Status AllocateRaster(RasterImage& image, const RasterFormat& format, int64_t width, int64_t height) {
  const PixelRect bounds{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  if (image.raster.Allocate(format, bounds) != kNoError) {
    return Status::Failure("not enough memory for an image of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels");
  }
  return Status();
}

std::optional<Resolution> ResolutionFromDotsPerInch(double x, double y) {
  const auto plausible = [](double dpi) {
    return std::isfinite(dpi) && dpi >= kMinDotsPerInch && dpi <= kMaxDotsPerInch;
  };
  // One bad axis drops both; NaN and infinity fail isfinite.
  if (!plausible(x) || !plausible(y)) return std::nullopt;
  return Resolution{x, y};
}

std::optional<Resolution> ResolutionFromPixelsPerMetre(double x, double y) {
  // 2835 pixels per metre gives 2835 * 0.0254 = 72.009 dots per inch; 0 stays 0, falls below the
  // minimum and yields nothing.
  return ResolutionFromDotsPerInch(x * kMetresPerInch, y * kMetresPerInch);
}

}  // namespace contorneum::host
