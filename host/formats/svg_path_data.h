// SVG path data (the d attribute) to cubic Bezier subpaths, in the element's
// user space: every command (M L H V C S Q T A Z, absolute and relative, with
// implicit repeats and the compact number forms "1e-3", ".5.5", "-1-2").
// Quadratic curves become the equal cubics; elliptical arcs become cubics
// that stay within kSvgArcTolerancePx of the ellipse once the element's
// transform has taken them to the page (pieces of at most 90 degrees, more
// for large radii); an arc with a zero radius is a line, one that ends where
// it starts is nothing, and radii too small to reach the end are scaled up,
// as SVG renders them.
#ifndef CONTORNEUM_HOST_FORMATS_SVG_PATH_DATA_H
#define CONTORNEUM_HOST_FORMATS_SVG_PATH_DATA_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/svg_transform.h"

namespace contorneum::host {

// A hundredth of a pixel: below what any renderer shows.
inline constexpr double kSvgArcTolerancePx = 0.01;

// One anchor: its point and handles, in user space.
struct SvgNode {
  SvgPoint p, in, out;
};

// A closed subpath whose last command ends on its first point keeps one
// anchor there: the closing curve's last handle becomes the first anchor's
// in handle.
struct SvgSubpath {
  std::vector<SvgNode> nodes;
  bool closed = false;
};

struct SvgPathData {
  enum class Outcome : uint8_t { kParsed, kMalformed, kTooManyAnchors };
  Outcome outcome = Outcome::kParsed;
  std::vector<SvgSubpath> subpaths;
};

// Parses d. pageScale is the largest stretch of the transform from user space
// to the page (it sets how finely arcs are cut). A subpath over maxAnchors
// anchors stops the parse with kTooManyAnchors; malformed data (which
// renderers draw only up to the error) answers kMalformed.
SvgPathData ParseSvgPathData(std::string_view d, double pageScale, size_t maxAnchors);

// Appends the cubic pieces of an elliptical arc from `from` to `to` (SVG's
// endpoint parameters; rotation in degrees) to nodes, whose last node is the
// arc's start. Shapes (rounded rectangles, circles) share it.
void AppendSvgArc(std::vector<SvgNode>& nodes, double rx, double ry, double rotationDegrees, bool largeArc,
                  bool sweep, SvgPoint to, double pageScale);

}  // namespace contorneum::host

#endif
