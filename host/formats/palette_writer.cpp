/*
 * Turns a list of named 16-bit colours into the text of one of three palette formats and puts that
 * text on disk. A format is found by name or by file extension, FormatPalette hands the list to
 * the matching formatter, and WritePaletteFile passes the finished text to an AtomicOutputFile.
 * The formatters differ in how they treat names, since each format has its own characters that
 * would break it.
 */
#include "formats/palette_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <span>

#include "formats/atomic_output_file.h"

namespace contorneum::host {
namespace {

// GIMP shows palettes in this many columns unless told otherwise.
constexpr int kGimpColumns = 8;

// The SVG sheet: one row per colour, a swatch and its name and value.
constexpr int kSwatchSide = 32;
// Leaves 8 units between one 32-unit swatch and the next.
constexpr int kRowPitch = 40;
constexpr int kSheetMargin = 8;
constexpr int kSheetWidth = 320;

// Changes ASCII letters alone, so the result does not depend on the locale and bytes of 0x80 and
// above pass unchanged.
std::string Lowercase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return lower;
}

// GIMP reads a palette line by line: a name must not start a new line.
std::string OneLine(std::string_view text) {
  // Each line break character becomes one space, so the length stays the same and "\r\n" turns
  // into two spaces.
  std::string line(text);
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

// Escapes both kinds of quote as well as markup characters, so the result fits in element text and
// in attribute values. Bytes of 0x80 and above are copied as they are, which keeps UTF-8 sequences
// whole.
std::string XmlEscaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        // Control characters other than tab are not allowed in XML 1.0.
        escaped += (static_cast<unsigned char>(c) < 0x20 && c != '\t') ? ' ' : c;
    }
  }
  return escaped;
}

std::string FormatGimp(std::string_view title, const std::vector<PaletteColour>& colours) {
  std::string text =
      "GIMP Palette\nName: " + OneLine(title) + "\nColumns: " + std::to_string(kGimpColumns) + "\n#\n";
  for (const PaletteColour& colour : colours) {
    // Three numbers of at most 255, padded to three places, and two spaces take 11 characters plus
    // the terminator.
    char values[16];
    std::snprintf(values, sizeof values, "%3d %3d %3d", HighByte(colour.color.red),
                  HighByte(colour.color.green), HighByte(colour.color.blue));
    text += values;
    text += '\t';
    text += OneLine(colour.name);
    text += '\n';
  }
  return text;
}

// "colors" is the plain list of "#rrggbb" that `contorneum vectorize
// --palette` reads back; "entries" adds each colour's name and its 16 bits.
std::string FormatJson(std::string_view title, const std::vector<PaletteColour>& colours) {
  // The ordered variant keeps keys in the order of insertion, so the name comes first in the file
  // and the same list gives the same text.
  nlohmann::ordered_json hexes = nlohmann::ordered_json::array();
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const PaletteColour& colour : colours) {
    hexes.push_back(HexColour(colour.color));
    entries.push_back({
        {"name", colour.name},
        {"hex", HexColour(colour.color)},
        {"rgb16", {colour.color.red, colour.color.green, colour.color.blue}},
    });
  }
  const nlohmann::ordered_json document = {
      {"name", std::string(title)}, {"colors", hexes}, {"entries", entries}};
  // Names come from the plug-in's 32-byte fields; a byte that is not UTF-8
  // is replaced rather than refused.
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string FormatSvg(std::string_view title, const std::vector<PaletteColour>& colours) {
  // Three colours give 2 * 8 + 3 * 40 = 136. An empty list still gets the height of one row, 56,
  // so the sheet does not shrink to its margins.
  const int height = 2 * kSheetMargin + std::max<int>(1, static_cast<int>(colours.size())) * kRowPitch;
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  text += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kSheetWidth) +
          "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(kSheetWidth) + " " +
          std::to_string(height) + "\">\n";
  text += "  <title>" + XmlEscaped(title) + "</title>\n";
  int y = kSheetMargin;
  for (const PaletteColour& colour : colours) {
    const std::string hex = HexColour(colour.color);
    text += "  <g>\n";
    text += "    <rect x=\"" + std::to_string(kSheetMargin) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
            std::to_string(kSwatchSide) + "\" height=\"" + std::to_string(kSwatchSide) + "\" fill=\"" + hex +
            "\" stroke=\"#000000\"/>\n";
    // The text starts one margin to the right of the swatch, at 48. Its y is the baseline, so 5 is
    // added to the swatch's middle to centre the letters by eye; the first row gives 8 + 16 + 5 =
    // 29.
    text += "    <text x=\"" + std::to_string(2 * kSheetMargin + kSwatchSide) + "\" y=\"" +
            std::to_string(y + kSwatchSide / 2 + 5) + "\" font-family=\"sans-serif\" font-size=\"14\">" +
            XmlEscaped(colour.name) + " " + hex + "</text>\n";
    text += "  </g>\n";
    y += kRowPitch;
  }
  text += "</svg>\n";
  return text;
}

}  // namespace

std::string HexColour(const PixelColor& color) {
  // Seven characters and the terminator fill this exactly; HighByte's 8-bit result keeps each
  // channel to two digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", HighByte(color.red), HighByte(color.green),
                HighByte(color.blue));
  return text;
}

StatusOr<PaletteFormat> PaletteFormatNamed(std::string_view name) {
  const std::string lower = Lowercase(name);
  if (lower == "gpl") return PaletteFormat::kGimp;
  if (lower == "json") return PaletteFormat::kJson;
  if (lower == "svg") return PaletteFormat::kSvg;
  return Status::Failure("unknown palette format \"" + std::string(name) + "\" (known: gpl, json, svg)");
}

StatusOr<PaletteFormat> PaletteFormatForPath(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  if (!extension.empty()) {
    // The extension includes its dot, which is cut off here: "logo.GPL" gives "GPL", which the
    // lookup lowercases. The lookup's own failure is dropped in favour of the one below, which
    // names the path.
    StatusOr<PaletteFormat> format = PaletteFormatNamed(std::string_view(extension).substr(1));
    if (format.ok()) return format;
  }
  return Status::Failure(path + ": cannot tell the palette format from the name; use .gpl, .json or .svg");
}

std::string FormatPalette(PaletteFormat format, std::string_view title,
                          const std::vector<PaletteColour>& colours) {
  switch (format) {
    case PaletteFormat::kJson:
      return FormatJson(title, colours);
    case PaletteFormat::kSvg:
      return FormatSvg(title, colours);
    case PaletteFormat::kGimp:
    // A value outside the enum is written as a GIMP palette too.
    default:
      return FormatGimp(title, colours);
  }
}

Status WritePaletteFile(const std::string& path, PaletteFormat format, std::string_view title,
                        const std::vector<PaletteColour>& colours) {
  // The text is complete before the output is created, so running out of memory while formatting
  // touches no file.
  const std::string text = FormatPalette(format, title, colours);
  StatusOr<AtomicOutputFile> output = AtomicOutputFile::Create(path);
  if (!output.ok()) return output.status();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // Returning before Commit leaves the file at path as it was.
  if (Status written = output.value().Write(std::span<const uint8_t>(bytes, text.size())); !written.ok()) {
    return written;
  }
  return output.value().Commit();
}

}  // namespace contorneum::host
