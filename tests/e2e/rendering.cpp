/*
 * Turns vector files and PNGs into plain pixel arrays that tests can compare. RenderSvgPaths loads
 * the XML, checks the page size, then walks the tree and fills each path onto a cairo image
 * surface. PNG input skips the drawing and goes straight from cairo's loader to the same copying
 * step. The drawing helpers return false and set the shared error string on the first thing they
 * do not accept, which ends the whole rendering.
 */
#include "rendering.h"

#include <cairo.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pugixml.hpp>

namespace contorneum::e2e {
namespace {

using SurfacePointer = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPointer = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// Copies the pixels into a tightly packed vector, so the result outlives the surface. The flush
// comes first because cairo may still hold pending drawing when the data pointer is read.
Rendering CopySurface(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  Rendering rendering;
  rendering.width = cairo_image_surface_get_width(surface);
  rendering.height = cairo_image_surface_get_height(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // The top byte of an RGB24 pixel is undefined in cairo. Forcing it to 0xFF makes Painted() true
  // for every pixel of an image without alpha.
  const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
  rendering.argb.reserve(static_cast<size_t>(rendering.width) * rendering.height);
  for (int32_t y = 0; y < rendering.height; ++y) {
    // The stride counts bytes and may exceed width * 4, so each row start is computed from it
    // rather than from the width.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int32_t x = 0; x < rendering.width; ++x)
      rendering.argb.push_back(opaque ? row[x] | 0xFF000000u : row[x]);
  }
  return rendering;
}

// Appends the path data "M x y L x y C x y x y x y Z" (absolute commands, as
// the writer emits them) to the context's current path.
bool AppendPathData(cairo_t* context, const char* d, std::string& error) {
  const char* p = d;
  char command = 0;
  auto skip = [&] {
    while (*p != '\0' && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
  };
  // Reads one number at p and moves p past it. On failure p stays where the number should have
  // begun, which the error message below relies on. No separator is needed before a sign: "10-5"
  // reads as 10, then -5.
  auto number = [&](double& value) {
    skip();
    char* end = nullptr;
    value = std::strtod(p, &end);
    if (end == p) return false;
    p = end;
    return true;
  };
  for (;;) {
    skip();
    if (*p == '\0') return true;
    // Without a new letter the previous command stays in force, so "L 1 2 3 4" draws two lines.
    if (std::isalpha(static_cast<unsigned char>(*p))) command = *p++;
    double v[6];
    switch (command) {
      case 'M':
        // A missing number breaks out of the switch to the error below, while a complete command
        // continues the loop.
        if (!number(v[0]) || !number(v[1])) break;
        cairo_move_to(context, v[0], v[1]);
        command = 'L';  // further pairs are line-tos
        continue;
      case 'L':
        if (!number(v[0]) || !number(v[1])) break;
        cairo_line_to(context, v[0], v[1]);
        continue;
      case 'C':
        if (!number(v[0]) || !number(v[1]) || !number(v[2]) || !number(v[3]) || !number(v[4]) ||
            !number(v[5]))
          break;
        cairo_curve_to(context, v[0], v[1], v[2], v[3], v[4], v[5]);
        continue;
      case 'Z':
      case 'z':
        cairo_close_path(context);
        continue;
      default:
        break;
    }
    // The first quote starts where parsing stopped, or just after the letter for an unknown
    // command. Both quotes are cut short to keep the message readable.
    error = std::string("unexpected path data at \"") + std::string(p).substr(0, 20) + "\" in \"" +
            std::string(d).substr(0, 60) + "\"";
    return false;
  }
}

// Accepts exactly "#" and six hex digits; "#ff8000" gives 1.0, 128/255 and 0. The digits are
// checked one by one because strtol alone would also take a sign or leading spaces.
bool ParseHexColour(const char* text, double rgb[3]) {
  if (text[0] != '#' || std::strlen(text) != 7) return false;
  for (int i = 0; i < 7; ++i)
    if (i > 0 && !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  const long value = std::strtol(text + 1, nullptr, 16);
  rgb[0] = ((value >> 16) & 255) / 255.0;
  rgb[1] = ((value >> 8) & 255) / 255.0;
  rgb[2] = (value & 255) / 255.0;
  return true;
}

// Walks the tree depth first, so later paths paint over earlier ones. Groups only nest: their own
// fill is not handed down to the paths inside.
bool RenderChildren(cairo_t* context, const pugi::xml_node& parent, SvgRendering& result,
                    std::string& error) {
  for (const pugi::xml_node& node : parent.children()) {
    if (node.type() != pugi::node_element) continue;
    const std::string name = node.name();
    if (name == "defs" || name == "metadata" || name == "title" || name == "desc") continue;
    // In pugixml, empty() on an attribute means it is absent, so even transform="" is refused.
    if (!node.attribute("transform").empty() || !node.attribute("clip-path").empty() ||
        !node.attribute("style").empty()) {
      error = "<" + name + "> carries a transform, clip or style";
      return false;
    }
    if (name == "g") {
      if (!RenderChildren(context, node, result, error)) return false;
    } else if (name == "path") {
      double rgb[3];
      // A missing fill reads as "" and fails here, instead of falling back to SVG's default black.
      if (!ParseHexColour(node.attribute("fill").as_string(), rgb)) {
        error = std::string("a path's fill is \"") + node.attribute("fill").as_string() + "\"";
        return false;
      }
      if (!node.attribute("stroke").empty()) {
        error = "a path is stroked";
        return false;
      }
      cairo_new_path(context);
      if (!AppendPathData(context, node.attribute("d").as_string(), error)) return false;
      const std::string rule = node.attribute("fill-rule").as_string("nonzero");
      cairo_set_fill_rule(context, rule == "evenodd" ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_set_source_rgb(context, rgb[0], rgb[1], rgb[2]);
      cairo_fill(context);
      ++result.paths;
    } else {
      error = "unexpected <" + name + "> in a paths document";
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<SvgRendering> RenderSvgPaths(const std::filesystem::path& svg, std::string& error,
                                           bool antialias) {
  pugi::xml_document xml;
  const pugi::xml_parse_result parsed = xml.load_file(svg.c_str());
  if (!parsed) {
    error = std::string("pugixml: ") + parsed.description();
    return std::nullopt;
  }
  const pugi::xml_node root = xml.child("svg");
  SvgRendering result;
  result.svgWidth = root.attribute("width").as_string();
  result.svgHeight = root.attribute("height").as_string();
  const std::string viewBox = root.attribute("viewBox").as_string();
  // Compares text, not numbers: width "120" and height "80" require exactly "0 0 120 80". This
  // keeps one user unit equal to one pixel, and it also stops a document without an svg root.
  if (viewBox != "0 0 " + result.svgWidth + " " + result.svgHeight) {
    error = "viewBox \"" + viewBox + "\" is not the page";
    return std::nullopt;
  }
  const int32_t width = std::atoi(result.svgWidth.c_str());
  const int32_t height = std::atoi(result.svgHeight.c_str());
  if (width <= 0 || height <= 0) {
    error = "no usable width and height";
    return std::nullopt;
  }
  // A new ARGB32 surface starts fully transparent, so pixels that no path touches keep alpha 0.
  SurfacePointer surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                         cairo_surface_destroy);
  ContextPointer context(cairo_create(surface.get()), cairo_destroy);
  cairo_set_antialias(context.get(), antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  if (!RenderChildren(context.get(), root, result, error)) return std::nullopt;
  result.pixels = CopySurface(surface.get());
  return result;
}

std::optional<Rendering> ReadPngRendering(const std::filesystem::path& png) {
  SurfacePointer surface(cairo_image_surface_create_from_png(png.c_str()), cairo_surface_destroy);
  // On failure cairo returns a surface in an error state rather than null, so the status must be
  // checked before the pixels are read.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  return CopySurface(surface.get());
}

}  // namespace contorneum::e2e
