// One layer of a document: its name, flags and the root group it owns.
#ifndef CONTORNEUM_HOST_DOCUMENT_LAYER_H
#define CONTORNEUM_HOST_DOCUMENT_LAYER_H

#include <string>

#include "document/art_id.h"

namespace contorneum::host {

struct Layer {
  LayerId id;
  ArtId group;  // the layer's root group; the layer's art is its children
  std::string name;
  bool visible = true;
  bool editable = true;  // false when the layer is locked

  friend bool operator==(const Layer&, const Layer&) = default;
};

}  // namespace contorneum::host

#endif
