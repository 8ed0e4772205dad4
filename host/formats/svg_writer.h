// A document as standard SVG 1.1 that browsers and Inkscape open.
//
// The root has width, height and viewBox of the artboard (one user unit per
// point); coordinates are converted to y-down once (PageSpace), with no
// flipping transform. Each layer is a <g inkscape:groupmode="layer"> with its
// inkscape:label, sodipodi:insensitive when locked and display:none when
// hidden; each group is a <g>; a path is a <path> whose sodipodi:nodetypes
// gives c for a corner and s for a smooth anchor (a closed subpath repeats its
// first anchor's letter, as Inkscape writes them); a compound path is one
// <path> holding all its subpaths; fills are #rrggbb with fill-rule="evenodd"
// when the path says so. Raster art is an <image> with its pixels as embedded
// PNG and its matrix as transform. Clipping paths of a group become a
// <clipPath> that the group's <g> uses (or plain paths with pathsOnly). Art
// selection, anchor selection and tags travel in the contorneum namespace:
// contorneum:selected="true", contorneum:anchors="0 1 ..." (SegmentSelectState
// per anchor, subpaths separated by ";"), contorneum:tag-NAME="value" (NAME's
// bytes outside [A-Za-z0-9.-] written as _HH).
#ifndef CONTORNEUM_HOST_FORMATS_SVG_WRITER_H
#define CONTORNEUM_HOST_FORMATS_SVG_WRITER_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"
#include "formats/output_options.h"
#include "services/status.h"

namespace contorneum::host {

inline constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";
inline constexpr const char* kContorneumSvgNamespace = "urn:contorneum:svg:1";

// The SVG text of the document. Fails for a precision outside 0 to
// kMaxOutputPrecision or a raster that cannot be encoded.
[[nodiscard]] StatusOr<std::string> WriteSvg(const Document& document, const OutputOptions& options);

// value with at most precision decimals, rounded, without trailing zeros, a
// trailing point or a negative zero: 1.5, 2, 0, -0.25.
std::string FormatSvgNumber(double value, int32_t precision);
// The same, appended to out.
void AppendSvgNumber(std::string& out, double value, int32_t precision);

// A tag name as the suffix of its contorneum:tag- attribute.
std::string EncodeTagName(std::string_view name);
// The tag name of such a suffix; nothing when an _HH escape is malformed.
std::optional<std::string> DecodeTagName(std::string_view encoded);

}  // namespace contorneum::host

#endif
