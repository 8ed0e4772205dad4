// The colour lists that `contorneum vectorize --palette` reads: a GIMP
// palette (.gpl), a JSON array of "#rrggbb" strings (.json, also accepted as
// {"colors": [...]}), or any other file with one #rrggbb per line (blank
// lines and lines starting with "//" or ";" are skipped).
#ifndef CONTORNEUM_HOST_CLI_PALETTE_FILE_H
#define CONTORNEUM_HOST_CLI_PALETTE_FILE_H

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/status.h"

namespace contorneum::host {

// 8-bit red, green, blue.
using Rgb8 = std::array<uint8_t, 3>;

// "#rrggbb" (the # optional), either case; nothing for anything else.
std::optional<Rgb8> ParseHexColor(std::string_view text);
// "#rrggbb", lower case.
std::string FormatHexColor(const Rgb8& colour);

// The colours of a palette's text; the format follows the name's extension.
// A failure says what is wrong and where (line numbers from 1).
[[nodiscard]] StatusOr<std::vector<Rgb8>> ParsePalette(std::string_view text,
                                                       const std::filesystem::path& name);
// ParsePalette of the file's content.
[[nodiscard]] StatusOr<std::vector<Rgb8>> ReadPaletteFile(const std::filesystem::path& path);

}  // namespace contorneum::host

#endif
