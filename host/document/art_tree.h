// The art of a document: a forest of art trees, one per layer root group.
//
// Every art lives in a slot of one vector and is linked to its parent and
// siblings by slot index, so creating, moving and disposing of art cost O(1)
// (plus the size of a disposed subtree) however many siblings there are, and
// walks need no recursion, so deep nesting from a file cannot exhaust the stack.
//
// Bodies (path anchors, raster pixels, ...) and tags are shared between copies
// of the tree and copied on the first edit, so a copy of the tree (which the
// undo history takes once per transaction) costs one slot table, not the
// document's content. The Edit* accessors are where that copy happens.
//
// Queries with an invalid id answer kNone, a null id, 0, false or nothing; the
// fallible operations answer kBadParameterError. Nothing here checks locks or
// layer flags: whoever acts for a user decides what the user may change.
#ifndef CONTORNEUM_HOST_DOCUMENT_ART_TREE_H
#define CONTORNEUM_HOST_DOCUMENT_ART_TREE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contorneum/error_codes.h"
#include "contorneum/types.h"
#include "document/art.h"
#include "document/art_id.h"
#include "document/source_markup.h"

namespace contorneum::host {

class ArtTree {
 public:
  ArtTree();

  bool IsValid(ArtId art) const { return Find(art) != 0; }
  ArtKind Kind(ArtId art) const;
  // True for the group a layer owns; it has no parent and no siblings.
  bool IsLayerRoot(ArtId art) const;
  // Number of live art objects, layer root groups included.
  size_t ArtCount() const { return liveCount_; }

  ArtId Parent(ArtId art) const;       // null for a layer root
  ArtId FirstChild(ArtId art) const;   // the bottom child in paint order
  ArtId LastChild(ArtId art) const;    // the top child
  ArtId NextSibling(ArtId art) const;  // the one painted just above
  ArtId PrevSibling(ArtId art) const;  // the one painted just below
  ArtId RootOf(ArtId art) const;       // the layer root group above art (art itself for a root)
  int32_t ChildCount(ArtId art) const;
  // True when ancestor is art itself or contains it.
  bool IsInside(ArtId art, ArtId ancestor) const;

  // The attributes of art masked by mask; 0 for an invalid id.
  uint32_t Attributes(ArtId art, uint32_t mask = kAllArtAttributes) const;
  // Sets the bits of mask to those of value; other bits stay.
  [[nodiscard]] ErrorCode SetAttributes(ArtId art, uint32_t mask, uint32_t value);

  // Creates art of a kind (groups, compound paths, or a default body) at
  // order relative to target and stores its id in created. Refused with
  // kBadParameterError when target is invalid, when kAbove or kBelow names a
  // layer root, when the container is not a group or compound path, or when
  // anything but a path would go inside a compound path.
  [[nodiscard]] ErrorCode NewArt(ArtKind kind, PaintOrder order, ArtId target, ArtId* created);
  // The same, with the body the art starts with (its kind follows the body).
  [[nodiscard]] ErrorCode NewArt(ArtBody body, PaintOrder order, ArtId target, ArtId* created);
  // Disposes of art and everything inside it; every id of the subtree stops
  // resolving. Layer roots go with their layer (Document::DeleteLayer).
  [[nodiscard]] ErrorCode Dispose(ArtId art);
  // Moves art (with its subtree) to order relative to target, with the rules
  // of NewArt; moving art into its own subtree is refused.
  [[nodiscard]] ErrorCode Move(ArtId art, PaintOrder order, ArtId target);

  // Visits root, then everything inside it, pre-order, children bottom to
  // top. Returns false when the visitor stopped the walk.
  bool Walk(ArtId root, const ArtVisitor& visit) const;
  // The art after current in that same order, not leaving root; null at the
  // end. With enterChildren false, current's children are skipped.
  ArtId NextInWalk(ArtId current, ArtId root, bool enterChildren = true) const;

  // Document-space bounds: of anchors and handles for paths, the transformed
  // pixel bounds for rasters, and for groups and compound paths the union of
  // everything inside (hidden art included). Nothing when there is nothing to
  // bound or the id is invalid.
  std::optional<RealRect> Bounds(ArtId art) const;

  // Bodies, or null when art is invalid or of another kind. A const pointer
  // stays valid until the art is edited or disposed of. An Edit* pointer is
  // for changing the art now: it stays valid until the next call that changes
  // this tree or copies it, and must not be kept across those.
  const PathArt* Path(ArtId art) const;
  const RasterArt* Raster(ArtId art) const;
  const PlacedArt* Placed(ArtId art) const;
  const OtherArt* Other(ArtId art) const;
  PathArt* EditPath(ArtId art);
  RasterArt* EditRaster(ArtId art);
  PlacedArt* EditPlaced(ArtId art);
  OtherArt* EditOther(ArtId art);

  // The value of a tag, or null when art has no such tag.
  const std::string* Tag(ArtId art, std::string_view name) const;
  // Every tag of art; null when it has none.
  const ArtTags* Tags(ArtId art) const;
  // Sets a tag; kBadParameterError for an invalid art or an empty name.
  [[nodiscard]] ErrorCode SetTag(ArtId art, std::string_view name, std::string_view value);
  // Removes a tag; kNotFoundError when art has no such tag.
  [[nodiscard]] ErrorCode RemoveTag(ArtId art, std::string_view name);

  // The markup a reader found art in (source_markup.h), or null: art made in
  // the host has none. Kept by copies of the tree; it goes with the art.
  const SourceMarkup* Source(ArtId art) const;
  // Sets or (with null) removes it; kBadParameterError for an invalid art.
  [[nodiscard]] ErrorCode SetSource(ArtId art, std::shared_ptr<const SourceMarkup> source);

  // Whether both trees hold the same art with the same ids, links, attributes,
  // bodies, tags and sources (free slots are not compared).
  bool SameContent(const ArtTree& other, bool ignoreSelection = false) const;
  // Grows with every change; two equal readings mean nothing was changed.
  uint64_t ChangeCount() const { return changeCount_; }

 private:
  friend class Document;

  struct Node {
    uint32_t serial = 0;  // 0: a free slot
    uint32_t parent = 0, firstChild = 0, lastChild = 0, prev = 0, next = 0;
    ArtKind kind = ArtKind::kNone;
    uint8_t attributes = 0;
    bool layerRoot = false;
    std::shared_ptr<ArtBody> body;               // null for groups and compound paths
    std::shared_ptr<ArtTags> tags;               // null when there are none
    std::shared_ptr<const SourceMarkup> source;  // null for art made in the host
  };

  // Slot of a live art, 0 when the id does not resolve.
  uint32_t Find(ArtId art) const;
  ArtId IdOf(uint32_t slot) const { return ArtId{slot, nodes_[slot].serial}; }
  uint32_t NextSlot(uint32_t slot, uint32_t root, bool enterChildren) const;
  // Where art of kind would go: its parent and the sibling it goes after (0: first).
  [[nodiscard]] ErrorCode Placement(ArtKind kind, PaintOrder order, uint32_t target, uint32_t* parent,
                                    uint32_t* after) const;
  [[nodiscard]] ErrorCode Create(ArtKind kind, std::shared_ptr<ArtBody> body, PaintOrder order, ArtId target,
                                 ArtId* created);
  [[nodiscard]] ErrorCode TakeSlot(uint32_t* slot);
  void Link(uint32_t slot, uint32_t parent, uint32_t after);
  void Unlink(uint32_t slot);
  void FreeSubtree(uint32_t slot);
  ArtBody* EditBody(ArtId art);

  // For Document: the root group a layer owns, and its disposal.
  [[nodiscard]] ErrorCode NewLayerRoot(ArtId* created);
  void DisposeLayerRoot(ArtId root);
  // Exchanges the content of both trees (undo and redo). Serials and change
  // counts keep growing on both sides, so that no serial is ever given twice
  // and both trees read as changed.
  void SwapContent(ArtTree& other) noexcept;

  std::vector<Node> nodes_;  // slot 0 is never used, so 0 means none
  std::vector<uint32_t> freeSlots_;
  size_t liveCount_ = 0;
  uint32_t nextSerial_ = 1;
  uint64_t changeCount_ = 0;
};

}  // namespace contorneum::host

#endif
