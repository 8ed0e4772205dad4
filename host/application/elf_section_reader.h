// Finds a named section in the bytes of an ELF64 little-endian file without
// loading it: the host reads a module's resources before running any of its
// code. Every offset and size read from the file is checked against the file's
// length, so a truncated or hostile file yields a message, never a wild read.
#ifndef CONTORNEUM_HOST_APPLICATION_ELF_SECTION_READER_H
#define CONTORNEUM_HOST_APPLICATION_ELF_SECTION_READER_H

#include <cstdint>
#include <span>
#include <string_view>

#include "services/status.h"

namespace contorneum::host {

// The bytes of the section named sectionName, a view into file. Fails with a
// message when file is not a valid ELF64 little-endian file, when its section
// header table or string table lies outside it, or when no section has the name.
[[nodiscard]] StatusOr<std::span<const uint8_t>> FindElfSection(std::span<const uint8_t> file,
                                                                std::string_view sectionName);

}  // namespace contorneum::host

#endif
