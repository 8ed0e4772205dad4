// Reading an image file of any format the host knows: PNG, JPEG, PNM (PBM,
// PGM, PPM) and BMP. The format comes from the file's first bytes, never from
// its name; "-" reads standard input.
//
//   RasterReadOptions options;
//   StatusOr<int64_t> limit = ResolveMaxPixels(arguments.Value("max-pixels"));
//   if (!limit.ok()) ... limit.message() ...
//   options.maxPixels = limit.value();
//   StatusOr<RasterImage> image = ReadRasterFile("scan.pbm", options);
//   if (!image.ok()) std::cerr << image.message() << "\n";  // "scan.pbm: the file ends ..."
#ifndef CONTORNEUM_HOST_FORMATS_RASTER_FILE_H
#define CONTORNEUM_HOST_FORMATS_RASTER_FILE_H

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/raster_image.h"

namespace contorneum::host {

enum class RasterFileFormat : uint8_t { kPng, kJpeg, kPnm, kBmp };

// The format whose signature bytes start with, or nothing.
std::optional<RasterFileFormat> DetectRasterFormat(std::span<const uint8_t> bytes);

// Every byte of the file at path, or of standard input for "-". Refused above
// 4 GiB: a regular file by its size before it is read, a stream once that
// much has come (the buffer never grows past the limit). With plausibleStart,
// a start it refuses (asked once, of the first 64 KiB) ends the read there.
[[nodiscard]] StatusOr<std::vector<uint8_t>> ReadInputBytes(const std::string& path);
[[nodiscard]] StatusOr<std::vector<uint8_t>> ReadInputBytes(
    const std::string& path, bool (*plausibleStart)(std::span<const uint8_t> bytes));

// What every read asks, before each read and every 100 ms while a stream has
// nothing to give: true stops the read with a failure ("interrupted"). The
// command line answers with its stop flag; nothing is asked by default.
void SetInputReadCancel(bool (*cancelled)());

// Decodes bytes in whichever format they are. A failure's message starts with
// name and a colon, then says what is wrong: empty, not an image we read (and
// which, when it is a known other format), damaged, truncated, too large.
[[nodiscard]] StatusOr<RasterImage> DecodeRasterImage(std::span<const uint8_t> bytes, std::string_view name,
                                                      const RasterReadOptions& options);

// ReadInputBytes, then DecodeRasterImage; standard input is named
// "standard input" in messages.
[[nodiscard]] StatusOr<RasterImage> ReadRasterFile(const std::string& path, const RasterReadOptions& options);

}  // namespace contorneum::host

#endif
