// The art walk: layers front to back, each layer's art front to back, groups
// and compound paths entered after their own action and finished by their
// any-art action (so a container's any-art action runs after its contents').
//
// The tree is walked with an explicit stack of open containers rather than by
// recursion, so that deep nesting costs heap, not the host's thread stack.
// Each object's next sibling is read before the object's actions run: an
// action may dispose of or replace the object it is given.
#include "tools/art_walk.h"

#include <vector>

#include "frame/host_suites.h"

namespace contorneum {

namespace {

// Non-zero from StopWalk until the running walk ends; every walk saves the
// code it finds and restores it, so a walk nested in an action of another one
// neither sees nor leaves the outer walk's code.
int32_t gStopCode = 0;

// A container whose children are being walked: its own any-art action is due
// once they are done, then the walk goes on with its next sibling.
struct OpenContainer {
  ArtHandle art;
  ArtHandle next;
};

[[nodiscard]] ErrorCode RunAction(ArtAction action, ArtHandle art, void* userData) {
  return action != nullptr ? action(art, userData) : kNoError;
}

// The type-specific action of art; *enter is set when its children are to be
// walked next.
[[nodiscard]] ErrorCode DispatchByType(ArtHandle art, int16_t type, const ArtVisitor& visitor, bool* enter) {
  *enter = false;
  switch (type) {
    case kArtTypeGroup:
      *enter = !visitor.doNotEnterGroups;
      return RunAction(visitor.groupAction, art, visitor.userData);
    case kArtTypePath:
      return RunAction(visitor.pathAction, art, visitor.userData);
    case kArtTypeCompoundPath:
      *enter = !visitor.doNotEnterCompoundPaths;
      return RunAction(visitor.compoundPathAction, art, visitor.userData);
    case kArtTypeRaster:
      return RunAction(visitor.rasterAction, art, visitor.userData);
    case kArtTypePlaced:
      return RunAction(visitor.placedAction, art, visitor.userData);
    default:
      return kNoError;  // text and the rest: the any-art action only
  }
}

// Walks the children of container (not container itself). Returns the first
// non-zero action result or host error, the stop code once an action stopped
// the walk, 0 at the end.
[[nodiscard]] ErrorCode WalkChildren(ArtHandle container, const ArtVisitor& visitor) {
  const ArtSuite& artSuite = *suites::Art();
  std::vector<OpenContainer> open;
  ArtHandle art = nullptr;
  if (ErrorCode error = artSuite.GetArtFirstChild(container, &art)) return error;
  for (;;) {
    while (art == nullptr) {
      if (open.empty()) return kNoError;
      const OpenContainer finished = open.back();
      open.pop_back();
      if (ErrorCode error = RunAction(visitor.anyArtAction, finished.art, visitor.userData)) return error;
      if (gStopCode != 0) return gStopCode;
      art = finished.next;
    }
    ArtHandle next = nullptr;
    if (ErrorCode error = artSuite.GetArtSibling(art, &next)) return error;
    if (visitor.artFilter != nullptr && !visitor.artFilter(art)) {
      art = next;  // skipped with everything inside it
      continue;
    }
    int16_t type = 0;
    if (ErrorCode error = artSuite.GetArtType(art, &type)) return error;
    bool enter = false;
    if (ErrorCode error = DispatchByType(art, type, visitor, &enter)) return error;
    if (gStopCode != 0) return gStopCode;
    if (enter) {
      ArtHandle firstChild = nullptr;
      if (ErrorCode error = artSuite.GetArtFirstChild(art, &firstChild)) return error;
      open.push_back(OpenContainer{art, next});
      art = firstChild;  // null: the container is finished at once
      continue;
    }
    if (ErrorCode error = RunAction(visitor.anyArtAction, art, visitor.userData)) return error;
    if (gStopCode != 0) return gStopCode;
    art = next;
  }
}

[[nodiscard]] ErrorCode WalkDocument(ArtVisitor& visitor) {
  const LayerSuite& layerSuite = *suites::Layer();
  LayerRef layer = nullptr;
  if (ErrorCode error = layerSuite.GetFirstLayer(&layer)) {
    return layer == nullptr ? kNoError : error;  // no layer to be had: an empty document
  }
  while (layer != nullptr) {
    if (visitor.layerFilter == nullptr || visitor.layerFilter(layer)) {
      if (visitor.layerAction != nullptr) {
        if (ErrorCode error = visitor.layerAction(layer, visitor)) return error;
        if (gStopCode != 0) return gStopCode;
      }
      if (!visitor.skipLayerContents) {
        ArtHandle group = nullptr;
        if (ErrorCode error = suites::Art()->GetFirstArtOfLayer(layer, &group)) return error;
        if (group != nullptr) {
          if (ErrorCode error = WalkChildren(group, visitor)) return error;
        }
      }
    }
    if (ErrorCode error = layerSuite.GetNextLayer(layer, &layer)) return error;
  }
  return kNoError;
}

}  // namespace

ErrorCode WalkArt(ArtHandle root, ArtVisitor& visitor) {
  const int32_t outerStopCode = gStopCode;
  gStopCode = 0;
  ErrorCode result = root == nullptr ? WalkDocument(visitor) : WalkChildren(root, visitor);
  if (result == kNoError) result = gStopCode;
  gStopCode = outerStopCode;
  return result;
}

void StopWalk() {
  gStopCode = kStopWalkCode;
}

}  // namespace contorneum
