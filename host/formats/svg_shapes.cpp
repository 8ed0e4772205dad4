/*
 * Turns the attributes of one basic shape into a single subpath of anchors with handles.
 * SvgShapeOutline branches on the element name, reads lengths through ShapeAttributes, which
 * resolves percentages against the viewport, and builds the outline with Start, LineTo and
 * AppendSvgArc. Curved outlines are drawn right round to their first anchor, and the duplicate at
 * the end is then folded into it. The two predicates know the same six element names, so a shape
 * added to one of the three public functions has to be added to the others.
 */
#include "formats/svg_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "formats/svg_length.h"

namespace contorneum::host {
namespace {

// What a shape's attributes measure their percentages against.
enum class Axis { kX, kY, kOther };

// Keeps a reference to the lookup, so the callable must outlive the object; here both last for one
// SvgShapeOutline call.
class ShapeAttributes {
 public:
  ShapeAttributes(const SvgAttributeLookup& attribute, double width, double height)
      : attribute_(attribute), width_(width), height_(height) {}

  // The length, fallback when the attribute is absent, nothing when malformed.
  std::optional<double> Length(const char* name, Axis axis, std::optional<double> fallback) const {
    const char* text = attribute_(name);
    if (text == nullptr) return fallback;
    // A circle's r belongs to neither axis, so its base is the viewport diagonal divided by the
    // square root of two. In a 300 by 400 viewport that is sqrt((90000 + 160000) / 2), about
    // 353.6, so an r of 10% comes to about 35.4.
    const double base = axis == Axis::kX   ? width_
                        : axis == Axis::kY ? height_
                                           : std::sqrt((width_ * width_ + height_ * height_) / 2);
    return ParseSvgLength(text, base);
  }
  const char* Raw(const char* name) const { return attribute_(name); }

 private:
  const SvgAttributeLookup& attribute_;
  double width_, height_;
};

// Both handles sit on the anchor, so the segments beside it are straight unless a later step moves
// a handle.
void LineTo(SvgSubpath& subpath, SvgPoint p) {
  subpath.nodes.push_back(SvgNode{p, p, p});
}

SvgSubpath Start(SvgPoint p) {
  SvgSubpath subpath;
  LineTo(subpath, p);
  return subpath;
}

// An ellipse's closed outline from (cx + rx, cy), clockwise on the page.
SvgSubpath EllipseOutline(double cx, double cy, double rx, double ry, double pageScale) {
  // The outline is split at the bottom, left and top extremes because an arc whose two endpoints
  // coincide draws nothing in SVG, so one arc could not go all the way round.
  SvgSubpath subpath = Start({cx + rx, cy});
  AppendSvgArc(subpath.nodes, rx, ry, 0, false, true, {cx, cy + ry}, pageScale);
  AppendSvgArc(subpath.nodes, rx, ry, 0, false, true, {cx - rx, cy}, pageScale);
  AppendSvgArc(subpath.nodes, rx, ry, 0, false, true, {cx, cy - ry}, pageScale);
  AppendSvgArc(subpath.nodes, rx, ry, 0, false, true, {cx + rx, cy}, pageScale);
  // The last arc ends on the first anchor: that anchor takes its in handle.
  subpath.nodes.front().in = subpath.nodes.back().in;
  // Keeping the repeated anchor would give the closed outline an empty segment at its start.
  subpath.nodes.pop_back();
  subpath.closed = true;
  return subpath;
}

}  // namespace

bool IsSvgShapeElement(std::string_view name) {
  return name == "rect" || name == "circle" || name == "ellipse" || name == "line" || name == "polyline" ||
         name == "polygon";
}

// The answer depends on the element as well as the attribute: rx is geometry on a rect or an
// ellipse, but not on a circle.
bool IsSvgShapeGeometryAttribute(std::string_view element, std::string_view attribute) {
  static constexpr std::array<std::string_view, 6> kRect{"x", "y", "width", "height", "rx", "ry"};
  static constexpr std::array<std::string_view, 3> kCircle{"cx", "cy", "r"};
  static constexpr std::array<std::string_view, 4> kEllipse{"cx", "cy", "rx", "ry"};
  static constexpr std::array<std::string_view, 4> kLine{"x1", "y1", "x2", "y2"};
  const auto in = [&](const auto& names) {
    return std::find(names.begin(), names.end(), attribute) != names.end();
  };
  if (element == "rect") return in(kRect);
  if (element == "circle") return in(kCircle);
  if (element == "ellipse") return in(kEllipse);
  if (element == "line") return in(kLine);
  if (element == "polyline" || element == "polygon") return attribute == "points";
  return false;
}

std::optional<SvgSubpath> SvgShapeOutline(std::string_view name, const SvgAttributeLookup& attribute,
                                          double viewportWidth, double viewportHeight, double pageScale) {
  const ShapeAttributes a(attribute, viewportWidth, viewportHeight);
  if (name == "rect") {
    const std::optional<double> x = a.Length("x", Axis::kX, 0);
    const std::optional<double> y = a.Length("y", Axis::kY, 0);
    const std::optional<double> width = a.Length("width", Axis::kX, std::nullopt);
    const std::optional<double> height = a.Length("height", Axis::kY, std::nullopt);
    // An absent width or height ends here like a malformed one, since its fallback is nothing.
    // Writing the tests as !(size > 0) also turns away NaN, which size <= 0 would let through.
    if (!x || !y || !width || !height || !(*width > 0) || !(*height > 0)) return std::nullopt;
    // A missing or negative radius takes the other one ("auto"); both are
    // clamped to half the side.
    std::optional<double> rx = a.Length("rx", Axis::kX, std::nullopt);
    std::optional<double> ry = a.Length("ry", Axis::kY, std::nullopt);
    if (rx && *rx < 0) rx.reset();
    if (ry && *ry < 0) ry.reset();
    // A radius given alone is copied before the clamping, so each is limited by its own side:
    // width 100, height 40 and rx 30 give ry 30, then rX 30 and rY 20. With neither given both
    // become 0 and the corners are square.
    if (!rx) rx = ry;
    if (!ry) ry = rx;
    const double rX = std::min(rx.value_or(0), *width / 2);
    const double rY = std::min(ry.value_or(0), *height / 2);
    const double left = *x;
    const double top = *y;
    const double right = *x + *width;
    const double bottom = *y + *height;
    if (rX <= 0 || rY <= 0) {
      SvgSubpath subpath = Start({left, top});
      LineTo(subpath, {right, top});
      LineTo(subpath, {right, bottom});
      LineTo(subpath, {left, bottom});
      subpath.closed = true;
      return subpath;
    }
    // Starting just after the top left corner makes that corner's arc the last one drawn, so its
    // end can be folded into this anchor.
    SvgSubpath subpath = Start({left + rX, top});
    // Skips a side whose ends come out equal, as the top one does when rX is half the width; a
    // second anchor there would put an empty segment between two corner arcs.
    const auto side = [&](SvgPoint p) {
      const SvgPoint last = subpath.nodes.back().p;
      if (last.x != p.x || last.y != p.y) LineTo(subpath, p);
    };
    const auto corner = [&](SvgPoint p) {
      AppendSvgArc(subpath.nodes, rX, rY, 0, false, true, p, pageScale);
    };
    side({right - rX, top});
    corner({right, top + rY});
    side({right, bottom - rY});
    corner({right - rX, bottom});
    side({left + rX, bottom});
    corner({left, bottom - rY});
    side({left, top + rY});
    corner({left + rX, top});
    // The last corner ends on the first anchor.
    subpath.nodes.front().in = subpath.nodes.back().in;
    subpath.nodes.pop_back();
    subpath.closed = true;
    return subpath;
  }
  if (name == "circle" || name == "ellipse") {
    const std::optional<double> cx = a.Length("cx", Axis::kX, 0);
    const std::optional<double> cy = a.Length("cy", Axis::kY, 0);
    std::optional<double> rx;
    std::optional<double> ry;
    if (name == "circle") {
      rx = ry = a.Length("r", Axis::kOther, std::nullopt);
    } else {
      rx = a.Length("rx", Axis::kX, std::nullopt);
      ry = a.Length("ry", Axis::kY, std::nullopt);
      // An absent or malformed radius takes the other's value. Unlike in rect, a negative one is
      // not reset, so the test below rejects the ellipse.
      if (!rx) rx = ry;
      if (!ry) ry = rx;
    }
    if (!cx || !cy || !rx || !ry || !(*rx > 0) || !(*ry > 0)) return std::nullopt;
    return EllipseOutline(*cx, *cy, *rx, *ry, pageScale);
  }
  if (name == "line") {
    const std::optional<double> x1 = a.Length("x1", Axis::kX, 0);
    const std::optional<double> y1 = a.Length("y1", Axis::kY, 0);
    const std::optional<double> x2 = a.Length("x2", Axis::kX, 0);
    const std::optional<double> y2 = a.Length("y2", Axis::kY, 0);
    // Missing coordinates have become 0 by now, so only a malformed one ends here.
    if (!x1 || !y1 || !x2 || !y2) return std::nullopt;
    SvgSubpath subpath = Start({*x1, *y1});
    LineTo(subpath, {*x2, *y2});
    return subpath;
  }
  if (name == "polyline" || name == "polygon") {
    const char* points = a.Raw("points");
    if (points == nullptr) return std::nullopt;
    SvgNumberScanner scanner(points);
    SvgSubpath subpath;
    scanner.SkipSpace();
    // Renderers draw the points up to an error (or an odd number out).
    while (!scanner.AtEnd()) {
      // Each round either uses up a number or leaves the loop, so it ends on any text.
      const std::optional<double> x = scanner.Number();
      if (!x) break;
      scanner.SkipSeparator();
      const std::optional<double> y = scanner.Number();
      if (!y) break;
      scanner.SkipSeparator();
      // The anchor is added only once both numbers are read: "0,0 10,10 20" gives two anchors and
      // drops the 20.
      LineTo(subpath, {*x, *y});
    }
    if (subpath.nodes.size() < 2) return std::nullopt;
    subpath.closed = name == "polygon";
    return subpath;
  }
  return std::nullopt;
}

}  // namespace contorneum::host
