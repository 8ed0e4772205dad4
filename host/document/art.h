// The vocabulary of the art tree: kinds, user attributes, paint order, walk
// steps, the bodies that art of each kind carries, and tags.
#ifndef CONTORNEUM_HOST_DOCUMENT_ART_H
#define CONTORNEUM_HOST_DOCUMENT_ART_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "document/art_id.h"
#include "document/other_art.h"
#include "document/path.h"
#include "document/placed_art.h"
#include "document/raster_art.h"

namespace contorneum::host {

// Numbered as the host reports art types; kNone answers for an invalid id.
enum class ArtKind : uint8_t {
  kNone = 0,
  kGroup = 1,
  kPath = 2,
  kCompoundPath = 3,  // a group of paths painted as one shape
  kOther = 4,         // text and the rest, carried as opaque data
  kPlaced = 7,
  kRaster = 9,
};

// User attributes, bit flags read with a mask and written with a mask and value.
enum ArtAttribute : uint32_t {
  kArtSelected = 1,
  kArtLocked = 2,
  kArtHidden = 4,
};
inline constexpr uint32_t kAllArtAttributes = kArtSelected | kArtLocked | kArtHidden;

// Where new or moved art goes relative to a target art. Children are kept in
// paint order: the first child is painted first (bottom), the last on top.
enum class PaintOrder : uint8_t {
  kAbove,           // just above the target, in the target's container
  kBelow,           // just below the target
  kInsideOnTop,     // the target's last child
  kInsideOnBottom,  // the target's first child
};

enum class WalkStep : uint8_t { kContinue, kSkipChildren, kStop };
// Called once per art; must not change the tree's structure.
using ArtVisitor = std::function<WalkStep(ArtId)>;

// What art of kind path, raster, placed or other carries; groups and compound
// paths carry nothing but their children.
using ArtBody = std::variant<PathArt, RasterArt, PlacedArt, OtherArt>;

// Named string values, kept sorted so that a writer's output is stable.
using ArtTags = std::map<std::string, std::string, std::less<>>;

}  // namespace contorneum::host

#endif
