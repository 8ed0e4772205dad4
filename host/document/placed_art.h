// Placed art: a linked file shown in the document, which the model does not
// open; it keeps the link, the file's own bounds and the placing matrix.
#ifndef CONTORNEUM_HOST_DOCUMENT_PLACED_ART_H
#define CONTORNEUM_HOST_DOCUMENT_PLACED_ART_H

#include <optional>
#include <string>

#include "contorneum/types.h"
#include "document/art_matrix.h"
#include "document/real_geometry.h"

namespace contorneum::host {

struct PlacedArt {
  std::string link;          // the file reference as the document gave it
  RealRect contentBounds{};  // in the placed file's own space, v up
  ArtMatrix matrix;          // from the file's space to the document

  std::optional<RealRect> Bounds() const { return matrix.TransformBounds(contentBounds); }

  friend bool operator==(const PlacedArt& a, const PlacedArt& b) {
    return a.link == b.link && SameRect(a.contentBounds, b.contentBounds) && a.matrix == b.matrix;
  }
};

}  // namespace contorneum::host

#endif
