// What a reader keeps of the markup that art came from, so that a writer of
// the same format can put back whatever nobody changed: the element and every
// attribute in order, the element's own transform, and the geometry and paint
// as read, against which the writer tells whether a tool has changed them.
//
// The model itself never looks inside: art made in the host has no source,
// and art whose source is kept is still plain art to every tool.
#ifndef CONTORNEUM_HOST_DOCUMENT_SOURCE_MARKUP_H
#define CONTORNEUM_HOST_DOCUMENT_SOURCE_MARKUP_H

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "document/art_style.h"
#include "document/path.h"

namespace contorneum::host {

// One subpath's geometry as read: anchors and whether it is closed.
struct SourceSubpath {
  std::vector<PathSegment> segments;
  bool closed = false;
  friend bool operator==(const SourceSubpath&, const SourceSubpath&) = default;
};

struct SourceMarkup {
  using Attribute = std::pair<std::string, std::string>;  // qualified name, value

  std::string format;                 // who can write it back, e.g. "svg"
  std::string element;                // qualified element name; empty for art that had no element of its own
  std::vector<Attribute> attributes;  // verbatim, in the order of the file
  // The element's own transform from its user space to its parent's, as
  // (a b c d e f): x' = a x + c y + e, y' = b x + d y + f. Identity when none.
  std::array<double, 6> transform{1, 0, 0, 1, 0, 0};
  // Paths and compound paths: each subpath and the paint, as read.
  std::vector<SourceSubpath> geometry;
  PathStyle style;

  friend bool operator==(const SourceMarkup&, const SourceMarkup&) = default;
};

// The document's own markup: its root element (whose transform takes user
// units to the page), the artboard it gave, and what came before the root.
struct DocumentMarkup {
  SourceMarkup root;
  float artboardWidth = 0;
  float artboardHeight = 0;
  std::vector<std::string> prolog;  // comments and processing instructions, verbatim

  friend bool operator==(const DocumentMarkup&, const DocumentMarkup&) = default;
};

}  // namespace contorneum::host

#endif
