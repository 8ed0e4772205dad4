// The colour list written as a palette file other programs read: a GIMP
// palette (.gpl), JSON (.json), or an SVG sheet of swatches (.svg), chosen by
// the file's extension. Every file is written beside its target under a
// temporary name and renamed into place only once complete, so a failure or
// an interruption never leaves a half-written palette behind.
//
//   std::vector<PaletteColour> colours = {{"100R0G0B", {0, 65535, 0, 0}}};
//   StatusOr<PaletteFormat> format = PaletteFormatForPath("logo.gpl");
//   Status written = WritePaletteFile("logo.gpl", format.value(), "logo", colours);
#ifndef CONTORNEUM_HOST_FORMATS_PALETTE_WRITER_H
#define CONTORNEUM_HOST_FORMATS_PALETTE_WRITER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contorneum/colour_types.h"
#include "services/status.h"

namespace contorneum::host {

enum class PaletteFormat : uint8_t { kGimp, kJson, kSvg };

struct PaletteColour {
  std::string name;
  PixelColor color{};  // 16-bit channels
};

// A 16-bit channel as 8 bits: its high byte.
inline uint8_t HighByte(uint16_t channel) {
  return static_cast<uint8_t>(channel >> 8);
}
// "#rrggbb" from the high bytes.
std::string HexColour(const PixelColor& color);

// By extension, case-insensitively: ".gpl", ".json" or ".svg". The failure
// names the path and the extensions that are known.
[[nodiscard]] StatusOr<PaletteFormat> PaletteFormatForPath(const std::string& path);
// By name: "gpl", "json" or "svg".
[[nodiscard]] StatusOr<PaletteFormat> PaletteFormatNamed(std::string_view name);

// The file's whole text. title names the palette (GIMP's "Name:", the JSON's
// "name", the SVG's title).
std::string FormatPalette(PaletteFormat format, std::string_view title,
                          const std::vector<PaletteColour>& colours);

// Writes FormatPalette's text to path: a temporary file in the same folder,
// flushed, then renamed over path. The failure names the path and the reason;
// the temporary file is removed on every failure.
[[nodiscard]] Status WritePaletteFile(const std::string& path, PaletteFormat format, std::string_view title,
                                      const std::vector<PaletteColour>& colours);

}  // namespace contorneum::host

#endif
