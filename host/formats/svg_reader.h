// An SVG document into the document model, so that the tools work on real
// files, and back out through WriteSvg unchanged where no tool changed it.
//
// Layers are the root's <g inkscape:groupmode="layer"> (named by
// inkscape:label, locked by sodipodi:insensitive, hidden by display:none);
// art outside any layer goes to a layer of its own that is written back
// without a <g>. <g> is a group, <path> a path (or a compound path holding
// one path per subpath), and rect, circle, ellipse, line, polyline and
// polygon paths too. Geometry is in document space: each element's
// accumulated transform, the root's viewBox and the flip to v-up are
// applied here, and every element keeps its attributes verbatim, in order
// (SourceMarkup), for the writer to put back under the same transforms.
// Everything else (defs, text, images, use, clip paths, masks, metadata,
// other namespaces, comments) is other art, carried verbatim. Corner and
// smooth anchors come from sodipodi:nodetypes (c corner; s, z, a smooth),
// else from whether the two handles are collinear. The contorneum attributes
// that WriteSvg puts out (selection, anchor states, tags) are read back.
//
// Nothing outside the bytes is ever opened: no external entity, DTD,
// stylesheet or linked file.
#ifndef CONTORNEUM_HOST_FORMATS_SVG_READER_H
#define CONTORNEUM_HOST_FORMATS_SVG_READER_H

#include <cstdint>
#include <span>
#include <string_view>

#include "document/document.h"
#include "services/status.h"

namespace contorneum::host {

// Elements nested deeper than this are refused: no reader or writer of the
// document needs to follow them.
inline constexpr int32_t kMaxSvgNesting = 256;

// The document in bytes (uncompressed SVG). A failure's message starts with
// name and a colon and says what is wrong: not well-formed XML (and where),
// not SVG, nested too deeply, a path over kMaxPathSegments anchors, an
// artboard without area.
[[nodiscard]] StatusOr<Document> ReadSvgDocument(std::span<const uint8_t> bytes, std::string_view name);

}  // namespace contorneum::host

#endif
