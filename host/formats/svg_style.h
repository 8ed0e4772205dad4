// The few SVG style properties the document model holds (fill, stroke,
// stroke-width, fill-rule, display), read from presentation attributes and
// the style attribute, and the edits of a style attribute that the writer
// makes when a tool changed one of them.
#ifndef CONTORNEUM_HOST_FORMATS_SVG_STYLE_H
#define CONTORNEUM_HOST_FORMATS_SVG_STYLE_H

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/art_style.h"

namespace contorneum::host {

// The declarations of a style attribute ("fill:#f00; stroke : none"), names
// and values trimmed, in order.
std::vector<std::pair<std::string, std::string>> ParseStyleDeclarations(std::string_view style);

// style without the declarations of the named properties; the others keep
// their text. Empty when nothing is left.
std::string RemoveStyleProperties(std::string_view style, std::span<const std::string_view> names);

// #rgb, #rrggbb, rgb(r, g, b) (numbers or percentages) and the common colour
// keywords, as an RGB colour; nothing for anything else.
std::optional<Color> ParseSvgColor(std::string_view text);

// How far the paint of an element goes as its children inherit it.
struct SvgPaintState {
  PathStyle style;  // SVG's initial values: filled black, no stroke, width 1
  SvgPaintState() {
    style.fill.color = Color::Rgb(0, 0, 0);
    style.stroke.color = Color::Rgb(0, 0, 0);
  }
};

// Applies one property's value (from an attribute or a declaration) to state;
// "inherit" and values it cannot read leave it as it was. Paint servers
// (url(...)) count as painted, their colour the fallback after them or black.
void ApplySvgPaintProperty(SvgPaintState& state, std::string_view name, std::string_view value);

}  // namespace contorneum::host

#endif
