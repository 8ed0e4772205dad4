/*
 * Turns palette text into a list of RGB triples, in the order of the text and with duplicates
 * kept. ReadPaletteFile loads the bytes and hands them to ParsePalette, which picks one of three
 * parsers by extension and puts the name before their messages. The JSON and line parsers share
 * ParseHexColor, while the GIMP parser reads decimals itself. One bad entry fails the whole
 * palette; a well-formed palette without colours comes back as an empty list.
 */
#include "cli/palette_file.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace contorneum::host {
namespace {

// A palette file larger than this is not a palette.
constexpr std::uintmax_t kMaxPaletteFileBytes = 1 << 20;

// The cast matters because std::isspace is undefined for negative char values. Trimming also drops
// the '\r' that Lines leaves on text with CRLF endings. The result is a view into the caller's
// text.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // The rest after the last newline is a line only if it is not empty: "a\n\nb\n" gives "a", ""
  // and "b". Blank lines are kept so that an index plus one is the line number.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

Status LineFailure(size_t line, const std::string& what) {
  return Status::Failure("line " + std::to_string(line) + ": " + what);
}

// GIMP: "GIMP Palette", then "Name:", "Columns:", "#" comments and
// "R G B [name]" lines of decimal 0..255.
StatusOr<std::vector<Rgb8>> ParseGimpPalette(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.empty() || Trim(lines[0]) != "GIMP Palette")
    return Status::Failure("not a GIMP palette (no \"GIMP Palette\" line)");
  std::vector<Rgb8> colours;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = Trim(lines[i]);
    if (line.empty() || line.front() == '#' || line.starts_with("Name:") || line.starts_with("Columns:"))
      continue;
    std::istringstream fields{std::string(line)};
    // A line that ends early leaves -1 behind, so "12 34" fails the range check below.
    int channel[3] = {-1, -1, -1};
    fields >> channel[0] >> channel[1] >> channel[2];
    Rgb8 colour{};
    for (int c = 0; c < 3; ++c) {
      if (channel[c] < 0 || channel[c] > 255) return LineFailure(i + 1, "expected three numbers 0 to 255");
      colour[c] = static_cast<uint8_t>(channel[c]);
    }
    colours.push_back(colour);
  }
  return colours;
}

StatusOr<std::vector<Rgb8>> ParseJsonPalette(std::string_view text) {
  // The last argument turns exceptions off; bad input comes back as a discarded value instead.
  const nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (document.is_discarded()) return Status::Failure("not valid JSON");
  const nlohmann::json* list = &document;
  // contains() comes first because operator[] on a const object requires the key to exist. list
  // points into document, so nothing is copied.
  if (document.is_object() && document.contains("colors")) list = &document["colors"];
  if (!list->is_array()) return Status::Failure("expected an array of \"#rrggbb\" strings");
  std::vector<Rgb8> colours;
  for (size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& entry = (*list)[i];
    std::optional<Rgb8> colour = entry.is_string() ? ParseHexColor(entry.get<std::string>()) : std::nullopt;
    if (!colour) return Status::Failure("entry " + std::to_string(i + 1) + " is not a \"#rrggbb\" string");
    colours.push_back(*colour);
  }
  return colours;
}

StatusOr<std::vector<Rgb8>> ParseColourLines(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  std::vector<Rgb8> colours;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = Trim(lines[i]);
    // '#' cannot start a comment here, since it starts a colour.
    if (line.empty() || line.starts_with("//") || line.starts_with(';')) continue;
    std::optional<Rgb8> colour = ParseHexColor(line);
    if (!colour) return LineFailure(i + 1, "expected a colour #rrggbb, found \"" + std::string(line) + "\"");
    colours.push_back(*colour);
  }
  return colours;
}

}  // namespace

std::optional<Rgb8> ParseHexColor(std::string_view text) {
  text = Trim(text);
  if (text.starts_with('#')) text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  Rgb8 colour{};
  for (int c = 0; c < 3; ++c) {
    int value = 0;
    for (int k = 0; k < 2; ++k) {
      const char digit = static_cast<char>(std::tolower(static_cast<unsigned char>(text[2 * c + k])));
      if (digit >= '0' && digit <= '9') {
        // "#1aF03c" gives 26, 240, 60: for the first pair, 1 and then 1 * 16 + 10 = 26.
        value = value * 16 + (digit - '0');
      } else if (digit >= 'a' && digit <= 'f') {
        value = value * 16 + (digit - 'a' + 10);
      } else {
        return std::nullopt;
      }
    }
    colour[c] = static_cast<uint8_t>(value);
  }
  return colour;
}

std::string FormatHexColor(const Rgb8& colour) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (uint8_t channel : colour) {
    // The high four bits come first: 26 is 1 and 10, written "1a".
    text += kDigits[channel >> 4];
    text += kDigits[channel & 15];
  }
  return text;
}

StatusOr<std::vector<Rgb8>> ParsePalette(std::string_view text, const std::filesystem::path& name) {
  // Editors on some systems start a UTF-8 file with a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // The name is used only for its extension and for messages, never opened; lower-casing makes
  // "A.GPL" a GIMP palette too.
  const std::string extension = Lower(name.extension().string());
  StatusOr<std::vector<Rgb8>> colours = extension == ".gpl"    ? ParseGimpPalette(text)
                                        : extension == ".json" ? ParseJsonPalette(text)
                                                               : ParseColourLines(text);
  if (!colours.ok()) return Status::Failure(name.string() + ": " + colours.message());
  return colours;
}

StatusOr<std::vector<Rgb8>> ReadPaletteFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return Status::Failure("cannot read " + path.string() + ": " + error.message());
  // Checked before the buffer is allocated; exactly 1 << 20 = 1048576 bytes still pass.
  if (size > kMaxPaletteFileBytes) return Status::Failure(path.string() + ": too large for a palette");
  std::ifstream file(path, std::ios::binary);
  std::string text(static_cast<size_t>(size), '\0');
  // Fails if fewer than size bytes arrive, for instance when the file shrank after it was
  // measured.
  if (!file.read(text.data(), static_cast<std::streamsize>(size)))
    return Status::Failure("cannot read " + path.string());
  return ParsePalette(text, path);
}

}  // namespace contorneum::host
