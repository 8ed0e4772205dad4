// The part of a document that a writer writes, worked out once so that every
// format writes the same art: the layers and their art, which art clips, and
// where the clip target goes.
#ifndef CONTORNEUM_HOST_FORMATS_OUTPUT_SCOPE_H
#define CONTORNEUM_HOST_FORMATS_OUTPUT_SCOPE_H

#include <vector>

#include "document/document.h"
#include "formats/output_options.h"

namespace contorneum::host {

// A clipping path, or a compound path of clipping paths (its first path says).
bool IsClippingArt(const ArtTree& tree, ArtId art);

// The style a compound path paints with: that of its first path with anchors;
// null when it has none.
const PathArt* CompoundStylePath(const ArtTree& tree, ArtId compound);

class OutputScope {
 public:
  OutputScope(const Document& document, const OutputOptions& options);

  // The layers to write, bottom to top, each with the art to write at its top
  // level, in paint order.
  struct LayerPart {
    const Layer* layer = nullptr;
    std::vector<ArtId> art;
  };
  const std::vector<LayerPart>& Layers() const { return layers_; }

  // Whether the group's clipping children clip (false with pathsOnly).
  bool ClipsGroups() const { return !options_.pathsOnly; }
  // The raster to draw inside group, below its other art; null for every group
  // but one.
  ArtId ClipTargetInside(ArtId group) const { return group == targetGroup_ ? target_ : ArtId{}; }
  // Whether art is the clip target, drawn inside its group instead of here.
  bool MovedAway(ArtId art) const { return !targetGroup_.IsNull() && art == target_; }

 private:
  OutputOptions options_;
  std::vector<LayerPart> layers_;
  ArtId target_;
  ArtId targetGroup_;
};

}  // namespace contorneum::host

#endif
