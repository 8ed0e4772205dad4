/*
 * Keeps art as nodes in one vector, linked by slot numbers, with 0 standing for none. Calls that
 * take an ArtId turn it into a slot through Find, which rejects ids whose art is gone, and work on
 * slots from there. New art passes through Placement, TakeSlot and Link in that order, so a
 * refusal leaves the links untouched; removal unlinks the top and then frees everything below it.
 * Bodies, tags and sources hang on shared pointers, so a copy of the tree can share them until one
 * side is edited. Successful changes raise changeCount_.
 */
#include "document/art_tree.h"

#include <algorithm>
#include <new>
#include <utility>

#include "document/real_geometry.h"

namespace contorneum::host {
namespace {

// The cases follow the order of the alternatives in ArtBody, so reordering that variant means
// reordering these too.
ArtKind KindOfBody(const ArtBody& body) {
  switch (body.index()) {
    case 0:
      return ArtKind::kPath;
    case 1:
      return ArtKind::kRaster;
    case 2:
      return ArtKind::kPlaced;
    default:
      return ArtKind::kOther;
  }
}

bool IsContainer(ArtKind kind) {
  return kind == ArtKind::kGroup || kind == ArtKind::kCompoundPath;
}

// Two nulls are equal, one null is not. The pointer test comes first, so content still shared
// between tree copies is never compared in depth.
template <typename T>
bool SameShared(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
  return a == b || (a && b && *a == *b);
}

// 0 is the exhausted counter and stays so.
uint32_t LaterSerial(uint32_t a, uint32_t b) {
  return (a == 0 || b == 0) ? 0 : std::max(a, b);
}

// Null both for a node without a body and for a body of another kind, so the typed getters need no
// kind check.
template <typename T>
const T* BodyAs(const std::shared_ptr<ArtBody>& body) {
  return body ? std::get_if<T>(body.get()) : nullptr;
}

}  // namespace

// Slot 0 is a placeholder that Find refuses, which frees 0 to mean "none" in links and results.
ArtTree::ArtTree() : nodes_(1) {}

// If slot 5 held serial 12 and was reused for serial 30, the old id {5, 12} gives 0 here. The
// range check comes first because an id can be built from arbitrary bits.
uint32_t ArtTree::Find(ArtId art) const {
  if (art.serial == 0 || art.index == 0 || art.index >= nodes_.size()) return 0;
  return nodes_[art.index].serial == art.serial ? art.index : 0;
}

ArtKind ArtTree::Kind(ArtId art) const {
  const uint32_t slot = Find(art);
  return slot ? nodes_[slot].kind : ArtKind::kNone;
}

bool ArtTree::IsLayerRoot(ArtId art) const {
  const uint32_t slot = Find(art);
  return slot && nodes_[slot].layerRoot;
}

ArtId ArtTree::Parent(ArtId art) const {
  const uint32_t slot = Find(art);
  return slot && nodes_[slot].parent ? IdOf(nodes_[slot].parent) : ArtId{};
}

ArtId ArtTree::FirstChild(ArtId art) const {
  const uint32_t slot = Find(art);
  return slot && nodes_[slot].firstChild ? IdOf(nodes_[slot].firstChild) : ArtId{};
}

ArtId ArtTree::LastChild(ArtId art) const {
  const uint32_t slot = Find(art);
  return slot && nodes_[slot].lastChild ? IdOf(nodes_[slot].lastChild) : ArtId{};
}

ArtId ArtTree::NextSibling(ArtId art) const {
  const uint32_t slot = Find(art);
  return slot && nodes_[slot].next ? IdOf(nodes_[slot].next) : ArtId{};
}

ArtId ArtTree::PrevSibling(ArtId art) const {
  const uint32_t slot = Find(art);
  return slot && nodes_[slot].prev ? IdOf(nodes_[slot].prev) : ArtId{};
}

// Climbs until a node has no parent; a layer root answers with itself.
ArtId ArtTree::RootOf(ArtId art) const {
  uint32_t slot = Find(art);
  if (!slot) return ArtId{};
  while (nodes_[slot].parent) slot = nodes_[slot].parent;
  return IdOf(slot);
}

// Walks the sibling list, so the cost grows with the number of children. Deeper descendants are
// not counted.
int32_t ArtTree::ChildCount(ArtId art) const {
  const uint32_t slot = Find(art);
  int32_t count = 0;
  for (uint32_t child = slot ? nodes_[slot].firstChild : 0; child; child = nodes_[child].next) ++count;
  return count;
}

// Art counts as inside itself. Move relies on this to refuse art as its own target, and NextInWalk
// to accept the root as a starting point.
bool ArtTree::IsInside(ArtId art, ArtId ancestor) const {
  const uint32_t top = Find(ancestor);
  if (!top) return false;
  for (uint32_t slot = Find(art); slot; slot = nodes_[slot].parent) {
    if (slot == top) return true;
  }
  return false;
}

uint32_t ArtTree::Attributes(ArtId art, uint32_t mask) const {
  const uint32_t slot = Find(art);
  return slot ? (nodes_[slot].attributes & mask) : 0;
}

ErrorCode ArtTree::SetAttributes(ArtId art, uint32_t mask, uint32_t value) {
  const uint32_t slot = Find(art);
  if (!slot) return kBadParameterError;
  mask &= kAllArtAttributes;
  Node& node = nodes_[slot];
  // Bits outside the mask keep their value: attributes 1 with mask 6 and value 2 become 3.
  node.attributes = static_cast<uint8_t>((node.attributes & ~mask) | (value & mask));
  ++changeCount_;
  return kNoError;
}

// Turns a target and an order into a parent and the sibling to follow, changing nothing; after = 0
// means first child. With children A, B from the bottom up, below B gives after = A and below A
// gives 0. The target must be a live slot.
ErrorCode ArtTree::Placement(ArtKind kind, PaintOrder order, uint32_t target, uint32_t* parent,
                             uint32_t* after) const {
  const Node& node = nodes_[target];
  switch (order) {
    case PaintOrder::kAbove:
      // A layer root has no container, so nothing can become its sibling.
      if (node.layerRoot) return kBadParameterError;
      *parent = node.parent;
      *after = target;
      break;
    case PaintOrder::kBelow:
      if (node.layerRoot) return kBadParameterError;
      *parent = node.parent;
      *after = node.prev;
      break;
    case PaintOrder::kInsideOnTop:
      *parent = target;
      *after = node.lastChild;
      break;
    case PaintOrder::kInsideOnBottom:
      *parent = target;
      *after = 0;
      break;
    default:
      return kBadParameterError;
  }
  // Checked on the resulting parent, so art placed beside a path in a compound path meets the same
  // rule as art placed inside the compound path: only paths may enter.
  const ArtKind containerKind = nodes_[*parent].kind;
  if (!IsContainer(containerKind)) return kBadParameterError;
  if (containerKind == ArtKind::kCompoundPath && kind != ArtKind::kPath) return kBadParameterError;
  return kNoError;
}

ErrorCode ArtTree::TakeSlot(uint32_t* slot) {
  if (nextSerial_ == 0) return kOutOfMemoryError;  // four billion art made: no fresh serial is left
  if (!freeSlots_.empty()) {
    *slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    // Slot numbers are 32 bits wide, so the vector may not outgrow them.
    if (nodes_.size() >= UINT32_MAX) return kOutOfMemoryError;
    try {
      nodes_.emplace_back();
    } catch (const std::bad_alloc&) {
      return kOutOfMemoryError;
    }
    *slot = static_cast<uint32_t>(nodes_.size() - 1);
  }
  // A reused slot still carries the links FreeSubtree left in it; this wipes them before the node
  // gets its new identity.
  nodes_[*slot] = Node{};
  // After serial UINT32_MAX the counter wraps to 0, which the first check then treats as exhausted
  // for good.
  nodes_[*slot].serial = nextSerial_++;
  ++liveCount_;
  return kNoError;
}

// The node must be out of any list beforehand, because its old links are overwritten without
// mending the neighbours.
void ArtTree::Link(uint32_t slot, uint32_t parent, uint32_t after) {
  Node& node = nodes_[slot];
  Node& container = nodes_[parent];
  node.parent = parent;
  node.prev = after;
  // Read before the neighbours change. Inserting X after A in A, B gives next = B; with after = 0
  // it is the old first child.
  node.next = after ? nodes_[after].next : container.firstChild;
  if (node.prev) {
    nodes_[node.prev].next = slot;
  } else {
    container.firstChild = slot;
  }
  if (node.next) {
    nodes_[node.next].prev = slot;
  } else {
    container.lastChild = slot;
  }
}

// Where a neighbour is missing, the parent's first or last link takes the change. The node's own
// children are left alone, so a subtree travels whole.
void ArtTree::Unlink(uint32_t slot) {
  Node& node = nodes_[slot];
  if (node.prev) {
    nodes_[node.prev].next = node.next;
  } else if (node.parent) {
    nodes_[node.parent].firstChild = node.next;
  }
  if (node.next) {
    nodes_[node.next].prev = node.prev;
  } else if (node.parent) {
    nodes_[node.parent].lastChild = node.prev;
  }
  node.parent = node.prev = node.next = 0;
}

void ArtTree::FreeSubtree(uint32_t top) {
  // The links of freed slots stay as they were until the slots are reused, so
  // the walk can go on from a slot it has just freed.
  for (uint32_t slot = top; slot;) {
    // Stops at top, so siblings of the freed art are not touched.
    const uint32_t next = NextSlot(slot, top, true);
    Node& node = nodes_[slot];
    // Clearing the serial is what makes every id still held for this art stop resolving.
    node.serial = 0;
    node.kind = ArtKind::kNone;
    node.body.reset();
    node.tags.reset();
    node.source.reset();
    --liveCount_;
    try {
      freeSlots_.push_back(slot);
    } catch (const std::bad_alloc&) {
      // The slot is not reused; nothing else depends on it.
    }
    slot = next;
  }
}

ErrorCode ArtTree::Create(ArtKind kind, std::shared_ptr<ArtBody> body, PaintOrder order, ArtId target,
                          ArtId* created) {
  if (created == nullptr) return kBadParameterError;
  const uint32_t targetSlot = Find(target);
  if (!targetSlot) return kBadParameterError;
  uint32_t parent = 0;
  uint32_t after = 0;
  if (const ErrorCode error = Placement(kind, order, targetSlot, &parent, &after)) return error;
  uint32_t slot = 0;
  if (const ErrorCode error = TakeSlot(&slot)) return error;
  // Taken only after TakeSlot, whose growth of the vector can move the nodes and leave earlier
  // references dangling.
  Node& node = nodes_[slot];
  node.kind = kind;
  node.body = std::move(body);
  Link(slot, parent, after);
  ++changeCount_;
  *created = IdOf(slot);
  return kNoError;
}

ErrorCode ArtTree::NewArt(ArtKind kind, PaintOrder order, ArtId target, ArtId* created) {
  std::shared_ptr<ArtBody> body;
  try {
    switch (kind) {
      // Containers keep a null body; Bounds and EditBody take that as having nothing of their own.
      case ArtKind::kGroup:
      case ArtKind::kCompoundPath:
        break;
      case ArtKind::kPath:
        body = std::make_shared<ArtBody>(PathArt{});
        break;
      case ArtKind::kRaster:
        body = std::make_shared<ArtBody>(RasterArt{});
        break;
      case ArtKind::kPlaced:
        body = std::make_shared<ArtBody>(PlacedArt{});
        break;
      case ArtKind::kOther:
        body = std::make_shared<ArtBody>(OtherArt{});
        break;
      default:
        return kBadParameterError;
    }
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
  return Create(kind, std::move(body), order, target, created);
}

ErrorCode ArtTree::NewArt(ArtBody body, PaintOrder order, ArtId target, ArtId* created) {
  // Must be read before the body is moved from.
  const ArtKind kind = KindOfBody(body);
  std::shared_ptr<ArtBody> shared;
  try {
    shared = std::make_shared<ArtBody>(std::move(body));
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
  return Create(kind, std::move(shared), order, target, created);
}

ErrorCode ArtTree::Dispose(ArtId art) {
  const uint32_t slot = Find(art);
  if (!slot || nodes_[slot].layerRoot) return kBadParameterError;
  // Unlinking comes first, since FreeSubtree does not mend the links of the parent and siblings.
  Unlink(slot);
  FreeSubtree(slot);
  ++changeCount_;
  return kNoError;
}

ErrorCode ArtTree::Move(ArtId art, PaintOrder order, ArtId target) {
  const uint32_t slot = Find(art);
  const uint32_t targetSlot = Find(target);
  // A target inside the art itself would close the parent links into a loop, and climbs towards
  // the root would not end.
  if (!slot || !targetSlot || nodes_[slot].layerRoot || IsInside(target, art)) return kBadParameterError;
  uint32_t parent = 0;
  uint32_t after = 0;
  // Worked out while the art is still in place, so a refusal changes nothing, but after may name
  // the art itself: in A, B, C, moving B below C gives after = B, corrected to A.
  if (const ErrorCode error = Placement(nodes_[slot].kind, order, targetSlot, &parent, &after)) return error;
  // Going just after itself means staying where it is, after its own predecessor.
  if (after == slot) after = nodes_[slot].prev;
  Unlink(slot);
  Link(slot, parent, after);
  ++changeCount_;
  return kNoError;
}

// Next slot in depth-first order, parents before children. For a root R holding G (with child P)
// and Q, the order is R, G, P, Q, then 0. Without enterChildren, G leads straight to Q.
uint32_t ArtTree::NextSlot(uint32_t slot, uint32_t root, bool enterChildren) const {
  if (enterChildren && nodes_[slot].firstChild) return nodes_[slot].firstChild;
  // Testing for root before looking at next keeps the walk from leaking into the root's own
  // siblings.
  while (slot && slot != root) {
    if (nodes_[slot].next) return nodes_[slot].next;
    slot = nodes_[slot].parent;
  }
  return 0;
}

// False only when the visitor stops the walk; an id that does not resolve visits nothing and
// returns true.
bool ArtTree::Walk(ArtId root, const ArtVisitor& visit) const {
  const uint32_t top = Find(root);
  for (uint32_t slot = top; slot;) {
    const WalkStep step = visit(IdOf(slot));
    if (step == WalkStep::kStop) return false;
    slot = NextSlot(slot, top, step != WalkStep::kSkipChildren);
  }
  return true;
}

ArtId ArtTree::NextInWalk(ArtId current, ArtId root, bool enterChildren) const {
  // Also rejects ids that no longer resolve. From art outside root the climb would never meet root
  // and would run on through unrelated art.
  if (!IsInside(current, root)) return ArtId{};
  const uint32_t next = NextSlot(Find(current), Find(root), enterChildren);
  return next ? IdOf(next) : ArtId{};
}

std::optional<RealRect> ArtTree::Bounds(ArtId art) const {
  const uint32_t top = Find(art);
  BoundsBuilder bounds;
  for (uint32_t slot = top; slot; slot = NextSlot(slot, top, true)) {
    const std::shared_ptr<ArtBody>& body = nodes_[slot].body;
    if (!body) continue;
    // Every alternative of ArtBody has to offer Bounds(); one without a result adds nothing to the
    // union.
    const std::optional<RealRect> own = std::visit([](const auto& b) { return b.Bounds(); }, *body);
    if (own) bounds.Add(*own);
  }
  return bounds.Result();
}

// The pointer leads into the shared body rather than the node, so growth of the vector leaves it
// valid, while disposing of the art can free it.
const PathArt* ArtTree::Path(ArtId art) const {
  const uint32_t slot = Find(art);
  return slot ? BodyAs<PathArt>(nodes_[slot].body) : nullptr;
}

const RasterArt* ArtTree::Raster(ArtId art) const {
  const uint32_t slot = Find(art);
  return slot ? BodyAs<RasterArt>(nodes_[slot].body) : nullptr;
}

const PlacedArt* ArtTree::Placed(ArtId art) const {
  const uint32_t slot = Find(art);
  return slot ? BodyAs<PlacedArt>(nodes_[slot].body) : nullptr;
}

const OtherArt* ArtTree::Other(ArtId art) const {
  const uint32_t slot = Find(art);
  return slot ? BodyAs<OtherArt>(nodes_[slot].body) : nullptr;
}

// Null for groups and when no memory is left for the private copy. Fetch the pointer again after
// copying the tree: the copy shares the body, and writes through an old pointer would show in
// both.
ArtBody* ArtTree::EditBody(ArtId art) {
  const uint32_t slot = Find(art);
  if (!slot || !nodes_[slot].body) return nullptr;
  std::shared_ptr<ArtBody>& body = nodes_[slot].body;
  // Shared with a copy of the tree (an undo step): this edit gets its own.
  if (body.use_count() > 1) {
    try {
      body = std::make_shared<ArtBody>(*body);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  // Counted when the pointer is handed out, whether or not the caller writes through it.
  ++changeCount_;
  return body.get();
}

PathArt* ArtTree::EditPath(ArtId art) {
  // Tested first, so that asking for the wrong kind neither clones a body nor counts as a change.
  if (Kind(art) != ArtKind::kPath) return nullptr;
  ArtBody* body = EditBody(art);
  return body ? std::get_if<PathArt>(body) : nullptr;
}

RasterArt* ArtTree::EditRaster(ArtId art) {
  if (Kind(art) != ArtKind::kRaster) return nullptr;
  ArtBody* body = EditBody(art);
  return body ? std::get_if<RasterArt>(body) : nullptr;
}

PlacedArt* ArtTree::EditPlaced(ArtId art) {
  if (Kind(art) != ArtKind::kPlaced) return nullptr;
  ArtBody* body = EditBody(art);
  return body ? std::get_if<PlacedArt>(body) : nullptr;
}

OtherArt* ArtTree::EditOther(ArtId art) {
  if (Kind(art) != ArtKind::kOther) return nullptr;
  ArtBody* body = EditBody(art);
  return body ? std::get_if<OtherArt>(body) : nullptr;
}

const std::string* ArtTree::Tag(ArtId art, std::string_view name) const {
  const ArtTags* tags = Tags(art);
  if (tags == nullptr) return nullptr;
  // The map's transparent comparison lets a string_view be looked up without building a string.
  const auto found = tags->find(name);
  return found == tags->end() ? nullptr : &found->second;
}

const ArtTags* ArtTree::Tags(ArtId art) const {
  const uint32_t slot = Find(art);
  return slot ? nodes_[slot].tags.get() : nullptr;
}

ErrorCode ArtTree::SetTag(ArtId art, std::string_view name, std::string_view value) {
  const uint32_t slot = Find(art);
  if (!slot || name.empty()) return kBadParameterError;
  std::shared_ptr<ArtTags>& tags = nodes_[slot].tags;
  try {
    // Edits a fresh map even when nobody shares the old one, so running out of memory leaves the
    // tags as they were. Pointers obtained earlier from Tag or Tags may dangle afterwards.
    std::shared_ptr<ArtTags> edited = tags ? std::make_shared<ArtTags>(*tags) : std::make_shared<ArtTags>();
    edited->insert_or_assign(std::string(name), std::string(value));
    tags = std::move(edited);
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
  ++changeCount_;
  return kNoError;
}

ErrorCode ArtTree::RemoveTag(ArtId art, std::string_view name) {
  const uint32_t slot = Find(art);
  if (!slot) return kBadParameterError;
  std::shared_ptr<ArtTags>& tags = nodes_[slot].tags;
  if (!tags || tags->find(name) == tags->end()) return kNotFoundError;
  // The last tag leaves null, not an empty map: SameContent holds those two to be different, and
  // art whose tags are all gone should equal art never tagged.
  if (tags->size() == 1) {
    tags.reset();
  } else {
    try {
      auto edited = std::make_shared<ArtTags>(*tags);
      edited->erase(edited->find(name));
      tags = std::move(edited);
    } catch (const std::bad_alloc&) {
      return kOutOfMemoryError;
    }
  }
  ++changeCount_;
  return kNoError;
}

const SourceMarkup* ArtTree::Source(ArtId art) const {
  const uint32_t slot = Find(art);
  return slot ? nodes_[slot].source.get() : nullptr;
}

ErrorCode ArtTree::SetSource(ArtId art, std::shared_ptr<const SourceMarkup> source) {
  const uint32_t slot = Find(art);
  if (!slot) return kBadParameterError;
  // A null source clears the markup.
  nodes_[slot].source = std::move(source);
  ++changeCount_;
  return kNoError;
}

namespace {

// Bodies that differ only in which anchors are selected.
bool SameBodyExceptSelection(const std::shared_ptr<ArtBody>& a, const std::shared_ptr<ArtBody>& b) {
  if (SameShared(a, b)) return true;
  const PathArt* pathA = a ? std::get_if<PathArt>(a.get()) : nullptr;
  const PathArt* pathB = b ? std::get_if<PathArt>(b.get()) : nullptr;
  return pathA != nullptr && pathB != nullptr && pathA->SameExceptSelection(*pathB);
}

}  // namespace

// Compares slot by slot, serials and links included, so lookalike trees whose art sits in other
// slots or has other serials differ. Counters and the free list are not compared.
bool ArtTree::SameContent(const ArtTree& other, bool ignoreSelection) const {
  if (liveCount_ != other.liveCount_) return false;
  // One tree may have more slots than the other; the surplus passes only if it is free, since a
  // missing slot counts as serial 0.
  const size_t count = std::max(nodes_.size(), other.nodes_.size());
  for (size_t slot = 1; slot < count; ++slot) {
    const Node* a = slot < nodes_.size() ? &nodes_[slot] : nullptr;
    const Node* b = slot < other.nodes_.size() ? &other.nodes_[slot] : nullptr;
    const uint32_t serialA = a ? a->serial : 0;
    const uint32_t serialB = b ? b->serial : 0;
    if (serialA != serialB) return false;
    // Free on both sides: the stale links left there mean nothing.
    if (serialA == 0) continue;
    if (a->parent != b->parent || a->firstChild != b->firstChild || a->lastChild != b->lastChild ||
        a->prev != b->prev || a->next != b->next || a->kind != b->kind || a->layerRoot != b->layerRoot ||
        !SameShared(a->tags, b->tags) || !SameShared(a->source, b->source)) {
      return false;
    }
    // With the selection ignored, attributes 3 and 2 are equal, while 3 and 1 still differ in the
    // locked bit.
    const uint32_t ignored = ignoreSelection ? uint32_t{kArtSelected} : 0;
    if ((a->attributes & ~ignored) != (b->attributes & ~ignored)) return false;
    if (ignoreSelection ? !SameBodyExceptSelection(a->body, b->body) : !SameShared(a->body, b->body))
      return false;
  }
  return true;
}

ErrorCode ArtTree::NewLayerRoot(ArtId* created) {
  uint32_t slot = 0;
  if (const ErrorCode error = TakeSlot(&slot)) return error;
  nodes_[slot].kind = ArtKind::kGroup;
  // Never linked to a container; this flag is what makes Placement, Move and Dispose refuse to
  // treat it as ordinary art.
  nodes_[slot].layerRoot = true;
  ++changeCount_;
  *created = IdOf(slot);
  return kNoError;
}

void ArtTree::DisposeLayerRoot(ArtId root) {
  const uint32_t slot = Find(root);
  if (!slot || !nodes_[slot].layerRoot) return;
  // No Unlink is needed, as a layer root has neither parent nor siblings.
  FreeSubtree(slot);
  ++changeCount_;
}

void ArtTree::SwapContent(ArtTree& other) noexcept {
  nodes_.swap(other.nodes_);
  freeSlots_.swap(other.freeSlots_);
  std::swap(liveCount_, other.liveCount_);
  // Both trees go on from the later serial, so neither reissues one the other has used: 40 and 55
  // give 55 to both.
  nextSerial_ = other.nextSerial_ = LaterSerial(nextSerial_, other.nextSerial_);
  // Counts 7 and 9 both become 10, a value neither tree had, so a remembered count shows the
  // change.
  changeCount_ = other.changeCount_ = std::max(changeCount_, other.changeCount_) + 1;
}

}  // namespace contorneum::host
