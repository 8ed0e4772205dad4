/*
 * Builds an SVG document as a pugixml tree and serialises it to UTF-8 text. A document that was
 * read from SVG takes its own route, which puts back the recorded root, prolog and attributes and
 * edits them where the art differs; otherwise a new root and new layers are made. Both routes
 * descend recursively from the layers through the groups, and the first failure ends the write
 * without any text. During the descent one matrix follows the current container's user space, and
 * its inverse carries path points from the page into that space before they are formatted. Clips
 * met on the way are gathered in one defs element under the root.
 */
#include "formats/svg_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>

#include "formats/compound_regions.h"
#include "formats/output_scope.h"
#include "formats/page_space.h"
#include "formats/png_writer.h"
#include "formats/srgb_colour.h"
#include "formats/svg_shapes.h"
#include "formats/svg_style.h"
#include "formats/svg_transform.h"

namespace contorneum::host {
namespace {

// Art nested deeper than this is refused rather than followed: the writer
// recurses once per level.
constexpr int32_t kMaxNesting = 1000;
// A compound path whose data is longer is written as several <path>s of at
// most about kSplitPathDataBytes each: common readers refuse an attribute of
// 10 MB (libxml2 without its huge option, and librsvg through it), and
// libxml2 refuses a document over 10 MB whose start tags run to 80 KB or so
// (its look-ahead never shrinks).
constexpr size_t kMaxPathDataBytes = size_t{1} << 20;
// With regions that each fit in this size, a path just over the 1048576 byte limit becomes at
// least 33 elements.
constexpr size_t kSplitPathDataBytes = size_t{32} << 10;

// Markup kept from a file is parsed back with its white space, comments and
// processing instructions, so that it is written as it was read.
constexpr unsigned kFragmentParse = pugi::parse_default | pugi::parse_fragment | pugi::parse_ws_pcdata |
                                    pugi::parse_comments | pugi::parse_pi;

// Three bytes give four characters of six bits each; a remainder of one or two bytes is filled up
// with '='. The single byte 0x4D gives "TQ==", and 0x4D 0x61 gives "TWE=".
std::string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for an input of fewer than two
  // bytes.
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

using Attributes = std::vector<SourceMarkup::Attribute>;

// The pointer leads into the vector, so a later Set that appends, or a Remove, can leave it
// dangling; look the attribute up again after such a call.
const std::string* Find(const Attributes& attributes, std::string_view name) {
  for (const auto& [key, value] : attributes) {
    if (key == name) return &value;
  }
  return nullptr;
}

// Replaces the value in place, or appends the attribute after the others.
void Set(Attributes& attributes, std::string_view name, std::string value) {
  for (auto& [key, old] : attributes) {
    if (key == name) {
      old = std::move(value);
      return;
    }
  }
  attributes.emplace_back(std::string(name), std::move(value));
}

void Remove(Attributes& attributes, std::string_view name) {
  std::erase_if(attributes, [&](const SourceMarkup::Attribute& a) { return a.first == name; });
}

// The style attribute with edits: kept verbatim unless a property changes.
void SetStyle(Attributes& attributes, const std::string& style) {
  // An empty style drops the attribute, so removing the last property does not leave style=""
  // behind.
  if (style.empty()) {
    Remove(attributes, "style");
  } else {
    Set(attributes, "style", style);
  }
}

// A display in the style attribute wins over the display attribute, as in CSS, and the last of
// several declarations counts. With display="none" and style="display:inline" the result is false.
// Hidden ancestors are not considered.
bool DisplayNone(const Attributes& attributes) {
  std::optional<std::string> display;
  if (const std::string* value = Find(attributes, "display")) display = *value;
  if (const std::string* style = Find(attributes, "style")) {
    for (auto& [name, value] : ParseStyleDeclarations(*style)) {
      if (name == "display") display = value;
    }
  }
  return display && *display == "none";
}

// Puts display:none on or off, touching nothing when it is already so.
void SetDisplayNone(Attributes& attributes, bool hidden) {
  // Returning here keeps the style text as it was read, since the edits below may respell it.
  if (DisplayNone(attributes) == hidden) return;
  const std::string* found = Find(attributes, "style");
  std::string style = found ? *found : std::string();
  if (hidden) {
    // Appended last, so that it overrides an earlier display in the same style, which is also how
    // DisplayNone reads it.
    style += style.empty() ? "display:none" : ";display:none";
  } else {
    static constexpr std::string_view kDisplay[] = {"display"};
    style = RemoveStyleProperties(style, kDisplay);
    // Taking display out of the style could bring a display="none" attribute back into force, so
    // that goes too. Another value does not hide the element and stays.
    if (const std::string* display = Find(attributes, "display"); display && *display == "none")
      Remove(attributes, "display");
  }
  SetStyle(attributes, style);
}

// Appends without looking for duplicates, so the element must be a new one that has none of these
// names yet.
void PutAttributes(pugi::xml_node element, const Attributes& attributes) {
  for (const auto& [name, value] : attributes) element.append_attribute(name.c_str()) = value.c_str();
}

// Meant for a single Write: the tree, the clip numbers and the list of elements to indent build up
// and are not reset. It keeps references to the document's art and to the options, so both must
// outlive it.
class SvgWriter {
 public:
  // Markup of another format leaves markup_ null, and the document is then written as a new one.
  SvgWriter(const Document& document, const OutputOptions& options)
      : tree_(document.Art()), options_(options), page_(document), scope_(document, options) {
    const DocumentMarkup* markup = document.Source();
    if (markup != nullptr && markup->root.format == "svg") markup_ = markup;
  }

  // The XML declaration is added before the routes part, because it must be the first thing in the
  // output.
  StatusOr<std::string> Write() {
    pugi::xml_node declaration = xml_.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    if (markup_ != nullptr) return WriteSourced();
    pugi::xml_node svg = xml_.append_child("svg");
    svg_ = svg;
    svg.append_attribute("xmlns") = kSvgNamespace;
    svg.append_attribute("xmlns:xlink") = "http://www.w3.org/1999/xlink";
    svg.append_attribute("xmlns:sodipodi") = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";
    svg.append_attribute("xmlns:inkscape") = "http://www.inkscape.org/namespaces/inkscape";
    svg.append_attribute("xmlns:contorneum") = kContorneumSvgNamespace;
    svg.append_attribute("version") = "1.1";
    if (!options_.madeFrom.empty()) svg.append_attribute("contorneum:made-from") = options_.madeFrom.c_str();
    // Formatted once for both uses, so that the viewBox agrees with the size to the last digit.
    // One user unit is then one page unit, which is why toPage_ can start as the identity on this
    // route.
    const std::string width = Number(page_.Width());
    const std::string height = Number(page_.Height());
    svg.append_attribute("width") = width.c_str();
    svg.append_attribute("height") = height.c_str();
    svg.append_attribute("viewBox") = ("0 0 " + width + " " + height).c_str();
    // Made before the layers so that it precedes them; Defs() then finds it already set.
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
    // Without a clip nothing was put into it, and an empty element is not left in the output.
    if (defs_.first_child().empty()) svg.remove_child(defs_);

    std::ostringstream text;
    // The indentation is left to pugixml here; structural_ is filled on this route too but not
    // used.
    xml_.save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
    return text.str();
  }

 private:
  // A document read from SVG: its root element and prolog come back as they
  // were, each layer, group and path with its own attributes under its own
  // transform; geometry and paint that no tool changed keep their text.
  StatusOr<std::string> WriteSourced() {
    // The prolog has to be appended before the root element, since the order of the children is
    // the order in the text.
    for (const std::string& item : markup_->prolog) AppendMarkup(xml_, item);
    pugi::xml_node svg =
        xml_.append_child(markup_->root.element.empty() ? "svg" : markup_->root.element.c_str());
    svg_ = svg;
    // A copy, because the edits below must not reach the document's own markup.
    Attributes attributes = markup_->root.attributes;
    rootToPage_ = SvgMatrix::FromArray(markup_->root.transform);
    // An exact comparison: while the size is as it was read, the root keeps the text of its width
    // and height, such as "210mm", and the matrix recorded with it.
    if (markup_->artboardWidth != page_.Width() || markup_->artboardHeight != page_.Height()) {
      // A new artboard size: the page grows or shrinks under the same viewBox.
      Set(attributes, "width", Number(page_.Width()));
      Set(attributes, "height", Number(page_.Height()));
      // Looked up after the two Set calls, which may append to the vector and move its strings.
      const std::string* viewBox = Find(attributes, "viewBox");
      const std::string* aspect = Find(attributes, "preserveAspectRatio");
      // A viewBox of "0 0 100 100" in a page of 200 by 100 under "xMidYMid meet" is scaled by 1
      // and centred, giving matrix(1 0 0 1 50 0). Without a usable viewBox a user unit equals a
      // page unit.
      rootToPage_ = viewBox ? ViewBoxTransform(*viewBox, aspect ? *aspect : "", page_.Width(), page_.Height())
                                  .value_or(SvgMatrix{})
                            : SvgMatrix{};
    }
    PutAttributes(svg, attributes);
    structural_.push_back(svg);

    int32_t layerNumber = 0;
    for (const OutputScope::LayerPart& part : scope_.Layers()) {
      ++layerNumber;
      const SourceMarkup* source = tree_.Source(part.layer->group);
      // Reset for each layer, because the layer before may have left its own transform in it.
      toPage_ = rootToPage_;
      pugi::xml_node container;
      // The root cannot carry a hidden or locked state for this art alone, so a layer without an
      // element that is hidden or locked falls through to the generated <g> below.
      if (source != nullptr && source->element.empty() && part.layer->visible && part.layer->editable) {
        container = svg;  // art that was outside any layer goes back there
      } else if (source != nullptr && !source->element.empty()) {
        container = svg.append_child(source->element.c_str());
        Attributes layerAttributes = source->attributes;
        // The name is read from the label, else the id: only a new name is written.
        const std::string* label = Find(layerAttributes, "inkscape:label");
        // A layer read with id "layer1" and no label gets no label while it is still named
        // "layer1"; renamed to "Ink", it gains inkscape:label="Ink".
        const std::string* id = Find(layerAttributes, "id");
        if (label ? *label != part.layer->name : !(id && *id == part.layer->name))
          Set(layerAttributes, "inkscape:label", part.layer->name);
        if (part.layer->editable) {
          Remove(layerAttributes, "sodipodi:insensitive");
        } else if (Find(layerAttributes, "sodipodi:insensitive") == nullptr) {
          Set(layerAttributes, "sodipodi:insensitive", "true");
        }
        SetDisplayNone(layerAttributes, !part.layer->visible);
        PutAttributes(container, layerAttributes);
        // The right operand is applied first: a point goes through the layer's transform and then
        // through the root's mapping.
        toPage_ = rootToPage_ * SvgMatrix::FromArray(source->transform);
        structural_.push_back(container);
      } else {
        container = svg.append_child("g");
        container.append_attribute("id") = ("layer" + std::to_string(layerNumber)).c_str();
        container.append_attribute("inkscape:groupmode") = "layer";
        container.append_attribute("inkscape:label") = part.layer->name.c_str();
        if (!part.layer->editable) container.append_attribute("sodipodi:insensitive") = "true";
        if (!part.layer->visible) container.append_attribute("style") = "display:none";
        structural_.push_back(container);
      }
      if (Status status = WriteChildren(container, part.layer->group, part.art, 0); !status.ok())
        return status;
    }
    // Both passes need the finished tree: one searches it for prefixes, the other puts white space
    // between the elements that are there.
    DeclareNamespaces(svg);
    Indent();
    std::ostringstream text;
    // Raw output, because indentation by pugixml could add white space inside foreign markup;
    // Indent has already placed the line breaks.
    xml_.save(text, "", pugi::format_raw, pugi::encoding_utf8);
    return text.str();
  }

  // The namespaces of the prefixed attributes in the output that the root
  // does not declare (the writer's own, mostly).
  void DeclareNamespaces(pugi::xml_node svg) const {
    static constexpr std::pair<std::string_view, const char*> kNamespaces[] = {
        {"sodipodi", "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"},
        {"inkscape", "http://www.inkscape.org/namespaces/inkscape"},
        {"contorneum", kContorneumSvgNamespace},
        {"xlink", "http://www.w3.org/1999/xlink"},
    };
    // One flag for each row of kNamespaces, set when some attribute in the tree has that prefix
    // followed by a colon. "xlink:href" sets the flag of xlink, while "xmlns:xlink" does not, as
    // it begins with xmlns.
    bool used[std::size(kNamespaces)] = {};
    // Every element, without recursion.
    for (pugi::xml_node node = svg; node;) {
      for (pugi::xml_attribute attribute : node.attributes()) {
        const std::string_view name = attribute.name();
        for (size_t i = 0; i < std::size(kNamespaces); ++i) {
          const std::string_view prefix = kNamespaces[i].first;
          if (name.size() > prefix.size() && name.starts_with(prefix) && name[prefix.size()] == ':')
            used[i] = true;
        }
      }
      // Goes down to the first child if there is one; otherwise climbs until a node has a next
      // sibling or the root is reached.
      if (node.first_child()) {
        node = node.first_child();
        continue;
      }
      while (node && node != svg && !node.next_sibling()) node = node.parent();
      // Back at the root the walk ends, so the root's own siblings are not visited.
      node = node == svg ? pugi::xml_node() : node.next_sibling();
    }
    for (size_t i = 0; i < std::size(kNamespaces); ++i) {
      const std::string declaration = "xmlns:" + std::string(kNamespaces[i].first);
      // A declaration that the root already has is kept, whatever address it gives, since a second
      // one of the same name would make the XML malformed.
      if (used[i] && !svg.attribute(declaration.c_str()))
        svg.append_attribute(declaration.c_str()) = kNamespaces[i].second;
    }
  }

  // Line breaks and indentation between the elements the writer laid out;
  // foreign markup keeps its own white space, which may be meaningful.
  void Indent() {
    for (pugi::xml_node node : structural_) {
      // The number of elements above the node: 0 for the root, 1 for a layer directly under it.
      int32_t depth = 0;
      for (pugi::xml_node up = node.parent(); up && up.type() != pugi::node_document; up = up.parent())
        ++depth;
      // White space added beside existing text could show or change its meaning, so an element
      // with text of its own is left as it is. What this function inserts goes into the node at
      // hand and does not affect this test for the others.
      bool text = false;
      for (pugi::xml_node child : node.children())
        text = text || child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata;
      if (text || !node.first_child()) continue;
      // For a layer at depth 1 the children start after a line break and four spaces, and the
      // closing tag after a line break and two.
      const std::string inner = "\n" + std::string(2 * (depth + 1), ' ');
      // The text goes before child, so next_sibling still leads to the next original node and the
      // loop ends.
      for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        node.insert_child_before(pugi::node_pcdata, child).set_value(inner.c_str());
      }
      node.append_child(pugi::node_pcdata).set_value(("\n" + std::string(2 * depth, ' ')).c_str());
    }
    if (svg_.previous_sibling()) {
      // Starts at the second node because nothing, not even a line break, may stand before the XML
      // declaration.
      for (pugi::xml_node child = xml_.first_child().next_sibling(); child; child = child.next_sibling())
        xml_.insert_child_before(pugi::node_pcdata, child).set_value("\n");
    }
  }

  // The document's <defs>: the first child of the root, made when first needed.
  pugi::xml_node Defs() {
    // An empty node handle tests false. On the new document's route the element was made up front,
    // so this branch serves documents read from SVG.
    if (!defs_) {
      defs_ = svg_.prepend_child("defs");
      structural_.push_back(defs_);
    }
    return defs_;
  }

  // The attributes of art read from SVG, with the writer's own brought up to
  // date: hidden, locked, selected and tags.
  void UpdateCommonAttributes(Attributes& attributes, ArtId art) const {
    if (options_.artIds) Set(attributes, "data-art", std::to_string(art.ToBits()));
    const uint32_t flags = tree_.Attributes(art);
    SetDisplayNone(attributes, (flags & kArtHidden) != 0);
    if ((flags & kArtLocked) == 0) {
      Remove(attributes, "sodipodi:insensitive");
    } else if (Find(attributes, "sodipodi:insensitive") == nullptr) {
      Set(attributes, "sodipodi:insensitive", "true");
    }
    if ((flags & kArtSelected) != 0) {
      Set(attributes, "contorneum:selected", "true");
    } else {
      Remove(attributes, "contorneum:selected");
    }
    const ArtTags* tags = tree_.Tags(art);
    // Drops the tags that the art no longer has and those whose names do not decode; 15 is the
    // length of "contorneum:tag-". The tags that remain are then updated in place and keep their
    // position.
    std::erase_if(attributes, [&](const SourceMarkup::Attribute& a) {
      if (!a.first.starts_with("contorneum:tag-")) return false;
      const std::optional<std::string> name = DecodeTagName(std::string_view(a.first).substr(15));
      return tags == nullptr || !name || tags->find(*name) == tags->end();
    });
    if (tags != nullptr) {
      for (const auto& [name, value] : *tags) Set(attributes, "contorneum:tag-" + EncodeTagName(name), value);
    }
  }

  // A path read from SVG: its element with its attributes, d and node types
  // rewritten only when a tool changed the geometry (a shape then becomes a
  // <path>), the paint only when a tool changed it.
  void WriteSourcedPath(pugi::xml_node parent, ArtId art, const SourceMarkup& source) const {
    // A compound path contributes its direct children that are paths, in tree order; that order is
    // also what the recorded geometry is compared with.
    std::vector<const PathArt*> paths;
    if (const PathArt* path = tree_.Path(art)) {
      paths.push_back(path);
    } else {
      for (ArtId child = tree_.FirstChild(art); !child.IsNull(); child = tree_.NextSibling(child)) {
        if (const PathArt* path = tree_.Path(child)) paths.push_back(path);
      }
    }
    // Unchanged means the same number of subpaths, each with the same closed state and equal
    // segments. One differing coordinate makes the whole d be written anew.
    bool same = paths.size() == source.geometry.size();
    for (size_t i = 0; same && i < paths.size(); ++i) {
      const auto segments = paths[i]->Segments();
      same = paths[i]->Closed() == source.geometry[i].closed &&
             std::equal(segments.begin(), segments.end(), source.geometry[i].segments.begin(),
                        source.geometry[i].segments.end());
    }
    // The first subpath that has anchors gives the paint for the whole element.
    const PathArt* stylePath = nullptr;
    std::string d;
    std::string nodeTypes;
    std::string anchors;
    bool anySelected = false;
    for (const PathArt* path : paths) {
      if (path->SegmentCount() == 0) continue;
      if (stylePath == nullptr) stylePath = path;
      if (!same) AppendSubpath(*path, d, nodeTypes);
      // A semicolon separates subpaths and a space separates anchors: a subpath of two anchors and
      // one of three may give "0 1;0 0 0".
      if (!anchors.empty()) anchors += ';';
      anchors += AnchorStates(*path);
      anySelected = anySelected || path->AnySegmentSelected();
    }
    // No subpath has an anchor, so the element is left out altogether.
    if (stylePath == nullptr) return;
    Attributes attributes = source.attributes;
    std::string element = source.element;
    if (!same) {
      if (element != "path") {
        // The test needs the name of the old shape, so the attributes have to be removed before
        // element becomes "path".
        std::erase_if(attributes, [&](const SourceMarkup::Attribute& a) {
          return IsSvgShapeGeometryAttribute(element, a.first);
        });
        element = "path";
      }
      Set(attributes, "d", d);
      Set(attributes, "sodipodi:nodetypes", nodeTypes);
    }
    if (stylePath->Style() != source.style) {
      static constexpr std::string_view kPaint[] = {"fill", "fill-rule", "stroke", "stroke-width"};
      // The old paint must leave both the attributes and the style, because a property left in the
      // style would override the new attribute.
      for (std::string_view name : kPaint) Remove(attributes, name);
      if (const std::string* style = Find(attributes, "style"))
        SetStyle(attributes, RemoveStyleProperties(*style, kPaint));
      const PathStyle& style = stylePath->Style();
      Set(attributes, "fill", style.fill.on ? HexColor(style.fill.color) : "none");
      // The other rule is SVG's default and needs no attribute once the old one is gone.
      if (style.fillRule == FillRule::kEvenOdd) Set(attributes, "fill-rule", "evenodd");
      if (style.stroke.on) {
        Set(attributes, "stroke", HexColor(style.stroke.color));
        // The width is in document units; the element's own are scaled.
        SvgMatrix toPage = toPage_ * SvgMatrix::FromArray(source.transform);
        // The square root of the determinant is the mean scale by area. Under a uniform scale of 2
        // it is 2, and a stroke of 3 page units is written as 1.5; under scale(4 1) it is 2 as
        // well.
        const double scale = std::sqrt(std::fabs(toPage.a * toPage.d - toPage.b * toPage.c));
        // A matrix that flattens everything has scale 0, and dividing by it would give no usable
        // width.
        Set(attributes, "stroke-width", Number(scale > 0 ? style.stroke.width / scale : style.stroke.width));
      } else {
        Set(attributes, "stroke", "none");
      }
    }
    if (anySelected) {
      Set(attributes, "contorneum:anchors", anchors);
    } else {
      Remove(attributes, "contorneum:anchors");
    }
    UpdateCommonAttributes(attributes, art);
    PutAttributes(parent.append_child(element.c_str()), attributes);
  }

  static void AppendMarkup(pugi::xml_node parent, const std::string& markup) {
    pugi::xml_document fragment;
    // Markup that does not parse adds nothing to the output, and the write goes on.
    if (!fragment.load_buffer(markup.data(), markup.size(), kFragmentParse)) return;
    // The nodes are copied with their contents, because fragment and its nodes are destroyed on
    // return.
    for (pugi::xml_node node : fragment.children()) parent.append_copy(node);
  }

  std::string Number(double value) const { return FormatSvgNumber(value, options_.precision); }

  // Document coordinates go to the page first and from there to the path's user space. Under
  // translate(10 0) the page point (15, 5) is written as "5 5".
  void AppendPoint(std::string& d, const RealPoint& point) const {
    PagePoint p = page_.ToPage(point);
    if (toLocal_) {
      const SvgPoint local = toLocal_->Apply(SvgPoint{p.x, p.y});
      p = PagePoint{local.x, local.y};
    }
    AppendSvgNumber(d, p.x, options_.precision);
    d += ' ';
    AppendSvgNumber(d, p.y, options_.precision);
  }

  // One subpath: M, then L for straight and C for curved segments, and Z.
  void AppendSubpath(const PathArt& path, std::string& d, std::string& nodeTypes) const {
    const auto segments = path.Segments();
    if (segments.empty()) return;
    // A segment is straight when the handle leaving its first anchor and the handle arriving at
    // its second both lie on their anchors. One handle pulled out is enough to need a C.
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
    // One letter for each anchor, and a closed path names its first anchor again at the end. A
    // closed triangle of corners from 0 0 gives "M0 0L10 0L10 10Z" with "cccc".
    for (const PathSegment& segment : segments) nodeTypes += segment.corner ? 'c' : 's';
    if (path.Closed()) {
      // A straight closing segment is Z's own.
      if (segments.size() > 1 && !straight(segments.back(), segments.front()))
        appendSegment(segments.back(), segments.front());
      d += 'Z';
      nodeTypes += segments.front().corner ? 'c' : 's';
    }
  }

  // The number of each anchor's selection state in anchor order, separated by single spaces.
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
    // Meant for an element that has none of these attributes yet; UpdateCommonAttributes is the
    // counterpart for attributes read from SVG.
    if (options_.artIds) element.append_attribute("data-art") = std::to_string(art.ToBits()).c_str();
    const uint32_t attributes = tree_.Attributes(art);
    // The style is completed before it is written, so that the element gets one style attribute
    // and not two.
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
    // Within a clipPath the outline and clip-rule decide what shows, and fill and stroke have no
    // effect, so they are left out.
    if (asClip) {
      if (style.fillRule == FillRule::kEvenOdd) element.append_attribute("clip-rule") = "evenodd";
      return;
    }
    // "none" has to be spelled out because SVG fills with black by default. A stroke is off by
    // default, so its absence below needs no attribute. The temporary string lives until the end
    // of the statement, and pugixml copies it.
    element.append_attribute("fill") = style.fill.on ? HexColor(style.fill.color).c_str() : "none";
    if (style.fill.on && style.fillRule == FillRule::kEvenOdd)
      element.append_attribute("fill-rule") = "evenodd";
    if (style.stroke.on) {
      element.append_attribute("stroke") = HexColor(style.stroke.color).c_str();
      element.append_attribute("stroke-width") = Number(style.stroke.width).c_str();
    }
  }

  // A path or compound path as one <path>; nothing for one without anchors.
  // Its geometry goes into the user space it is written in.
  void WritePath(pugi::xml_node parent, ArtId art, bool asClip) {
    // A clipping path is written as a new path even when it came from SVG, so its recorded
    // attributes and transform play no part.
    const SourceMarkup* source = asClip ? nullptr : tree_.Source(art);
    // A path read from SVG keeps its transform attribute, so its coordinates must lie inside that
    // transform as well as inside the container's.
    const SvgMatrix toPage = source ? toPage_ * SvgMatrix::FromArray(source->transform) : toPage_;
    toLocal_ = toPage.IsIdentity() ? std::nullopt : toPage.Inverted();
    if (source != nullptr) {
      WriteSourcedPath(parent, art, *source);
    } else {
      WriteNewPath(parent, art, asClip);
    }
    // The mapping belongs to this path alone; a leftover would shift the points of a later one.
    toLocal_.reset();
  }

  void WriteNewPath(pugi::xml_node parent, ArtId art, bool asClip) const {
    std::string d;
    std::string nodeTypes;
    std::string anchors;
    bool anySelected = false;
    const PathArt* stylePath = nullptr;
    // Where each subpath's text ends in d, nodeTypes and anchors.
    std::vector<const PathArt*> parts;
    std::vector<std::array<size_t, 3>> ends;
    // Adds one subpath to all three texts. The first with anchors supplies the paint, and those
    // without are passed over, so parts and ends stay in step.
    const auto add = [&](const PathArt& path) {
      if (path.SegmentCount() == 0) return;
      if (stylePath == nullptr) stylePath = &path;
      AppendSubpath(path, d, nodeTypes);
      if (!anchors.empty()) anchors += ';';
      anchors += AnchorStates(path);
      anySelected = anySelected || path.AnySegmentSelected();
      parts.push_back(&path);
      // Running totals, not lengths: subpaths of 20 and 30 bytes give ends of 20 and 50 in d. The
      // anchors' total of a later subpath includes the semicolon before it.
      ends.push_back({d.size(), nodeTypes.size(), anchors.size()});
    };
    if (const PathArt* path = tree_.Path(art)) {
      add(*path);
    } else {
      for (ArtId child = tree_.FirstChild(art); !child.IsNull(); child = tree_.NextSibling(child)) {
        if (const PathArt* path = tree_.Path(child)) add(*path);
      }
    }
    if (stylePath == nullptr) return;
    // A single subpath cannot be divided and stays whole at any length. When the split is
    // declined, control falls through to the one element below.
    if (d.size() > kMaxPathDataBytes && parts.size() > 1 &&
        WriteSplitPath(parent, art, asClip, *stylePath, parts, ends, d, nodeTypes,
                       anySelected ? &anchors : nullptr))
      return;
    pugi::xml_node element = parent.append_child("path");
    element.append_attribute("d") = d.c_str();
    WritePaint(element, stylePath->Style(), asClip);
    element.append_attribute("sodipodi:nodetypes") = nodeTypes.c_str();
    if (anySelected) element.append_attribute("contorneum:anchors") = anchors.c_str();
    // A clipping path gets no hidden, locked, selected or tag attributes.
    if (!asClip) WriteCommonAttributes(element, art);
  }

  // A compound path too large for one attribute as several <path>s of whole
  // regions (each outline with its holes), same paint, in a <g> that carries
  // the compound's own attributes (in a clip, side by side: their union is
  // the clip). False when its regions cannot be told apart without changing
  // the paint; it is then written whole.
  bool WriteSplitPath(pugi::xml_node parent, ArtId art, bool asClip, const PathArt& stylePath,
                      const std::vector<const PathArt*>& parts,
                      const std::vector<std::array<size_t, 3>>& ends, const std::string& d,
                      const std::string& nodeTypes, const std::string* anchors) const {
    std::vector<std::vector<RegionPoint>> outlines(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) outlines[i] = FlattenedOutline(*parts[i]);
    // Gives a region number for each subpath, used below as an index into a list as long as parts,
    // so the numbers must lie from 0 to the count of subpaths less one.
    const std::optional<std::vector<int32_t>> regions =
        CompoundRegions(outlines, stylePath.Style().fillRule == FillRule::kEvenOdd);
    // Must come before anything is appended to parent, because the caller then writes the path
    // whole in the same place.
    if (!regions) return false;
    // Regions in the order of their outlines, each subpath in its region's.
    std::vector<std::vector<int32_t>> members(parts.size());
    for (size_t i = 0; i < parts.size(); ++i)
      members[static_cast<size_t>((*regions)[i])].push_back(static_cast<int32_t>(i));
    // Cuts the text of subpath i out of one of the joined strings. With ends 20 and 50, subpath 1
    // is the 30 bytes from 20; in anchors the cut starts one later, past the semicolon. The view
    // is valid while text lives.
    const auto piece = [&](const std::string& text, size_t column, size_t i, bool separated) {
      const size_t begin = i == 0 ? 0 : ends[i - 1][column] + (separated ? 1 : 0);
      return std::string_view(text).substr(begin, ends[i][column] - begin);
    };
    pugi::xml_node container = parent;
    // The tags, the selection and the hidden and locked states are written once, on the group, and
    // not on its pieces.
    if (!asClip) {
      container = parent.append_child("g");
      WriteCommonAttributes(container, art);
    }
    std::string elementD, elementTypes, elementAnchors;
    int32_t elementParts = 0;
    const auto flush = [&] {
      // Nothing gathered means nothing to write, so the first region and the last call need no
      // special case.
      if (elementD.empty()) return;
      pugi::xml_node element = container.append_child("path");
      element.append_attribute("d") = elementD.c_str();
      WritePaint(element, stylePath.Style(), asClip);
      element.append_attribute("sodipodi:nodetypes") = elementTypes.c_str();
      if (anchors != nullptr) element.append_attribute("contorneum:anchors") = elementAnchors.c_str();
      elementD.clear();
      elementTypes.clear();
      elementAnchors.clear();
      elementParts = 0;
    };
    for (const std::vector<int32_t>& region : members) {
      // There is a list for each possible region number, and the numbers that no subpath has leave
      // theirs empty.
      if (region.empty()) continue;
      size_t bytes = 0;
      for (int32_t i : region) bytes += ends[i][0] - (i == 0 ? 0 : ends[i - 1][0]);
      // With 30000 bytes gathered, a region of 5000 would pass 32768, so it starts a new element.
      // A region larger than the limit is still written whole, in an element of its own, since
      // parting an outline from its holes would fill them.
      if (!elementD.empty() && elementD.size() + bytes > kSplitPathDataBytes) flush();
      for (int32_t i : region) {
        const size_t index = static_cast<size_t>(i);
        // Each piece starts with an absolute M and uses absolute commands, so it can be joined to
        // other pieces in a new order without recalculation.
        elementD += piece(d, 0, index, false);
        elementTypes += piece(nodeTypes, 1, index, false);
        if (anchors != nullptr) {
          // The semicolon stands between the subpaths of one element, which is why flush sets the
          // count back to 0.
          if (elementParts > 0) elementAnchors += ';';
          elementAnchors += piece(*anchors, 2, index, true);
        }
        ++elementParts;
      }
    }
    flush();
    return true;
  }

  // A subpath as a polygon in document space, each curve by four chords.
  static std::vector<RegionPoint> FlattenedOutline(const PathArt& path) {
    std::vector<RegionPoint> points;
    const auto segments = path.Segments();
    for (size_t j = 0; j < segments.size(); ++j) {
      const PathSegment& from = segments[j];
      // The last anchor leads back to the first even in an open path, because filling closes a
      // subpath in the same way.
      const PathSegment& to = segments[(j + 1) % segments.size()];
      points.push_back(RegionPoint{from.p.h, from.p.v});
      // A straight side needs no points between its ends.
      if (SamePoint(from.out, from.p) && SamePoint(to.in, to.p)) continue;
      // Three inner points and the next anchor, which the next round adds, make the four chords.
      // The weights below are those of a cubic curve and add up to 1: at 0.5 they are 0.125,
      // 0.375, 0.375 and 0.125.
      for (double t : {0.25, 0.5, 0.75}) {
        const double u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
        points.push_back(RegionPoint{a * from.p.h + b * from.out.h + c * to.in.h + e * to.p.h,
                                     a * from.p.v + b * from.out.v + c * to.in.v + e * to.p.v});
      }
    }
    return points;
  }

  // The art must be a raster, as the pointer is used unchecked. One without pixels is passed over
  // and counts as success.
  [[nodiscard]] Status WriteRaster(pugi::xml_node parent, ArtId art) const {
    const RasterArt& raster = *tree_.Raster(art);
    if (raster.Pixels().empty()) return Status();
    // Encoded before the element is appended, so that a failure leaves no half made image in the
    // tree.
    StatusOr<std::vector<uint8_t>> png = EncodePng(raster);
    if (!png.ok()) return png.status();
    const PixelRect& bounds = raster.PixelBounds();
    const PageMatrix m = page_.RasterToPage(raster.Matrix());
    pugi::xml_node image = parent.append_child("image");
    // Position and size are in pixels; the transform below carries them to the page.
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
      // "matrix(" is 7 characters long, so the first number gets no space before it.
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
        const SourceMarkup* source = tree_.Source(art);
        // Kept so that the siblings after this group are written under the parent's transform
        // again.
        const SvgMatrix outer = toPage_;
        pugi::xml_node g;
        if (source != nullptr && !source->element.empty()) {
          g = parent.append_child(source->element.c_str());
          Attributes attributes = source->attributes;
          UpdateCommonAttributes(attributes, art);
          PutAttributes(g, attributes);
          // Has to be in force before the children are written, as their points are converted with
          // it. A generated <g> has no transform and leaves the matrix alone.
          toPage_ = toPage_ * SvgMatrix::FromArray(source->transform);
        } else {
          g = parent.append_child("g");
          WriteCommonAttributes(g, art);
        }
        structural_.push_back(g);
        // Collected first because WriteChildren goes over the list twice, once for clips and once
        // for the rest.
        std::vector<ArtId> children;
        for (ArtId child = tree_.FirstChild(art); !child.IsNull(); child = tree_.NextSibling(child))
          children.push_back(child);
        Status status = WriteChildren(g, art, children, depth + 1);
        // Restored on failure as well, since the status is returned after it.
        toPage_ = outer;
        return status;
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
    // A layer's children are at depth 0, so 1000 levels of groups are written and the next one
    // down makes the whole write fail.
    if (depth > kMaxNesting) return Status::Failure("the art is nested too deeply to be written");
    pugi::xml_node content = container;
    // Where the scope does not clip groups, clipping paths are drawn as ordinary art by the second
    // loop.
    if (scope_.ClipsGroups()) {
      pugi::xml_node clip;
      for (ArtId child : children) {
        if (!IsClippingArt(tree_, child)) continue;
        // The first clipping child makes the clipPath and the others join it, so the group is
        // clipped by their union.
        if (clip.empty()) {
          clip = Defs().append_child("clipPath");
          const std::string id = "clip" + std::to_string(++clipNumber_);
          clip.append_attribute("id") = id.c_str();
          // The outlines are read in the user space of the element that uses the clip. That is the
          // container's space, for which toPage_ stands at this moment, although the clipPath
          // itself sits in the defs.
          clip.append_attribute("clipPathUnits") = "userSpaceOnUse";
          // The layer's <g> keeps its own attributes; the clip goes on a <g>
          // inside it so that Inkscape still sees a plain layer.
          content = container.append_child("g");
          content.append_attribute("clip-path") = ("url(#" + id + ")").c_str();
          structural_.push_back(clip);
          structural_.push_back(content);
        }
        WritePath(clip, child, true);
      }
      // Written before the other children and so painted beneath them.
      if (ArtId target = scope_.ClipTargetInside(group); !target.IsNull()) {
        if (Status status = WriteRaster(content, target); !status.ok()) return status;
      }
    }
    for (ArtId child : children) {
      // These were already written into the clipPath above and must not be painted too.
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
    // Top minus bottom, because the vertical axis of the document points up while SVG's points
    // down.
    image.append_attribute("height") = Number(double{bounds->top} - bounds->bottom).c_str();
    image.append_attribute("preserveAspectRatio") = "none";
    image.append_attribute("xlink:href") = placed.link.c_str();
    WriteCommonAttributes(image, art);
  }

  // Markup read from an SVG file goes back as it came; anything else is left out.
  void WriteOther(pugi::xml_node parent, ArtId art) const {
    const OtherArt& other = *tree_.Other(art);
    if (other.format != "svg") return;
    AppendMarkup(parent, other.data);
  }

  const ArtTree& tree_;
  const OutputOptions& options_;
  PageSpace page_;
  OutputScope scope_;
  // Owns the nodes; defs_, svg_ and structural_ are handles into it and are valid while it lives.
  pugi::xml_document xml_;
  pugi::xml_node defs_;
  pugi::xml_node svg_;
  const DocumentMarkup* markup_ = nullptr;  // set when the document was read from SVG
  // From the root's user space to the page; the starting value of toPage_ for each layer read from
  // SVG.
  SvgMatrix rootToPage_;
  SvgMatrix toPage_;                        // from the current container's user space to the page
  std::optional<SvgMatrix> toLocal_;        // from the page to the user space of the path being written
  std::vector<pugi::xml_node> structural_;  // the elements Indent lays out
  int32_t clipNumber_ = 0;
};

}  // namespace

void AppendSvgNumber(std::string& out, double value, int32_t precision) {
  // SVG has no spelling for infinity or NaN, and one such word would spoil the whole attribute.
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
    // Works on the absolute value and adds the sign at the end. For -3.14159 with 3 decimals
    // scaled is 3141.59, which rounds to 3142 units and is written as "-3.142".
    const double scaled = std::fabs(value) * kPowers[precision];
    const double whole = std::floor(scaled);
    // 1.005 with 2 decimals scales to just under 100.5, too near the tie to trust, so to_chars
    // decides from the exact binary value and the result is "1". Larger numbers go the same way.
    if (scaled < 2147483648.0 && std::fabs(scaled - whole - 0.5) > 1e-4) {
      auto units = static_cast<uint64_t>(scaled - whole > 0.5 ? whole + 1 : whole);
      // Written backwards from the buffer's end.
      char buffer[32];
      char* first = buffer + sizeof buffer;
      int32_t decimals = precision;
      // 2.5 with 2 decimals is 250 units and becomes 25 with one decimal. A zero loses all its
      // decimals here and is written as "0".
      while (decimals > 0 && units % 10 == 0) {  // trailing zeros go
        units /= 10;
        --decimals;
      }
      // Counts decimals and not remaining digits, so zeros after the point are kept: 5 units with
      // 2 decimals give "0.05".
      for (int32_t written = 0; written < decimals; ++written) {
        *--first = static_cast<char>('0' + units % 10);
        units /= 10;
      }
      if (decimals > 0) *--first = '.';
      // Runs at least once, so that there is a 0 before the point when no whole part is left.
      do {
        *--first = static_cast<char>('0' + units % 10);
        units /= 10;
      } while (units != 0);
      // A small negative value can round to zero: -0.001 with 2 decimals is written as "0" and not
      // "-0".
      const bool zero = buffer + sizeof buffer - first == 1 && *first == '0';
      if (value < 0 && !zero) *--first = '-';
      out.append(first, buffer + sizeof buffer);
      return;
    }
  }
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  // Reached when the digits do not fit the buffer, as for 1e80, which takes 81 of them.
  if (result.ec != std::errc()) {
    out += '0';
    return;
  }
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  // Only zeros after a point may go; without this test 100 would shrink to 1.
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

// Letters, digits, point and hyphen stay; any other byte becomes an underscore and two hex digits.
// The underscore is escaped too, which keeps decoding unambiguous: "a b_c" becomes "a_20b_5Fc".
std::string EncodeTagName(std::string_view name) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : name) {
    // Where char is signed, a byte of 0x80 or more would be negative and index kDigits out of
    // range. UTF-8 text is escaped byte by byte.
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

// The inverse of EncodeTagName, which also accepts small hex letters. Bytes other than the
// underscore are taken as they are.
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
    // An escape needs two hex digits after it: "_41" gives "A", while "_4" and "_4G" make the
    // whole name undecodable.
    if (i + 2 >= encoded.size() || hex(encoded[i + 1]) < 0 || hex(encoded[i + 2]) < 0) return std::nullopt;
    name += static_cast<char>(hex(encoded[i + 1]) * 16 + hex(encoded[i + 2]));
    i += 2;
  }
  return name;
}

// The precision is checked before any work, and running out of memory is turned into a failure
// status; other exceptions pass through to the caller.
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
