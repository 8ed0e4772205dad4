#include "formats/raster_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "formats/bmp_reader.h"
#include "formats/jpeg_reader.h"
#include "formats/png_reader.h"
#include "formats/pnm_reader.h"

namespace contorneum::host {
namespace {

constexpr uint64_t kMaxInputBytes = uint64_t{1} << 32;
constexpr size_t kReadChunk = size_t{1} << 16;

bool StartsWith(std::span<const uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// Formats people may feed us that we do not read, so that the message can
// say what the file is rather than only what it is not.
const char* KnownOtherFormat(std::span<const uint8_t> bytes) {
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return "GIF";
  if (StartsWith(bytes, std::string_view("II*\0", 4)) || StartsWith(bytes, std::string_view("MM\0*", 4)))
    return "TIFF";
  if (StartsWith(bytes, "RIFF") && bytes.size() >= 12 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
    return "WebP";
  if (StartsWith(bytes, "%PDF")) return "PDF";
  if (StartsWith(bytes, "<?xml") || StartsWith(bytes, "<svg")) return "SVG";
  return nullptr;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<RasterFileFormat> DetectRasterFormat(std::span<const uint8_t> bytes) {
  if (HasPngSignature(bytes)) return RasterFileFormat::kPng;
  if (HasJpegSignature(bytes)) return RasterFileFormat::kJpeg;
  if (HasPnmSignature(bytes)) return RasterFileFormat::kPnm;
  if (HasBmpSignature(bytes)) return RasterFileFormat::kBmp;
  return std::nullopt;
}

StatusOr<std::vector<uint8_t>> ReadInputBytes(const std::string& path) {
  const bool standardInput = path == "-";
  const std::string name = standardInput ? "standard input" : path;
  std::unique_ptr<std::FILE, FileCloser> owned;
  std::FILE* file = stdin;
  if (!standardInput) {
    owned.reset(std::fopen(path.c_str(), "rb"));
    if (!owned) return Status::Failure(name + ": cannot open the file (" + std::strerror(errno) + ")");
    file = owned.get();
  }
  try {
    std::vector<uint8_t> bytes;
    for (;;) {
      const size_t used = bytes.size();
      if (used >= kMaxInputBytes) return Status::Failure(name + ": the file is larger than 4 GiB");
      bytes.resize(used + kReadChunk);
      const size_t got = std::fread(bytes.data() + used, 1, kReadChunk, file);
      bytes.resize(used + got);
      if (got < kReadChunk) break;
    }
    if (std::ferror(file))
      return Status::Failure(name + ": cannot read the file (" + std::strerror(errno) + ")");
    return bytes;
  } catch (const std::bad_alloc&) {
    return Status::Failure(name + ": not enough memory to read the file");
  }
}

StatusOr<RasterImage> DecodeRasterImage(std::span<const uint8_t> bytes, std::string_view name,
                                        const RasterReadOptions& options) {
  const std::string prefix = std::string(name) + ": ";
  if (bytes.empty()) return Status::Failure(prefix + "the file is empty");
  const std::optional<RasterFileFormat> format = DetectRasterFormat(bytes);
  if (!format) {
    if (const char* other = KnownOtherFormat(bytes))
      return Status::Failure(prefix + other + " images are not supported (use PNG, JPEG, PNM or BMP)");
    return Status::Failure(prefix + "not a PNG, JPEG, PNM or BMP image");
  }
  StatusOr<RasterImage> image = Status::Failure("");
  switch (*format) {
    case RasterFileFormat::kPng:
      image = ReadPng(bytes, options);
      break;
    case RasterFileFormat::kJpeg:
      image = ReadJpeg(bytes, options);
      break;
    case RasterFileFormat::kPnm:
      image = ReadPnm(bytes, options);
      break;
    case RasterFileFormat::kBmp:
      image = ReadBmp(bytes, options);
      break;
  }
  if (!image.ok()) return Status::Failure(prefix + image.message());
  // Files store grey as luminance; the raster says so, since grey without the
  // flag counts as ink.
  RasterArt& raster = image.value().raster;
  if (raster.Format().colorSpace == RasterColorSpace::kGrey && raster.Format().bitsPerChannel == 8) {
    raster.SetFlags(raster.Flags() | kRasterInvertedFlag);
  }
  return image;
}

StatusOr<RasterImage> ReadRasterFile(const std::string& path, const RasterReadOptions& options) {
  StatusOr<std::vector<uint8_t>> bytes = ReadInputBytes(path);
  if (!bytes.ok()) return bytes.status();
  return DecodeRasterImage(bytes.value(), path == "-" ? "standard input" : path, options);
}

}  // namespace contorneum::host
