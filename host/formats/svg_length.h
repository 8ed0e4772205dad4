// SVG lengths: a number with an optional unit (px, pt, pc, mm, cm, in, %),
// in user units (CSS pixels, 96 per inch).
#ifndef CONTORNEUM_HOST_FORMATS_SVG_LENGTH_H
#define CONTORNEUM_HOST_FORMATS_SVG_LENGTH_H

#include <optional>
#include <string_view>

namespace contorneum::host {

// The length in user units; a percentage is of percentBase. em and ex count
// a 16 px font, as a renderer without styles does. Nothing for anything
// else, or a value that is not finite.
std::optional<double> ParseSvgLength(std::string_view text, double percentBase);

}  // namespace contorneum::host

#endif
