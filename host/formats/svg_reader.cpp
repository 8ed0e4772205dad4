#include "formats/svg_reader.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "formats/svg_length.h"
#include "formats/svg_path_data.h"
#include "formats/svg_shapes.h"
#include "formats/svg_style.h"
#include "formats/svg_transform.h"
#include "formats/svg_writer.h"

namespace contorneum::host {
namespace {

// Handles whose directions differ from a straight line by less than this
// (as the sine of the angle) make a smooth anchor: about 0.1 degree, wider
// than the rounding of coordinates written with two decimals.
constexpr double kSmoothSine = 2e-3;

constexpr const char* kFormat = "svg";

// Blank text is kept by the parser, so the walks below have to skip it or indentation would become
// art.
bool IsWhiteText(pugi::xml_node node) {
  if (node.type() != pugi::node_pcdata) return false;
  for (const char* c = node.value(); *c != '\0'; ++c) {
    if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r') return false;
  }
  return true;
}

// Printed raw, with no indentation or line breaks added; the node's own text carries its layout.
std::string Markup(pugi::xml_node node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

// The value of a property from the style attribute, else from the attribute
// of that name; null when neither gives it.
std::optional<std::string> Property(pugi::xml_node element, std::string_view name) {
  if (const pugi::xml_attribute style = element.attribute("style")) {
    std::optional<std::string> found;
    // The loop runs to the end so that the last of several declarations of the name wins, as in
    // CSS.
    for (auto& [property, value] : ParseStyleDeclarations(style.value())) {
      if (property == name) found = value;
    }
    if (found) return found;
  }
  // pugixml takes a null-terminated name, which a string_view need not be.
  if (const pugi::xml_attribute attribute = element.attribute(std::string(name).c_str()))
    return std::string(attribute.value());
  return std::nullopt;
}

// Looks at the element alone; a hidden parent does not count here.
bool IsDisplayNone(pugi::xml_node element) {
  const std::optional<std::string> display = Property(element, "display");
  return display && *display == "none";
}

// Present means locked unless the value is "false" or "0"; an empty value locks too.
bool IsInsensitive(pugi::xml_node element) {
  const pugi::xml_attribute insensitive = element.attribute("sodipodi:insensitive");
  if (!insensitive) return false;
  const std::string_view value = insensitive.value();
  return value != "false" && value != "0";
}

// Starts from the parent's paint and overrides what the element gives. The style attribute must
// come second, since its declarations outrank presentation attributes.
SvgPaintState PaintOf(pugi::xml_node element, const SvgPaintState& inherited) {
  SvgPaintState state = inherited;
  for (const char* name : {"fill", "stroke", "stroke-width", "fill-rule"}) {
    if (const pugi::xml_attribute attribute = element.attribute(name))
      ApplySvgPaintProperty(state, name, attribute.value());
  }
  if (const pugi::xml_attribute style = element.attribute("style")) {
    for (auto& [property, value] : ParseStyleDeclarations(style.value()))
      ApplySvgPaintProperty(state, property, value);
  }
  return state;
}

// The element's own transform; a malformed one counts as none, as renderers
// ignore it.
SvgMatrix OwnTransform(pugi::xml_node element) {
  const pugi::xml_attribute transform = element.attribute("transform");
  if (!transform) return SvgMatrix{};
  return ParseSvgTransform(transform.value()).value_or(SvgMatrix{});
}

// True for anything but blank text, so a comment or loose words count as well. ReadNode then keeps
// the whole element as markup, and the child is not lost.
bool HasElementChildren(pugi::xml_node element) {
  for (pugi::xml_node child : element.children()) {
    if (!IsWhiteText(child)) return true;
  }
  return false;
}

// Smooth when both handles stick out and point in opposite directions.
bool HandlesCollinear(SvgPoint in, SvgPoint p, SvgPoint out) {
  const double ax = in.x - p.x, ay = in.y - p.y;
  const double bx = out.x - p.x, by = out.y - p.y;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (la == 0 || lb == 0) return false;
  // The negative dot product rules out handles that leave on the same side; the cross product over
  // both lengths is the sine of the angle. Handles (-10, 0) and (10, 0.01) give 0.1 against a
  // limit of 0.2 and are smooth; with (10, 0.05) it is 0.5, a corner.
  return ax * bx + ay * by < 0 && std::fabs(ax * by - ay * bx) <= kSmoothSine * la * lb;
}

// The deepest nesting of elements, walked without recursion.
int32_t NestingDepth(const pugi::xml_document& xml) {
  // A level is counted for each step down to a first child, text included: a path in a group in
  // the root gives 2.
  int32_t depth = 0;
  int32_t deepest = 0;
  pugi::xml_node node = xml.first_child();
  while (node) {
    if (node.first_child()) {
      node = node.first_child();
      deepest = std::max(deepest, ++depth);
      continue;
    }
    // With no sibling left, climb until an ancestor has one; arriving at the document node ends
    // the walk.
    while (node && !node.next_sibling()) {
      node = node.parent();
      --depth;
      if (node == xml) return deepest;
    }
    if (node) node = node.next_sibling();
  }
  return deepest;
}

// What a child inherits. Each level fills a new one for its children, so nothing passes from one
// sibling to the next.
struct ReadContext {
  SvgMatrix toPage;  // from the element's parent's user space to the page
  SvgPaintState paint;
  int32_t depth = 0;
};

// Holds the document while it grows, with the sizes ReadRoot sets. Read moves the document out, so
// a reader is good for one call.
class SvgReader {
 public:
  explicit SvgReader(std::string_view name) : prefix_(std::string(name) + ": ") {}

  StatusOr<Document> Read(std::span<const uint8_t> bytes) {
    pugi::xml_document xml;
    // pugixml drops comments, processing instructions and blank text by default; they are asked
    // for here so that stored markup keeps them.
    const unsigned flags =
        pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi;
    const pugi::xml_parse_result parsed =
        xml.load_buffer(bytes.data(), bytes.size(), flags, pugi::encoding_auto);
    if (!parsed) {
      return Status::Failure(prefix_ + "not well-formed XML (" + parsed.description() + " at byte " +
                             std::to_string(parsed.offset) + ")");
    }
    const pugi::xml_node root = xml.document_element();
    if (!root) return Status::Failure(prefix_ + "not an SVG document (it holds no element)");
    const std::string_view rootName = root.name();
    // A prefixed root, as in svg:svg, passes too.
    if (rootName != "svg" && !rootName.ends_with(":svg"))
      return Status::Failure(prefix_ + "not an SVG document (its root element is <" + std::string(rootName) +
                             ">)");
    // Measured before the walk, because ReadNode and ReadGroup call each other once per level and
    // a very deep file could exhaust the stack.
    if (NestingDepth(xml) > kMaxSvgNesting)
      return Status::Failure(prefix_ + "its elements are nested more than " + std::to_string(kMaxSvgNesting) +
                             " deep, which is not read");
    auto markup = std::make_shared<DocumentMarkup>();
    // Comments and processing instructions before the root belong to no art, so they are kept with
    // the document.
    for (pugi::xml_node node = xml.first_child(); node && node != root; node = node.next_sibling()) {
      if (node.type() == pugi::node_comment || node.type() == pugi::node_pi)
        markup->prolog.push_back(Markup(node));
    }
    if (Status status = ReadRoot(root, *markup); !status.ok()) return status;
    document_.SetSource(std::move(markup));
    return std::move(document_);
  }

 private:
  // Model calls answer a nonzero code on failure; callers test it and pass it here for the
  // message.
  Status Refuse(ErrorCode error) const {
    return Status::Failure(prefix_ + "the document model refused it (error " + std::to_string(error) + ")");
  }

  // Settles the sizes and the page transform first, since reading a path needs them, then takes
  // the children in document order.
  Status ReadRoot(pugi::xml_node svg, DocumentMarkup& markup) {
    // The viewBox gives the size where width or height is missing; both
    // missing and no viewBox: the initial size of a replaced element.
    std::optional<double> boxWidth;
    std::optional<double> boxHeight;
    if (const pugi::xml_attribute viewBox = svg.attribute("viewBox")) {
      SvgNumberScanner scanner(viewBox.value());
      double box[4] = {0, 0, 0, 0};
      bool ok = true;
      scanner.SkipSpace();
      for (double& value : box) {
        const std::optional<double> number = scanner.Number();
        ok = ok && number.has_value();
        value = number.value_or(0);
        scanner.SkipSeparator();
      }
      // One bad number discards the whole box, and so does a box without area; the sizes then come
      // from the attributes or the fallbacks.
      if (ok && box[2] > 0 && box[3] > 0) {
        boxWidth = box[2];
        boxHeight = box[3];
      }
    }
    const auto length = [&](const char* name, std::optional<double> box,
                            double fallback) -> std::optional<double> {
      const pugi::xml_attribute attribute = svg.attribute(name);
      // An empty attribute counts as missing, while one that is not a length fails the read.
      // Percentages are of the viewBox size: a width of 50% with a viewBox 200 wide is 100.
      if (!attribute || std::string_view(attribute.value()).empty()) return box.value_or(fallback);
      return ParseSvgLength(attribute.value(), box.value_or(fallback));
    };
    const std::optional<double> width = length("width", boxWidth, 300);
    const std::optional<double> height = length("height", boxHeight, 150);
    if (!width || !height)
      return Status::Failure(prefix_ + "the width or height of the <svg> is not a length");
    const float artboardWidth = static_cast<float>(*width);
    const float artboardHeight = static_cast<float>(*height);
    if (document_.SetArtboardSize(artboardWidth, artboardHeight) != kNoError)
      return Status::Failure(prefix_ + "the artboard has no area (width " + std::to_string(*width) +
                             ", height " + std::to_string(*height) + ")");
    height_ = artboardHeight;
    // Percentages in shapes are of the viewBox, in its own units: with a width of 400 and a
    // viewBox 200 wide, the viewport is 200 wide.
    viewportWidth_ = boxWidth.value_or(*width);
    viewportHeight_ = boxHeight.value_or(*height);

    SvgMatrix toPage;
    if (const pugi::xml_attribute viewBox = svg.attribute("viewBox")) {
      // A viewBox that yields no transform leaves user space equal to the page.
      toPage = ViewBoxTransform(viewBox.value(), svg.attribute("preserveAspectRatio").value(), artboardWidth,
                                artboardHeight)
                   .value_or(SvgMatrix{});
    }
    markup.root.format = kFormat;
    markup.root.element = svg.name();
    markup.root.attributes = Attributes(svg);
    markup.root.transform = toPage.ToArray();
    markup.artboardWidth = artboardWidth;
    markup.artboardHeight = artboardHeight;

    ReadContext context;
    context.toPage = toPage;
    context.paint = PaintOf(svg, SvgPaintState{});
    context.depth = 1;
    // Root group of the layer now gathering loose art; null while there is none.
    ArtId implicitRoot;
    for (pugi::xml_node child : svg.children()) {
      if (IsWhiteText(child)) continue;
      // Only children of the root are tested for this. A layer group further down is read as a
      // plain group.
      if (child.type() == pugi::node_element && std::string_view(child.name()) == "g" &&
          std::string_view(child.attribute("inkscape:groupmode").value()) == "layer") {
        // Loose art after this layer needs a new layer of its own: a path, a layer and a path give
        // three layers in that order, where sharing one would change the stacking.
        implicitRoot = ArtId{};
        if (Status status = ReadLayer(child, context); !status.ok()) return status;
        continue;
      }
      if (implicitRoot.IsNull()) {
        // Art outside any layer keeps its place in a layer of its own, which
        // has no element: the writer puts its art straight into the root.
        LayerId layer;
        if (ErrorCode error = document_.NewLayer(LayerName(), document_.LayerCount(), &layer))
          return Refuse(error);
        implicitRoot = document_.FindLayer(layer)->group;
        auto source = std::make_shared<SourceMarkup>();
        source->format = kFormat;
        if (ErrorCode error = document_.Art().SetSource(implicitRoot, std::move(source)))
          return Refuse(error);
      }
      if (Status status = ReadNode(child, implicitRoot, context); !status.ok()) return status;
    }
    return Status();
  }

  // One more than the layers so far, so the first is "Layer 1".
  std::string LayerName() const { return "Layer " + std::to_string(document_.LayerCount() + 1); }

  // Reads a group into the root group of a new layer, appended after the others. The name is the
  // label, else the id, else a numbered one. Display and insensitive set the layer's own
  // visibility and editability, so ApplyCommonAttributes is not called for it.
  Status ReadLayer(pugi::xml_node g, const ReadContext& parent) {
    std::string name = g.attribute("inkscape:label").value();
    if (name.empty()) name = g.attribute("id").value();
    if (name.empty()) name = LayerName();
    LayerId layer;
    if (ErrorCode error = document_.NewLayer(name, document_.LayerCount(), &layer)) return Refuse(error);
    if (ErrorCode error = document_.SetLayerVisible(layer, !IsDisplayNone(g))) return Refuse(error);
    if (ErrorCode error = document_.SetLayerEditable(layer, !IsInsensitive(g))) return Refuse(error);
    const ArtId root = document_.FindLayer(layer)->group;
    const SvgMatrix own = OwnTransform(g);
    if (ErrorCode error = document_.Art().SetSource(root, Source(g, own))) return Refuse(error);
    ReadContext context;
    // The parent's matrix stands on the left, so a point goes through the group's own transform
    // first.
    context.toPage = parent.toPage * own;
    context.paint = PaintOf(g, parent.paint);
    context.depth = parent.depth + 1;
    for (pugi::xml_node child : g.children()) {
      if (IsWhiteText(child)) continue;
      if (Status status = ReadNode(child, root, context); !status.ok()) return status;
    }
    return Status();
  }

  static std::vector<SourceMarkup::Attribute> Attributes(pugi::xml_node element) {
    std::vector<SourceMarkup::Attribute> attributes;
    for (pugi::xml_attribute attribute : element.attributes())
      attributes.emplace_back(attribute.name(), attribute.value());
    return attributes;
  }

  // own comes in already resolved, so a malformed transform is recorded as the identity while its
  // text stays among the attributes.
  static std::shared_ptr<SourceMarkup> Source(pugi::xml_node element, const SvgMatrix& own) {
    auto source = std::make_shared<SourceMarkup>();
    source->format = kFormat;
    source->element = element.name();
    source->attributes = Attributes(element);
    source->transform = own.ToArray();
    return source;
  }

  // Stores a node and all below it as markup, in its place in the stacking order. Nothing inside
  // is read, so layers, paths and tags in there do not become art.
  Status AddOther(pugi::xml_node node, ArtId parent) {
    OtherArt other;
    other.format = kFormat;
    other.data = Markup(node);
    ArtId created;
    if (ErrorCode error =
            document_.Art().NewArt(ArtBody(std::move(other)), PaintOrder::kInsideOnTop, parent, &created))
      return Refuse(error);
    return Status();
  }

  // Hidden, locked, selected and tags, as the writer puts them out.
  Status ApplyCommonAttributes(pugi::xml_node element, ArtId art) {
    uint32_t attributes = 0;
    if (IsDisplayNone(element)) attributes |= kArtHidden;
    if (IsInsensitive(element)) attributes |= kArtLocked;
    if (std::string_view(element.attribute("contorneum:selected").value()) == "true")
      attributes |= kArtSelected;
    if (ErrorCode error = document_.Art().SetAttributes(art, kAllArtAttributes, attributes))
      return Refuse(error);
    static constexpr std::string_view kTagPrefix = "contorneum:tag-";
    for (pugi::xml_attribute attribute : element.attributes()) {
      const std::string_view name = attribute.name();
      if (!name.starts_with(kTagPrefix)) continue;
      const std::optional<std::string> tag = DecodeTagName(name.substr(kTagPrefix.size()));
      // A name that does not decode, or decodes to nothing, is passed over; the attribute remains
      // in the art's source markup.
      if (!tag || tag->empty()) continue;
      if (ErrorCode error = document_.Art().SetTag(art, *tag, attribute.value())) return Refuse(error);
    }
    return Status();
  }

  // Decides what becomes of a node: a group, or a path or shape without children, is turned into
  // art, and the rest goes to AddOther. New art goes on top within its parent, so document order
  // becomes paint order, as in SVG.
  Status ReadNode(pugi::xml_node node, ArtId parent, const ReadContext& context) {
    if (node.type() != pugi::node_element) return AddOther(node, parent);
    const std::string_view name = node.name();
    const SvgMatrix own = OwnTransform(node);
    const SvgMatrix toPage = context.toPage * own;
    // Art under a singular transform draws nothing and could not be written
    // back after an edit: it stays as it is.
    const bool drawable = toPage.Inverted().has_value();
    if (drawable && name == "g") return ReadGroup(node, parent, context, own);
    if (drawable && (name == "path" || IsSvgShapeElement(name)) && !HasElementChildren(node))
      return ReadPath(node, parent, context, own);
    return AddOther(node, parent);
  }

  // The group must exist before its children, as they are created under its id. ReadNode may come
  // back here for a group inside it.
  Status ReadGroup(pugi::xml_node g, ArtId parent, const ReadContext& outer, const SvgMatrix& own) {
    ArtId group;
    if (ErrorCode error = document_.Art().NewArt(ArtKind::kGroup, PaintOrder::kInsideOnTop, parent, &group))
      return Refuse(error);
    if (ErrorCode error = document_.Art().SetSource(group, Source(g, own))) return Refuse(error);
    if (Status status = ApplyCommonAttributes(g, group); !status.ok()) return status;
    ReadContext context;
    context.toPage = outer.toPage * own;
    context.paint = PaintOf(g, outer.paint);
    context.depth = outer.depth + 1;
    for (pugi::xml_node child : g.children()) {
      if (IsWhiteText(child)) continue;
      if (Status status = ReadNode(child, group, context); !status.ok()) return status;
    }
    return Status();
  }

  // Names the element in error messages, with its id when it has one.
  std::string Describe(pugi::xml_node element) const {
    std::string text = "<" + std::string(element.name());
    if (const char* id = element.attribute("id").value(); *id != '\0')
      text += " id=\"" + std::string(id) + "\"";
    return text + ">";
  }

  // Gets the outline in user space, then the paint, then the anchors in document space, and
  // creates the art only when its paths are complete. Malformed data or an empty outline falls
  // back to AddOther and the read goes on, but too many anchors fail the whole document.
  Status ReadPath(pugi::xml_node element, ArtId parent, const ReadContext& outer, const SvgMatrix& own) {
    const std::string_view name = element.name();
    const SvgMatrix toPage = outer.toPage * own;
    const double pageScale = toPage.MaxScale();
    std::vector<SvgSubpath> subpaths;
    if (name == "path") {
      // A closed subpath may hold one anchor more until its end joins its start.
      SvgPathData data =
          ParseSvgPathData(element.attribute("d").value(), pageScale, size_t{kMaxPathSegments} + 1);
      if (data.outcome == SvgPathData::Outcome::kTooManyAnchors)
        return Status::Failure(prefix_ + Describe(element) + " has a subpath of more than " +
                               std::to_string(kMaxPathSegments) + " anchors, more than a path holds");
      if (data.outcome == SvgPathData::Outcome::kMalformed) return AddOther(element, parent);
      subpaths = std::move(data.subpaths);
    } else {
      // The lookup answers null for an absent attribute, which keeps it apart from one that is
      // present but empty.
      std::optional<SvgSubpath> outline = SvgShapeOutline(
          name,
          [&](const char* attribute) -> const char* {
            const pugi::xml_attribute found = element.attribute(attribute);
            return found ? found.value() : nullptr;
          },
          viewportWidth_, viewportHeight_, pageScale);
      if (outline) subpaths.push_back(std::move(*outline));
    }
    if (subpaths.empty()) return AddOther(element, parent);
    // The parser lets one extra anchor through for a closing point that merges. Where none merged,
    // the surplus is caught here; shape outlines get their only check here.
    for (const SvgSubpath& subpath : subpaths) {
      if (subpath.nodes.size() > static_cast<size_t>(kMaxPathSegments))
        return Status::Failure(prefix_ + Describe(element) + " has a subpath of " +
                               std::to_string(subpath.nodes.size()) + " anchors, more than the " +
                               std::to_string(kMaxPathSegments) + " a path holds");
    }

    const SvgPaintState paint = PaintOf(element, outer.paint);
    PathStyle style = paint.style;
    // There is one width for the whole stroke, so an uneven transform is averaged as the root of
    // its area factor: scale(2, 8) turns a width of 1 into 4. Only this copy is scaled; the
    // inherited paint stays in user units.
    style.stroke.width = static_cast<float>(style.stroke.width *
                                            std::sqrt(std::fabs(toPage.a * toPage.d - toPage.b * toPage.c)));
    const std::string nodeTypes = element.attribute("sodipodi:nodetypes").value();
    size_t letters = 0;
    // The list holds one letter per anchor and one more for a closed subpath, so a closed triangle
    // has four. When the total differs, letters cannot be matched to anchors and the handles
    // decide.
    for (const SvgSubpath& subpath : subpaths) letters += subpath.nodes.size() + (subpath.closed ? 1 : 0);
    const bool useNodeTypes = letters == nodeTypes.size();
    const std::vector<std::string> anchorStates =
        SplitAnchorStates(element.attribute("contorneum:anchors").value());

    auto source = Source(element, own);
    std::vector<PathArt> paths;
    size_t letter = 0;
    for (size_t index = 0; index < subpaths.size(); ++index) {
      const SvgSubpath& subpath = subpaths[index];
      std::vector<PathSegment> segments;
      segments.reserve(subpath.nodes.size());
      for (size_t j = 0; j < subpath.nodes.size(); ++j) {
        const SvgNode& node = subpath.nodes[j];
        const SvgPoint p = toPage.Apply(node.p);
        const SvgPoint in = toPage.Apply(node.in);
        const SvgPoint out = toPage.Apply(node.out);
        PathSegment segment{ToDocument(p), ToDocument(in), ToDocument(out), true};
        const char type = useNodeTypes ? nodeTypes[letter + j] : '\0';
        // Any other letter leaves the choice to the handles, measured after the transform, as
        // skewing or uneven scaling changes angles.
        if (type == 'c') {
          segment.corner = true;
        } else if (type == 's' || type == 'z' || type == 'a') {
          segment.corner = false;
        } else {
          segment.corner = !HandlesCollinear(in, p, out);
        }
        segments.push_back(segment);
      }
      // Steps over the closing letter as well, to stay in line with the next subpath.
      letter += subpath.nodes.size() + (subpath.closed ? 1 : 0);
      PathArt path;
      // Has to come before the anchor states, which are checked against the segment count, and
      // before segments is moved into the source.
      if (ErrorCode error = path.AssignSegments(segments)) return Refuse(error);
      path.SetClosed(subpath.closed);
      path.SetStyle(style);
      if (index < anchorStates.size()) ApplyAnchorStates(path, anchorStates[index]);
      // The source holds the geometry as read, in document space, beside the attributes as they
      // were written.
      source->geometry.push_back(SourceSubpath{std::move(segments), subpath.closed});
      paths.push_back(std::move(path));
    }
    source->style = style;

    ArtTree& tree = document_.Art();
    ArtId art;
    // subpaths was not empty, so there is at least one path. Several become children of a compound
    // path, and the source and common attributes go to the compound rather than to them.
    if (paths.size() == 1) {
      if (ErrorCode error = tree.NewArt(ArtBody(std::move(paths[0])), PaintOrder::kInsideOnTop, parent, &art))
        return Refuse(error);
    } else {
      if (ErrorCode error = tree.NewArt(ArtKind::kCompoundPath, PaintOrder::kInsideOnTop, parent, &art))
        return Refuse(error);
      for (PathArt& path : paths) {
        ArtId child;
        if (ErrorCode error = tree.NewArt(ArtBody(std::move(path)), PaintOrder::kInsideOnTop, art, &child))
          return Refuse(error);
      }
    }
    if (ErrorCode error = tree.SetSource(art, std::move(source))) return Refuse(error);
    return ApplyCommonAttributes(element, art);
  }

  // Cuts at semicolons and keeps empty parts, so that a part's index is still its subpath's: "0
  // 1;;2" gives three parts. Empty text gives none.
  static std::vector<std::string> SplitAnchorStates(std::string_view text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    while (true) {
      const size_t end = text.find(';');
      parts.emplace_back(text.substr(0, end));
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
    return parts;
  }

  // The states of one subpath's anchors; ignored unless there is one valid
  // state per anchor.
  static void ApplyAnchorStates(PathArt& path, std::string_view text) {
    std::vector<SegmentSelectState> states;
    SvgNumberScanner scanner(text);
    scanner.SkipSpace();
    while (!scanner.AtEnd()) {
      const std::optional<double> value = scanner.Number();
      // The cast below needs a whole number from 0 to 4. Nothing has been written to the path yet,
      // so a bad value leaves its states as they were.
      if (!value || *value < 0 || *value > 4 || *value != std::floor(*value)) return;
      states.push_back(static_cast<SegmentSelectState>(static_cast<int>(*value)));
      scanner.SkipSeparator();
    }
    if (states.size() != static_cast<size_t>(path.SegmentCount())) return;
    for (size_t i = 0; i < states.size(); ++i) (void)path.SetSelectState(static_cast<int32_t>(i), states[i]);
  }

  // SVG's y runs down from the top and the document's up from the bottom: on an artboard 100 high,
  // y 30 becomes 70. The subtraction is done in double and rounded to float once.
  RealPoint ToDocument(SvgPoint page) const {
    return RealPoint{static_cast<float>(page.x), static_cast<float>(double{height_} - page.y)};
  }

  // Opens the error messages with the document's name.
  std::string prefix_;
  Document document_;
  float height_ = 0;
  // The base for percentages in shape attributes.
  double viewportWidth_ = 0;
  double viewportHeight_ = 0;
};

}  // namespace

// Running out of memory anywhere in the read becomes a failure like the others, and the partly
// built document goes with the reader.
StatusOr<Document> ReadSvgDocument(std::span<const uint8_t> bytes, std::string_view name) {
  try {
    return SvgReader(name).Read(bytes);
  } catch (const std::bad_alloc&) {
    return Status::Failure(std::string(name) + ": not enough memory to read the document");
  }
}

}  // namespace contorneum::host
