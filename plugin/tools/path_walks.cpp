/*
 * Turns a scope into a matching pair of layer and art filters and lets WalkArt do the walking,
 * passing its error code back unchanged.
 */
#include "tools/path_walks.h"

#include "tools/art_filters.h"

namespace contorneum {

ErrorCode WalkPaths(ArtHandle root, PathScope scope, ArtAction pathAction, void* userData) {
  ArtVisitor visitor{};
  const bool selection = scope == PathScope::kSelection;
  visitor.layerFilter = selection ? SelectedLayerFilter : UsableLayerFilter;
  visitor.artFilter = selection ? SelectedArtFilter : UsableArtFilter;
  visitor.pathAction = pathAction;
  visitor.userData = userData;
  return WalkArt(root, visitor);
}

}  // namespace contorneum
