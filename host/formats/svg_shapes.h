// SVG's basic shapes as path geometry in the element's user space, drawn as
// SVG defines their outlines: rect (rounded with rx/ry) and circle and
// ellipse starting at their right-most top point and going clockwise on the
// page, line, polyline and polygon through their points.
#ifndef CONTORNEUM_HOST_FORMATS_SVG_SHAPES_H
#define CONTORNEUM_HOST_FORMATS_SVG_SHAPES_H

#include <functional>
#include <optional>
#include <string_view>

#include "formats/svg_path_data.h"

namespace contorneum::host {

// The value of an attribute of the shape's element, or null when it has none.
using SvgAttributeLookup = std::function<const char*(const char* name)>;

// Whether name is one of the shapes below.
bool IsSvgShapeElement(std::string_view name);

// The names of the attributes that give a shape's geometry; a shape written
// back as a <path> leaves them out.
bool IsSvgShapeGeometryAttribute(std::string_view element, std::string_view attribute);

// The outline of the shape element name, or nothing when the shape draws
// nothing (a zero or negative size, a malformed length, too few points). The
// viewport size is the base of percentages; pageScale as for path data.
std::optional<SvgSubpath> SvgShapeOutline(std::string_view name, const SvgAttributeLookup& attribute,
                                          double viewportWidth, double viewportHeight, double pageScale);

}  // namespace contorneum::host

#endif
