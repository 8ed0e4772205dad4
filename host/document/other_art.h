// Art the model does not understand (text and the rest): carried as the
// reader found it and written back untouched by the same format.
#ifndef CONTORNEUM_HOST_DOCUMENT_OTHER_ART_H
#define CONTORNEUM_HOST_DOCUMENT_OTHER_ART_H

#include <optional>
#include <string>

#include "contorneum/types.h"
#include "document/real_geometry.h"

namespace contorneum::host {

struct OtherArt {
  std::string format;              // who can write it back, e.g. "svg"
  std::string data;                // the original markup, byte for byte
  std::optional<RealRect> bounds;  // document space, when the reader could tell

  std::optional<RealRect> Bounds() const { return bounds; }

  friend bool operator==(const OtherArt& a, const OtherArt& b) {
    if (a.format != b.format || a.data != b.data || a.bounds.has_value() != b.bounds.has_value()) {
      return false;
    }
    return !a.bounds || SameRect(*a.bounds, *b.bounds);
  }
};

}  // namespace contorneum::host

#endif
