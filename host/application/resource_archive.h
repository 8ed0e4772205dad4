// The resource archive that a module carries in its ".contorneum_rsrc"
// section: repeated entries of [name, zero-terminated ASCII][size, 8 bytes
// little-endian][size bytes], ended by an empty name (a single 0 byte).
#ifndef CONTORNEUM_HOST_APPLICATION_RESOURCE_ARCHIVE_H
#define CONTORNEUM_HOST_APPLICATION_RESOURCE_ARCHIVE_H

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "services/status.h"

namespace contorneum::host {

inline constexpr const char* kResourceSectionName = ".contorneum_rsrc";

// Entry name to entry bytes, copied out of the section.
using ResourceArchive = std::map<std::string, std::string, std::less<>>;

// Parses an archive. Refuses, with a message naming the entry, a truncated
// archive, a name that is not printable ASCII, a duplicate name, an archive
// without its closing empty name, and anything but zero padding after it.
[[nodiscard]] StatusOr<ResourceArchive> ParseResourceArchive(std::span<const uint8_t> bytes);

}  // namespace contorneum::host

#endif
