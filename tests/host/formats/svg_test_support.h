// Reading SVG text in tests and finding what was read: the document's paths
// in paint order, their anchors in page space (y down), the markup of a tree
// with the white space between elements left out.
#ifndef CONTORNEUM_TESTS_HOST_FORMATS_SVG_TEST_SUPPORT_H
#define CONTORNEUM_TESTS_HOST_FORMATS_SVG_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/svg_reader.h"
#include "formats/svg_writer.h"

namespace contorneum::host {

inline StatusOr<Document> ReadSvgText(std::string_view text) {
  return ReadSvgDocument(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), "test.svg");
}

// Every path art (a compound path's children each), in paint order.
inline std::vector<ArtId> AllPaths(const Document& document) {
  std::vector<ArtId> paths;
  document.Walk([&](ArtId art) {
    if (document.Art().Kind(art) == ArtKind::kPath) paths.push_back(art);
    return WalkStep::kContinue;
  });
  return paths;
}

inline size_t CountKind(const Document& document, ArtKind kind) {
  size_t count = 0;
  document.Walk([&](ArtId art) {
    if (document.Art().Kind(art) == kind) ++count;
    return WalkStep::kContinue;
  });
  return count;
}

struct PagePt {
  double x, y;
};

// Document space back to the page, as the reader flipped it.
inline PagePt ToPagePt(const Document& document, RealPoint p) {
  return PagePt{p.h, document.ArtboardHeight() - double{p.v}};
}

inline std::string WriteSvgText(const Document& document, const OutputOptions& options = {}) {
  StatusOr<std::string> svg = WriteSvg(document, options);
  EXPECT_TRUE(svg.ok()) << svg.message();
  return svg.ok() ? svg.value() : std::string();
}

// The tree as text, without white space between elements (but with the
// text of elements holding other text, where it may be meaningful).
inline std::string Canonical(pugi::xml_node node) {
  std::string out;
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      bool mixed = false;
      for (pugi::xml_node sibling : node.children())
        mixed = mixed ||
                ((sibling.type() == pugi::node_pcdata || sibling.type() == pugi::node_cdata) &&
                 std::string_view(sibling.value()).find_first_not_of(" \t\r\n") != std::string_view::npos);
      if (mixed) out += "[" + std::string(child.value()) + "]";
      continue;
    }
    if (child.type() == pugi::node_declaration) continue;
    if (child.type() == pugi::node_comment) {
      out += "<!--" + std::string(child.value()) + "-->";
      continue;
    }
    out += "<" + std::string(child.name());
    for (pugi::xml_attribute a : child.attributes())
      out += " " + std::string(a.name()) + "=\"" + a.value() + "\"";
    out += ">" + Canonical(child) + "</>";
  }
  return out;
}

inline std::string CanonicalText(std::string_view text) {
  pugi::xml_document xml;
  const pugi::xml_parse_result parsed = xml.load_buffer(
      text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments);
  EXPECT_TRUE(parsed) << parsed.description();
  return Canonical(xml);
}

}  // namespace contorneum::host

#endif
