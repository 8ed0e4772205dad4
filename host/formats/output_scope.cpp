/*
 * Filters each layer's top-level art by the optional list in the options, then looks for the one
 * group that takes the clip target. All of this happens in the constructor, and the accessors just
 * read the stored result. The search asks the same IsClippingArt that the drawing code asks, so
 * both agree on what clips.
 */
#include "formats/output_scope.h"

#include <algorithm>

namespace contorneum::host {

bool IsClippingArt(const ArtTree& tree, ArtId art) {
  switch (tree.Kind(art)) {
    case ArtKind::kPath:
      return tree.Path(art)->Style().clip;
    case ArtKind::kCompoundPath: {
      const PathArt* first = CompoundStylePath(tree, art);
      return first != nullptr && first->Style().clip;
    }
    default:
      return false;
  }
}

const PathArt* CompoundStylePath(const ArtTree& tree, ArtId compound) {
  for (ArtId child = tree.FirstChild(compound); !child.IsNull(); child = tree.NextSibling(child)) {
    // Empty paths are passed over, so the style comes from a child that has something to draw.
    const PathArt* path = tree.Path(child);
    if (path != nullptr && path->SegmentCount() > 0) return path;
  }
  return nullptr;
}

OutputScope::OutputScope(const Document& document, const OutputOptions& options) : options_(options) {
  const ArtTree& tree = document.Art();
  for (int32_t index = 0; index < document.LayerCount(); ++index) {
    const Layer* layer = document.LayerAt(index);
    LayerPart part{layer, {}};
    for (ArtId art = tree.FirstChild(layer->group); !art.IsNull(); art = tree.NextSibling(art)) {
      if (!options.only || std::find(options.only->begin(), options.only->end(), art) != options.only->end())
        part.art.push_back(art);
    }
    // A layer that holds none of the chosen art is left out altogether.
    if (!options.only || !part.art.empty()) layers_.push_back(std::move(part));
  }

  // targetGroup_ stays null on this return, so MovedAway is false and a raster is drawn at its own
  // place.
  if (options.pathsOnly || tree.Raster(options.clipTarget) == nullptr) return;
  target_ = options.clipTarget;
  // The first group, in paint order, with a clipping child gets the target.
  for (const LayerPart& part : layers_) {
    const auto hasClippingChild = [&](ArtId group) {
      for (ArtId child = tree.FirstChild(group); !child.IsNull(); child = tree.NextSibling(child)) {
        if (IsClippingArt(tree, child)) return true;
      }
      return false;
    };
    // part.art is a subset of the group's children, so equal counts mean nothing was filtered out.
    // With 3 of 5 children chosen, the layer's group is passed over and just the chosen art is
    // searched.
    if (part.art.size() == static_cast<size_t>(tree.ChildCount(part.layer->group)) &&
        hasClippingChild(part.layer->group)) {
      targetGroup_ = part.layer->group;
      return;
    }
    for (ArtId top : part.art) {
      bool found = false;
      tree.Walk(top, [&](ArtId art) {
        if (tree.Kind(art) != ArtKind::kGroup) return WalkStep::kSkipChildren;
        if (hasClippingChild(art)) {
          found = true;
          targetGroup_ = art;
          return WalkStep::kStop;
        }
        return WalkStep::kContinue;
      });
      if (found) return;
    }
  }
}

}  // namespace contorneum::host
