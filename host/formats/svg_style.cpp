/*
 * Reads style text into the paint state of the document model, and edits that text.
 * ParseStyleDeclarations splits a style attribute into pairs that can be handed one at a time to
 * ApplySvgPaintProperty, which changes an SvgPaintState in place and uses ParseSvgColor for fill
 * and stroke. RemoveStyleProperties works on the text alone and drops chosen declarations. An
 * unreadable paint value leaves the state as it stood, so the last readable value applied wins and
 * the order of calls matters.
 */
#include "formats/svg_style.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "formats/svg_length.h"
#include "formats/svg_transform.h"

namespace contorneum::host {
namespace {

// The casts matter: std::isspace is undefined for negative values other than EOF, which bytes
// above 127 become where char is signed. The result is a view into the caller's text and must not
// outlive it.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Callers must test for -1 before shifting the digit in, as the cast to unsigned would make a huge
// number of it.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedColor {
  std::string_view name;
  uint32_t rgb;
};
// The keywords that drawings use most; any other reads as unknown and
// leaves the paint as inherited.
constexpr std::array<NamedColor, 24> kNamedColors{{
    {"black", 0x000000},   {"white", 0xffffff},   {"red", 0xff0000},      {"green", 0x008000},
    {"blue", 0x0000ff},    {"yellow", 0xffff00},  {"cyan", 0x00ffff},     {"aqua", 0x00ffff},
    {"magenta", 0xff00ff}, {"fuchsia", 0xff00ff}, {"gray", 0x808080},     {"grey", 0x808080},
    {"silver", 0xc0c0c0},  {"maroon", 0x800000},  {"olive", 0x808000},    {"lime", 0x00ff00},
    {"teal", 0x008080},    {"navy", 0x000080},    {"purple", 0x800080},   {"orange", 0xffa500},
    {"brown", 0xa52a2a},   {"pink", 0xffc0cb},    {"darkgray", 0xa9a9a9}, {"lightgray", 0xd3d3d3},
}};

// Unpacks 0xRRGGBB into channels from 0 to 1: 0xffa500 gives 1, 165 / 255 (about 0.647) and 0.
Color FromRgb(uint32_t rgb) {
  return Color::Rgb(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                    static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ParseStyleDeclarations(std::string_view style) {
  std::vector<std::pair<std::string, std::string>> declarations;
  while (!style.empty()) {
    // The last declaration may lack its semicolon: find then gives npos, which min turns into the
    // rest of the text. The min in remove_prefix likewise stops the step over the semicolon from
    // passing the end.
    const size_t end = std::min(style.find(';'), style.size());
    const std::string_view declaration = style.substr(0, end);
    style.remove_prefix(std::min(end + 1, style.size()));
    const size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = Trim(declaration.substr(0, colon));
    if (name.empty()) continue;
    // Only the first colon separates, so a value may hold colons of its own. Repeated names are
    // all kept, so applying them in turn lets the later one win.
    declarations.emplace_back(Lower(name), std::string(Trim(declaration.substr(colon + 1))));
  }
  return declarations;
}

// The names must be given in lower case, because only the declaration's own name is lowered before
// the comparison.
std::string RemoveStyleProperties(std::string_view style, std::span<const std::string_view> names) {
  std::string kept;
  while (!style.empty()) {
    const size_t end = std::min(style.find(';'), style.size());
    const std::string_view declaration = style.substr(0, end);
    style.remove_prefix(std::min(end + 1, style.size()));
    const size_t colon = declaration.find(':');
    const std::string name = Lower(Trim(declaration.substr(0, std::min(colon, declaration.size()))));
    if (Trim(declaration).empty()) continue;
    // Text without a colon is kept even when it spells one of the names.
    if (colon != std::string_view::npos && std::find(names.begin(), names.end(), name) != names.end())
      continue;
    if (!kept.empty()) kept += ';';
    // The untrimmed text is appended: taking fill out of "fill:#f00; stroke:none" leaves "
    // stroke:none" with its leading space.
    kept += declaration;
  }
  return kept;
}

std::optional<Color> ParseSvgColor(std::string_view text) {
  text = Trim(text);
  if (text.size() > 1 && text[0] == '#') {
    const std::string_view hex = text.substr(1);
    uint32_t rgb = 0;
    if (hex.size() == 3) {
      for (char c : hex) {
        const int digit = HexDigit(c);
        if (digit < 0) return std::nullopt;
        // Multiplying by 17 doubles a hex digit (15 * 17 = 255 = 0xff), so #f80 becomes 0xff8800.
        rgb = (rgb << 8) | static_cast<uint32_t>(digit * 17);
      }
      return FromRgb(rgb);
    }
    if (hex.size() == 6) {
      for (char c : hex) {
        const int digit = HexDigit(c);
        if (digit < 0) return std::nullopt;
        rgb = (rgb << 4) | static_cast<uint32_t>(digit);
      }
      return FromRgb(rgb);
    }
    return std::nullopt;
  }
  const std::string lower = Lower(text);
  if (lower.starts_with("rgb(") && lower.back() == ')') {
    // Cuts off the four characters of "rgb(" and the closing bracket: "rgb(1,2,3)" has 10
    // characters and leaves the 5 of "1,2,3".
    SvgNumberScanner scanner(std::string_view(lower).substr(4, lower.size() - 5));
    float channels[3];
    scanner.SkipSpace();
    for (float& channel : channels) {
      const std::optional<double> value = scanner.Number();
      if (!value) return std::nullopt;
      // Each channel picks its own scale by whether a percent sign follows: 128 gives about 0.502
      // and 50% gives 0.5. A value out of range is clamped, so 300 reads as 1.
      double fraction = *value / 255;
      if (scanner.Peek() == '%') {
        scanner.Advance();
        fraction = *value / 100;
      }
      channel = static_cast<float>(std::clamp(fraction, 0.0, 1.0));
      scanner.SkipSeparator();
    }
    if (!scanner.AtEnd()) return std::nullopt;
    return Color::Rgb(channels[0], channels[1], channels[2]);
  }
  for (const NamedColor& named : kNamedColors) {
    if (lower == named.name) return FromRgb(named.rgb);
  }
  return std::nullopt;
}

void ApplySvgPaintProperty(SvgPaintState& state, std::string_view name, std::string_view value) {
  value = Trim(value);
  if (value == "inherit") return;
  const auto paint = [&](bool& on, Color& color) {
    if (value == "none") {
      // The colour is left alone, so only the switch records that nothing is painted.
      on = false;
      return;
    }
    if (value.starts_with("url(")) {
      on = true;
      const size_t close = value.find(')');
      // For "url(#g) #f00" the text after the bracket gives red; for "url(#g)" it is empty, which
      // is no colour, so black is used.
      const std::optional<Color> fallback =
          close == std::string_view::npos ? std::nullopt : ParseSvgColor(value.substr(close + 1));
      color = fallback.value_or(Color::Rgb(0, 0, 0));
      return;
    }
    if (const std::optional<Color> parsed = ParseSvgColor(value)) {
      on = true;
      color = *parsed;
    }
  };
  // Names are compared in lower case, as ParseStyleDeclarations returns them; other properties
  // change nothing.
  if (name == "fill") {
    paint(state.style.fill.on, state.style.fill.color);
  } else if (name == "stroke") {
    paint(state.style.stroke.on, state.style.stroke.color);
  } else if (name == "stroke-width") {
    if (const std::optional<double> width = ParseSvgLength(value, 100); width && *width >= 0)
      state.style.stroke.width = static_cast<float>(*width);
  } else if (name == "fill-rule") {
    if (value == "evenodd") state.style.fillRule = FillRule::kEvenOdd;
    if (value == "nonzero") state.style.fillRule = FillRule::kNonZero;
  }
}

}  // namespace contorneum::host
