#include "formats/svg_writer.h"

#include <charconv>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>

#include "formats/output_scope.h"
#include "formats/page_space.h"
#include "formats/png_writer.h"
#include "formats/srgb_colour.h"

namespace contorneum::host {
namespace {

// Art nested deeper than this is refused rather than followed: the writer
// recurses once per level.
constexpr int32_t kMaxNesting = 1000;

std::string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t triple = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[(triple >> shift) & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const uint32_t triple = (uint32_t{bytes[i]} << 16) | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
    text += kAlphabet[(triple >> 18) & 63];
    text += kAlphabet[(triple >> 12) & 63];
    text += two ? kAlphabet[(triple >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

class SvgWriter {
 public:
  SvgWriter(const Document& document, const OutputOptions& options)
      : tree_(document.Art()), options_(options), page_(document), scope_(document, options) {}

  StatusOr<std::string> Write() {
    pugi::xml_node declaration = xml_.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node svg = xml_.append_child("svg");
    svg.append_attribute("xmlns") = kSvgNamespace;
    svg.append_attribute("xmlns:xlink") = "http://www.w3.org/1999/xlink";
    svg.append_attribute("xmlns:sodipodi") = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";
    svg.append_attribute("xmlns:inkscape") = "http://www.inkscape.org/namespaces/inkscape";
    svg.append_attribute("xmlns:contorneum") = kContorneumSvgNamespace;
    svg.append_attribute("version") = "1.1";
    const std::string width = Number(page_.Width());
    const std::string height = Number(page_.Height());
    svg.append_attribute("width") = width.c_str();
    svg.append_attribute("height") = height.c_str();
    svg.append_attribute("viewBox") = ("0 0 " + width + " " + height).c_str();
    defs_ = svg.append_child("defs");

    int32_t layerNumber = 0;
    for (const OutputScope::LayerPart& part : scope_.Layers()) {
      pugi::xml_node g = svg.append_child("g");
      g.append_attribute("id") = ("layer" + std::to_string(++layerNumber)).c_str();
      g.append_attribute("inkscape:groupmode") = "layer";
      g.append_attribute("inkscape:label") = part.layer->name.c_str();
      if (!part.layer->editable) g.append_attribute("sodipodi:insensitive") = "true";
      if (!part.layer->visible) g.append_attribute("style") = "display:none";
      if (Status status = WriteChildren(g, part.layer->group, part.art, 0); !status.ok()) return status;
    }
    if (defs_.first_child().empty()) svg.remove_child(defs_);

    std::ostringstream text;
    xml_.save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
    return text.str();
  }

 private:
  std::string Number(double value) const { return FormatSvgNumber(value, options_.precision); }

  void AppendPoint(std::string& d, const RealPoint& point) const {
    const PagePoint p = page_.ToPage(point);
    AppendSvgNumber(d, p.x, options_.precision);
    d += ' ';
    AppendSvgNumber(d, p.y, options_.precision);
  }

  // One subpath: M, then L for straight and C for curved segments, and Z.
  void AppendSubpath(const PathArt& path, std::string& d, std::string& nodeTypes) const {
    const auto segments = path.Segments();
    if (segments.empty()) return;
    const auto straight = [](const PathSegment& from, const PathSegment& to) {
      return SamePoint(from.out, from.p) && SamePoint(to.in, to.p);
    };
    const auto appendSegment = [&](const PathSegment& from, const PathSegment& to) {
      if (straight(from, to)) {
        d += 'L';
      } else {
        d += 'C';
        AppendPoint(d, from.out);
        d += ' ';
        AppendPoint(d, to.in);
        d += ' ';
      }
      AppendPoint(d, to.p);
    };
    d += 'M';
    AppendPoint(d, segments[0].p);
    for (size_t j = 1; j < segments.size(); ++j) appendSegment(segments[j - 1], segments[j]);
    for (const PathSegment& segment : segments) nodeTypes += segment.corner ? 'c' : 's';
    if (path.Closed()) {
      // A straight closing segment is Z's own.
      if (segments.size() > 1 && !straight(segments.back(), segments.front()))
        appendSegment(segments.back(), segments.front());
      d += 'Z';
      nodeTypes += segments.front().corner ? 'c' : 's';
    }
  }

  static std::string AnchorStates(const PathArt& path) {
    std::string states;
    for (int32_t i = 0; i < path.SegmentCount(); ++i) {
      if (i > 0) states += ' ';
      states += std::to_string(static_cast<int>(path.SelectState(i)));
    }
    return states;
  }

  // Hidden, locked, selected and tags of any art.
  void WriteCommonAttributes(pugi::xml_node element, ArtId art, std::string style = {}) const {
    const uint32_t attributes = tree_.Attributes(art);
    if ((attributes & kArtHidden) != 0) style += style.empty() ? "display:none" : ";display:none";
    if (!style.empty()) element.append_attribute("style") = style.c_str();
    if ((attributes & kArtLocked) != 0) element.append_attribute("sodipodi:insensitive") = "true";
    if ((attributes & kArtSelected) != 0) element.append_attribute("contorneum:selected") = "true";
    if (const ArtTags* tags = tree_.Tags(art)) {
      for (const auto& [name, value] : *tags) {
        element.append_attribute(("contorneum:tag-" + EncodeTagName(name)).c_str()) = value.c_str();
      }
    }
  }

  void WritePaint(pugi::xml_node element, const PathStyle& style, bool asClip) const {
    if (asClip) {
      if (style.fillRule == FillRule::kEvenOdd) element.append_attribute("clip-rule") = "evenodd";
      return;
    }
    element.append_attribute("fill") = style.fill.on ? HexColor(style.fill.color).c_str() : "none";
    if (style.fill.on && style.fillRule == FillRule::kEvenOdd)
      element.append_attribute("fill-rule") = "evenodd";
    if (style.stroke.on) {
      element.append_attribute("stroke") = HexColor(style.stroke.color).c_str();
      element.append_attribute("stroke-width") = Number(style.stroke.width).c_str();
    }
  }

  // A path or compound path as one <path>; nothing for one without anchors.
  void WritePath(pugi::xml_node parent, ArtId art, bool asClip) const {
    std::string d;
    std::string nodeTypes;
    std::string anchors;
    bool anySelected = false;
    const PathArt* stylePath = nullptr;
    const auto add = [&](const PathArt& path) {
      if (path.SegmentCount() == 0) return;
      if (stylePath == nullptr) stylePath = &path;
      AppendSubpath(path, d, nodeTypes);
      if (!anchors.empty()) anchors += ';';
      anchors += AnchorStates(path);
      anySelected = anySelected || path.AnySegmentSelected();
    };
    if (const PathArt* path = tree_.Path(art)) {
      add(*path);
    } else {
      for (ArtId child = tree_.FirstChild(art); !child.IsNull(); child = tree_.NextSibling(child)) {
        if (const PathArt* path = tree_.Path(child)) add(*path);
      }
    }
    if (stylePath == nullptr) return;
    pugi::xml_node element = parent.append_child("path");
    element.append_attribute("d") = d.c_str();
    WritePaint(element, stylePath->Style(), asClip);
    element.append_attribute("sodipodi:nodetypes") = nodeTypes.c_str();
    if (anySelected) element.append_attribute("contorneum:anchors") = anchors.c_str();
    if (!asClip) WriteCommonAttributes(element, art);
  }

  [[nodiscard]] Status WriteRaster(pugi::xml_node parent, ArtId art) const {
    const RasterArt& raster = *tree_.Raster(art);
    if (raster.Pixels().empty()) return Status();
    StatusOr<std::vector<uint8_t>> png = EncodePng(raster);
    if (!png.ok()) return png.status();
    const PixelRect& bounds = raster.PixelBounds();
    const PageMatrix m = page_.RasterToPage(raster.Matrix());
    pugi::xml_node image = parent.append_child("image");
    image.append_attribute("x") = bounds.left;
    image.append_attribute("y") = bounds.top;
    image.append_attribute("width") = raster.Width();
    image.append_attribute("height") = raster.Height();
    image.append_attribute("preserveAspectRatio") = "none";
    // The matrix keeps more decimals than coordinates: its scale multiplies
    // every pixel position.
    const int32_t precision = std::max(options_.precision, 6);
    std::string transform = "matrix(";
    for (double value : {m.a, m.b, m.c, m.d, m.e, m.f}) {
      if (transform.size() > 7) transform += ' ';
      transform += FormatSvgNumber(value, precision);
    }
    transform += ')';
    image.append_attribute("transform") = transform.c_str();
    image.append_attribute("xlink:href") = ("data:image/png;base64," + Base64(png.value())).c_str();
    WriteCommonAttributes(image, art);
    return Status();
  }

  [[nodiscard]] Status WriteArt(pugi::xml_node parent, ArtId art, int32_t depth) {
    if (scope_.MovedAway(art)) return Status();
    switch (tree_.Kind(art)) {
      case ArtKind::kGroup: {
        pugi::xml_node g = parent.append_child("g");
        WriteCommonAttributes(g, art);
        std::vector<ArtId> children;
        for (ArtId child = tree_.FirstChild(art); !child.IsNull(); child = tree_.NextSibling(child))
          children.push_back(child);
        return WriteChildren(g, art, children, depth + 1);
      }
      case ArtKind::kPath:
      case ArtKind::kCompoundPath:
        WritePath(parent, art, false);
        return Status();
      case ArtKind::kRaster:
        return WriteRaster(parent, art);
      case ArtKind::kPlaced:
        WritePlaced(parent, art);
        return Status();
      case ArtKind::kOther:
        WriteOther(parent, art);
        return Status();
      case ArtKind::kNone:
        break;
    }
    return Status();
  }

  // The children of group (a layer's root group or any group): its clipping
  // paths go to a <clipPath> that container uses, the rest in paint order.
  [[nodiscard]] Status WriteChildren(pugi::xml_node container, ArtId group,
                                     const std::vector<ArtId>& children, int32_t depth) {
    if (depth > kMaxNesting) return Status::Failure("the art is nested too deeply to be written");
    pugi::xml_node content = container;
    if (scope_.ClipsGroups()) {
      pugi::xml_node clip;
      for (ArtId child : children) {
        if (!IsClippingArt(tree_, child)) continue;
        if (clip.empty()) {
          clip = defs_.append_child("clipPath");
          const std::string id = "clip" + std::to_string(++clipNumber_);
          clip.append_attribute("id") = id.c_str();
          clip.append_attribute("clipPathUnits") = "userSpaceOnUse";
          // The layer's <g> keeps its own attributes; the clip goes on a <g>
          // inside it so that Inkscape still sees a plain layer.
          content = container.append_child("g");
          content.append_attribute("clip-path") = ("url(#" + id + ")").c_str();
        }
        WritePath(clip, child, true);
      }
      if (ArtId target = scope_.ClipTargetInside(group); !target.IsNull()) {
        if (Status status = WriteRaster(content, target); !status.ok()) return status;
      }
    }
    for (ArtId child : children) {
      if (scope_.ClipsGroups() && IsClippingArt(tree_, child)) continue;
      if (Status status = WriteArt(content, child, depth); !status.ok()) return status;
    }
    return Status();
  }

  // Linked files are not opened: the link and the bounds that it fills.
  void WritePlaced(pugi::xml_node parent, ArtId art) const {
    const PlacedArt& placed = *tree_.Placed(art);
    const std::optional<RealRect> bounds = placed.Bounds();
    if (!bounds) return;
    const PagePoint topLeft = page_.ToPage(RealPoint{bounds->left, bounds->top});
    pugi::xml_node image = parent.append_child("image");
    image.append_attribute("x") = Number(topLeft.x).c_str();
    image.append_attribute("y") = Number(topLeft.y).c_str();
    image.append_attribute("width") = Number(double{bounds->right} - bounds->left).c_str();
    image.append_attribute("height") = Number(double{bounds->top} - bounds->bottom).c_str();
    image.append_attribute("preserveAspectRatio") = "none";
    image.append_attribute("xlink:href") = placed.link.c_str();
    WriteCommonAttributes(image, art);
  }

  // Markup read from an SVG file goes back as it came; anything else is left out.
  void WriteOther(pugi::xml_node parent, ArtId art) const {
    const OtherArt& other = *tree_.Other(art);
    if (other.format != "svg") return;
    pugi::xml_document fragment;
    if (!fragment.load_buffer(other.data.data(), other.data.size(),
                              pugi::parse_default | pugi::parse_fragment))
      return;
    for (pugi::xml_node node : fragment.children()) parent.append_copy(node);
  }

  const ArtTree& tree_;
  const OutputOptions& options_;
  PageSpace page_;
  OutputScope scope_;
  pugi::xml_document xml_;
  pugi::xml_node defs_;
  int32_t clipNumber_ = 0;
};

}  // namespace

void AppendSvgNumber(std::string& out, double value, int32_t precision) {
  if (!std::isfinite(value)) {
    out += '0';
    return;
  }
  // Most numbers are a coordinate rounded to a few decimals: rounded as an
  // integer count of the last decimal, unless so near a tie that the
  // multiplication may have moved it (those go through to_chars, which
  // rounds the exact binary value). A page of text has 10^5 of them.
  static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  if (precision >= 0 && precision <= 8) {
    const double scaled = std::fabs(value) * kPowers[precision];
    const double whole = std::floor(scaled);
    if (scaled < 2147483648.0 && std::fabs(scaled - whole - 0.5) > 1e-4) {
      auto units = static_cast<uint64_t>(scaled - whole > 0.5 ? whole + 1 : whole);
      // Written backwards from the buffer's end.
      char buffer[32];
      char* first = buffer + sizeof buffer;
      int32_t decimals = precision;
      while (decimals > 0 && units % 10 == 0) {  // trailing zeros go
        units /= 10;
        --decimals;
      }
      for (int32_t written = 0; written < decimals; ++written) {
        *--first = static_cast<char>('0' + units % 10);
        units /= 10;
      }
      if (decimals > 0) *--first = '.';
      do {
        *--first = static_cast<char>('0' + units % 10);
        units /= 10;
      } while (units != 0);
      const bool zero = buffer + sizeof buffer - first == 1 && *first == '0';
      if (value < 0 && !zero) *--first = '-';
      out.append(first, buffer + sizeof buffer);
      return;
    }
  }
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  if (result.ec != std::errc()) {
    out += '0';
    return;
  }
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  if (text.find('.') != std::string_view::npos) {
    while (text.back() == '0') text.remove_suffix(1);
    if (text.back() == '.') text.remove_suffix(1);
  }
  if (text == "-0") text = "0";
  out += text;
}

std::string FormatSvgNumber(double value, int32_t precision) {
  std::string text;
  AppendSvgNumber(text, value, precision);
  return text;
}

std::string EncodeTagName(std::string_view name) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
        byte == '.' || byte == '-') {
      encoded += c;
    } else {
      encoded += '_';
      encoded += kDigits[byte >> 4];
      encoded += kDigits[byte & 15];
    }
  }
  return encoded;
}

std::optional<std::string> DecodeTagName(std::string_view encoded) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string name;
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '_') {
      name += encoded[i];
      continue;
    }
    if (i + 2 >= encoded.size() || hex(encoded[i + 1]) < 0 || hex(encoded[i + 2]) < 0) return std::nullopt;
    name += static_cast<char>(hex(encoded[i + 1]) * 16 + hex(encoded[i + 2]));
    i += 2;
  }
  return name;
}

StatusOr<std::string> WriteSvg(const Document& document, const OutputOptions& options) {
  if (options.precision < 0 || options.precision > kMaxOutputPrecision)
    return Status::Failure("the precision must be 0 to " + std::to_string(kMaxOutputPrecision) + " decimals");
  try {
    return SvgWriter(document, options).Write();
  } catch (const std::bad_alloc&) {
    return Status::Failure("not enough memory to write the SVG document");
  }
}

}  // namespace contorneum::host
