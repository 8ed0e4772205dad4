/*
 * Gathers the raster art of visible layers into memory handles in one walk and hands the caller a
 * single list. WalkLayers passes the group of each accepted layer to WalkChildren, which calls the
 * visitor on each child and descends only where the visitor asks. The visitor in ListTargetRasters
 * fills two lists side by side, and OwnedListHandle disposes of whichever is not handed over. A
 * list is plain ArtHandle bytes, so CountListedArt derives the count from the handle's size and
 * ListedArtAt copies a record out under a lock.
 */
#include "tools/selection_walk.h"

#include <cstring>

#include "frame/host_suites.h"
#include "raster/handle_array.h"
#include "raster/handle_lock.h"

namespace contorneum {

namespace {

// Art nests only as deep as groups do; the walk recurses per level.
template <typename Visit>
[[nodiscard]] ErrorCode WalkChildren(ArtHandle parent, const Visit& visit) {
  ArtHandle child = nullptr;
  if (ErrorCode error = suites::Art()->GetArtFirstChild(parent, &child)) return error;
  while (child != nullptr) {
    // The next sibling is read first: the visit may change the art it is given.
    ArtHandle next = nullptr;
    if (ErrorCode error = suites::Art()->GetArtSibling(child, &next)) return error;
    // Reset for each child, so a visitor that returns early without setting it skips everything
    // inside that child.
    bool enter = false;
    if (ErrorCode error = visit(child, &enter)) return error;
    if (enter) {
      if (ErrorCode error = WalkChildren(child, visit)) return error;
    }
    child = next;
  }
  return kNoError;
}

// The layer's own group is never visited, only what it contains. The first error from the host or
// from visit ends the whole walk.
template <typename LayerFilter, typename Visit>
[[nodiscard]] ErrorCode WalkLayers(const LayerFilter& acceptLayer, const Visit& visit) {
  LayerRef layer = nullptr;
  if (ErrorCode error = suites::Layer()->GetFirstLayer(&layer)) return error;
  while (layer != nullptr) {
    if (acceptLayer(layer)) {
      ArtHandle group = nullptr;
      if (ErrorCode error = suites::Art()->GetFirstArtOfLayer(layer, &group)) return error;
      if (group != nullptr) {
        if (ErrorCode error = WalkChildren(group, visit)) return error;
      }
    }
    LayerRef next = nullptr;
    if (ErrorCode error = suites::Layer()->GetNextLayer(layer, &next)) return error;
    layer = next;
  }
  return kNoError;
}

// A list handle disposed of when the owner ends, unless Take() handed it on.
class OwnedListHandle {
 public:
  OwnedListHandle() = default;
  ~OwnedListHandle() {
    if (handle_ != 0) (void)suites::Memory()->DisposeHandle(handle_);
  }
  OwnedListHandle(const OwnedListHandle&) = delete;
  OwnedListHandle& operator=(const OwnedListHandle&) = delete;

  // For filling an empty owner only: a handle already held would be overwritten without being
  // disposed of.
  MemHandle* Address() { return &handle_; }
  MemHandle Get() const { return handle_; }
  // Zeroing the member keeps the destructor from disposing of a handle that now belongs to the
  // caller.
  MemHandle Take() {
    const MemHandle handle = handle_;
    handle_ = 0;
    return handle;
  }

 private:
  MemHandle handle_ = 0;
};

bool IsContainer(int16_t type) {
  return type == kArtTypeGroup || type == kArtTypeCompoundPath;
}

// The attributes of mask that are set; 0 when the host cannot say.
int32_t Attributes(ArtHandle art, int32_t mask) {
  int32_t attributes = 0;
  // On failure, art therefore counts as neither hidden nor selected, and the walk goes on.
  if (suites::Art()->GetArtUserAttributes(art, mask, &attributes) != kNoError) return 0;
  return attributes;
}

}  // namespace

ErrorCode ListTargetRasters(MemHandle* list) {
  *list = 0;
  OwnedListHandle selectedList;
  OwnedListHandle visibleList;
  if (ErrorCode error = NewZeroedHandle(0, selectedList.Address())) return error;
  if (ErrorCode error = NewZeroedHandle(0, visibleList.Address())) return error;
  auto visibleLayer = [](LayerRef layer) {
    bool visible = false;
    // A layer whose visibility cannot be read is skipped like a hidden one.
    return suites::Layer()->GetLayerVisible(layer, &visible) == kNoError && visible;
  };
  auto collect = [&](ArtHandle art, bool* enter) -> ErrorCode {
    if (Attributes(art, kArtHidden) != 0) return kNoError;  // hidden with all it holds
    int16_t type = 0;
    if (ErrorCode error = suites::Art()->GetArtType(art, &type)) return error;
    *enter = IsContainer(type);
    if (type != kArtTypeRaster) return kNoError;
    // Each raster goes into the visible list, selected or not, so the fallback is ready without a
    // second walk.
    if (ErrorCode error = AppendBytes(visibleList.Get(), &art, sizeof art)) return error;
    if (Attributes(art, kArtSelected) != 0) {
      if (ErrorCode error = AppendBytes(selectedList.Get(), &art, sizeof art)) return error;
    }
    return kNoError;
  };
  if (ErrorCode error = WalkLayers(visibleLayer, collect)) return error;
  // With three visible rasters of which one is selected, the lists hold 3 and 1 records and the
  // caller gets the list of 1; with none selected it gets all 3.
  size_t selectedCount = 0;
  if (ErrorCode error = CountListedArt(selectedList.Get(), &selectedCount)) return error;
  *list = selectedCount > 0 ? selectedList.Take() : visibleList.Take();
  return kNoError;
}

ErrorCode CountListedArt(MemHandle list, size_t* count) {
  size_t size = 0;
  if (ErrorCode error = suites::Memory()->GetHandleSize(list, &size)) return error;
  *count = size / sizeof(ArtHandle);
  return kNoError;
}

// index must be below the count from CountListedArt, as it is turned into a byte offset unchecked.
ErrorCode ListedArtAt(MemHandle list, size_t index, ArtHandle* art) {
  HandleLock lock;
  if (ErrorCode error = lock.Lock(list)) return error;
  std::memcpy(art, lock.Bytes() + index * sizeof(ArtHandle), sizeof(ArtHandle));
  // The record has been copied out by now, so *art does not depend on the block staying locked.
  return lock.Unlock();
}

}  // namespace contorneum
