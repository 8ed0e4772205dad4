#include "formats/raster_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

}  // namespace

std::optional<RasterFileFormat> DetectRasterFormat(std::span<const uint8_t> bytes) {
  if (HasPngSignature(bytes)) return RasterFileFormat::kPng;
  if (HasJpegSignature(bytes)) return RasterFileFormat::kJpeg;
  if (HasPnmSignature(bytes)) return RasterFileFormat::kPnm;
  if (HasBmpSignature(bytes)) return RasterFileFormat::kBmp;
  return std::nullopt;
}

namespace {

bool (*gReadCancelled)() = nullptr;

// How long a read from a stream waits before it asks again about a cancel.
constexpr int kCancelPollMilliseconds = 100;

}  // namespace

void SetInputReadCancel(bool (*cancelled)()) {
  gReadCancelled = cancelled;
}

StatusOr<std::vector<uint8_t>> ReadInputBytes(const std::string& path) {
  return ReadInputBytes(path, nullptr);
}

StatusOr<std::vector<uint8_t>> ReadInputBytes(const std::string& path,
                                              bool (*plausibleStart)(std::span<const uint8_t> bytes)) {
  const bool standardInput = path == "-";
  const std::string name = standardInput ? "standard input" : path;
  const auto cancelled = [] { return gReadCancelled != nullptr && gReadCancelled(); };
  const auto failure = [&](const char* what, int error) {
    return Status::FromErrno(name + ": " + what + " (" + std::strerror(error) + ")", error);
  };
  int fd = STDIN_FILENO;
  if (!standardInput) {
    do {
      fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR && !cancelled());
    if (fd < 0)
      return errno == EINTR ? Status::Failure(name + ": interrupted")
                            : failure("cannot open the file", errno);
  }
  struct FdCloser {
    int fd;
    bool owned;
    ~FdCloser() {
      if (owned) close(fd);
    }
  } closer{fd, !standardInput};

  struct stat status {};
  if (fstat(fd, &status) != 0) return failure("cannot read the file", errno);
  if (S_ISDIR(status.st_mode)) return Status::Failure(name + ": is a folder, not a file");
  const bool regular = S_ISREG(status.st_mode);
  // A regular file says its size: one too large is refused before a byte is read.
  if (regular && static_cast<uint64_t>(status.st_size) > kMaxInputBytes)
    return Status::Failure(name + ": the file is larger than 4 GiB");
  try {
    std::vector<uint8_t> bytes;
    if (regular) bytes.reserve(static_cast<size_t>(status.st_size) + 1);
    bool sniffed = plausibleStart == nullptr;
    for (;;) {
      if (cancelled()) return Status::Failure(name + ": interrupted");
      if (!regular) {
        // A stream is waited on in slices, so that a cancel is seen.
        pollfd readable{fd, POLLIN, 0};
        const int ready = poll(&readable, 1, kCancelPollMilliseconds);
        if (ready < 0 && errno != EINTR) return failure("cannot read the file", errno);
        if (ready <= 0) continue;
      }
      const size_t used = bytes.size();
      if (used > kMaxInputBytes) return Status::Failure(name + ": the file is larger than 4 GiB");
      // Grows by doubling, but never past the limit: a stream without an end
      // costs the limit at most.
      if (bytes.capacity() - used < kReadChunk) {
        const size_t wanted = std::max(bytes.capacity() * 2, used + kReadChunk);
        bytes.reserve(static_cast<size_t>(std::min<uint64_t>(wanted, kMaxInputBytes + kReadChunk)));
      }
      bytes.resize(used + kReadChunk);
      const ssize_t got = read(fd, bytes.data() + used, kReadChunk);
      if (got < 0) {
        bytes.resize(used);
        if (errno == EINTR || errno == EAGAIN) continue;
        return failure("cannot read the file", errno);
      }
      bytes.resize(used + static_cast<size_t>(got));
      if (got == 0) break;
      // A start that no decoder takes ends the read: the decoder says why,
      // and an endless stream of something else costs one chunk.
      if (!sniffed && bytes.size() >= kReadChunk) {
        if (!plausibleStart(bytes)) break;
        sniffed = true;
      }
    }
    return bytes;
  } catch (const std::bad_alloc&) {
    return Status::Retryable(name + ": not enough memory to read the file");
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
  StatusOr<std::vector<uint8_t>> bytes = ReadInputBytes(
      path, [](std::span<const uint8_t> start) { return DetectRasterFormat(start).has_value(); });
  if (!bytes.ok()) return bytes.status();
  return DecodeRasterImage(bytes.value(), path == "-" ? "standard input" : path, options);
}

}  // namespace contorneum::host
