// Gzip-compressed SVG (.svgz): recognised by its first bytes on reading,
// asked for by the file name's extension on writing.
#ifndef CONTORNEUM_HOST_FORMATS_SVGZ_FILE_H
#define CONTORNEUM_HOST_FORMATS_SVGZ_FILE_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "services/status.h"

namespace contorneum::host {

// Nothing decompresses to more than this: a small file that would expand
// without bound is refused instead of exhausting memory.
inline constexpr size_t kMaxSvgzExpandedBytes = size_t{256} << 20;

// Whether bytes start with the gzip signature (1f 8b).
bool IsGzip(std::span<const uint8_t> bytes);

// The decompressed bytes of every gzip member in bytes. A failure's message
// starts with name and a colon: damaged, truncated, or larger than
// kMaxSvgzExpandedBytes.
[[nodiscard]] StatusOr<std::vector<uint8_t>> GunzipBytes(std::span<const uint8_t> bytes,
                                                         std::string_view name);

// bytes as one gzip member at the default compression level.
[[nodiscard]] StatusOr<std::vector<uint8_t>> GzipBytes(std::span<const uint8_t> bytes);

}  // namespace contorneum::host

#endif
