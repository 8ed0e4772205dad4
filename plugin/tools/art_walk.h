// The generic walk over the document's layers and art that every tool, the
// vectorizer and the preview share: filters decide what is looked at, and
// per-type actions do the work; any action can end the walk early.
#pragma once

#include "contorneum/art_suites.h"

namespace contorneum {

using LayerFilter = bool (*)(LayerRef layer);
using ArtFilter = bool (*)(ArtHandle art);
struct ArtVisitor;
using LayerAction = ErrorCode (*)(LayerRef layer, ArtVisitor& visitor);
using ArtAction = ErrorCode (*)(ArtHandle art, void* userData);

// Every field may be empty; a visitor starts all-zero ({}) and a caller sets
// only what it needs.
struct ArtVisitor {
  LayerFilter layerFilter = nullptr;  // empty accepts every layer
  LayerAction layerAction = nullptr;
  ArtFilter artFilter = nullptr;     // a rejected object is skipped with its contents
  ArtAction anyArtAction = nullptr;  // after the type's own action, for every accepted object
  ArtAction pathAction = nullptr;
  ArtAction groupAction = nullptr;
  ArtAction compoundPathAction = nullptr;
  ArtAction rasterAction = nullptr;
  ArtAction placedAction = nullptr;
  void* userData = nullptr;
  bool skipLayerContents = false;
  bool doNotEnterGroups = false;
  bool doNotEnterCompoundPaths = false;
};

// Walks the whole document layer by layer (root null) or the children of root
// (root itself is not dispatched). Returns 0 when the walk ran to its end, the
// first non-zero action result, or STOP when an action called StopWalk. Walks
// nest: an inner walk's StopWalk ends only the inner walk.
[[nodiscard]] ErrorCode WalkArt(ArtHandle root, ArtVisitor& visitor);

// What WalkArt returns when an action called StopWalk: the four characters
// STOP, the same code as the user's cancel (never shown).
inline constexpr ErrorCode kStopWalkCode = kUserCanceledError;

// Ends the running walk once the calling action returns 0.
void StopWalk();

}  // namespace contorneum
