// The two walks over paths that the tools' operations make: a search looks at
// every path the user could work on, an apply or a read at the paths of the
// usable selection.
#pragma once

#include "tools/art_walk.h"

namespace contorneum {

enum class PathScope {
  kUsable,     // visible, editable layers; art neither locked nor hidden
  kSelection,  // the same, limited to selected art (everything while SelectionPending)
};

// Calls pathAction(path, userData) for every path of scope under root (null:
// the whole document), entering groups and compound paths.
[[nodiscard]] ErrorCode WalkPaths(ArtHandle root, PathScope scope, ArtAction pathAction, void* userData);

// The result of a search walk whose action stops it at what it found: the
// stop is success then, anything else is passed on.
inline ErrorCode SearchWalkResult(ErrorCode walked, bool found) {
  return walked == kStopWalkCode && found ? kNoError : walked;
}

}  // namespace contorneum
