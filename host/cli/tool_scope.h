// What a correction-tool command works on, and what it gives back untouched.
//
// --select ID,... limits the tools to those elements and what is inside them:
// every other art object is locked for the run (the tools' walks skip locked
// art) and its own lock comes back before the document is written.
// --marquee is dragged in SVG user coordinates (y down) and sent to the tool
// in document space (v up). The output keeps the input's selection wherever
// the art is still there with as many anchors, so that a run changes the
// geometry it corrects and nothing else.
#ifndef CONTORNEUM_HOST_CLI_TOOL_SCOPE_H
#define CONTORNEUM_HOST_CLI_TOOL_SCOPE_H

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/tool_options.h"
#include "contorneum/types.h"
#include "document/document.h"
#include "services/status.h"

namespace contorneum::host {

// The tag that names art made in the host (it has no markup of its own), as
// an SVG id names an element.
inline constexpr const char* kSvgIdTag = "id";

// The first art, in document order, whose element had the SVG id id (the id
// attribute of the markup the reader kept), or whose kSvgIdTag tag is id;
// null when none has it.
ArtId FindArtBySvgId(const Document& document, std::string_view id);

// The art of every id, in order. The failure names every id that no element
// of the document has.
[[nodiscard]] StatusOr<std::vector<ArtId>> ResolveSvgIds(const Document& document,
                                                         std::span<const std::string> ids);

// The lock bit of every art that LockEverythingBut changed, to be put back.
using SavedLocks = std::vector<std::pair<ArtId, uint32_t>>;

// Locks every art object that is neither inside one of targets nor a group
// around one of them (locking those would lock the targets too). Layer root
// groups are left alone.
[[nodiscard]] ErrorCode LockEverythingBut(Document& document, std::span<const ArtId> targets,
                                          SavedLocks* saved);
// Puts the saved lock bits back; art that is gone is passed over.
[[nodiscard]] ErrorCode RestoreLocks(Document& document, const SavedLocks& saved);

// The two corners of a marquee in document space.
std::pair<RealPoint, RealPoint> MarqueeInDocument(const Document& document, const MarqueeCorners& marquee);

// Whether a visible, unlocked path that is selected (itself or a group around
// it) has selected anchors: the points Right Drawing measures.
bool HoldsSelectedAnchors(const Document& document);

// Gives result the selection of original: the selected flag of every art that
// is in both, and the anchor states of every path that kept its anchor count;
// a path whose anchors were added or removed, and art that original does not
// hold, end up unselected.
[[nodiscard]] ErrorCode RestoreSelection(Document& result, const Document& original);

}  // namespace contorneum::host

#endif
