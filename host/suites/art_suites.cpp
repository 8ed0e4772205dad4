// The art suites over the document model: "AI Art Suite" 4 (type, bounds,
// user attributes and the tree of one art), "AI Art Set Suite" 5 and "AI
// Matching Art Suite" 2 (sets of art the plug-in holds), "AI Layer Suite" 7
// (the layers and their flags), "AI Tag Suite" 2 (named strings saved with
// the document) and "AI Document Suite" 5 (redraw).
#include <cstring>
#include <string_view>

#include "suites/art_handle.h"
#include "suites/suite_call.h"
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

// A LayerRef carries a layer's serial, which is never reused, so a reference
// kept after its layer was deleted stops resolving.
LayerRef ToLayerRef(LayerId layer) {
  return reinterpret_cast<LayerRef>(static_cast<uintptr_t>(layer.serial));
}
LayerId FromLayerRef(LayerRef layer) {
  return LayerId{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(layer))};
}

// The art next to art in the tree, as step gives it; null when there is none.
template <typename Step>
ErrorCode ArtNeighbour(ArtHandle art, ArtHandle* result, Step step) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const ArtTree& tree = host.document().Art();
    const ArtId id = FromArtHandle(art);
    if (!tree.IsValid(id) || result == nullptr) return kBadParameterError;
    const ArtId neighbour = step(tree, id);
    *result = neighbour.IsNull() ? nullptr : ToArtHandle(neighbour);
    return kNoError;
  });
}

template <typename Read>
ErrorCode LayerFlag(LayerRef layer, bool* value, Read read) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const Layer* found = host.document().FindLayer(FromLayerRef(layer));
    if (found == nullptr || value == nullptr) return kBadParameterError;
    *value = read(host.document(), *found);
    return kNoError;
  });
}

// A tag name as the tag suite takes it: a C string, never empty.
bool IsTagName(const char* name) {
  return name != nullptr && *name != '\0';
}

// Appends to set, front to back, the outermost selected art under container
// that is neither hidden nor locked: a selected group or compound path stands
// for its members.
void AddSelectedArt(const ArtTree& tree, ArtId container, std::vector<ArtId>* set) {
  // The walk goes down and back up by links, without recursion.
  ArtId art = tree.LastChild(container);
  while (!art.IsNull()) {
    const uint32_t attributes = tree.Attributes(art);
    const bool usable = (attributes & (kArtHidden | kArtLocked)) == 0;
    if (usable && (attributes & kArtSelected)) {
      set->push_back(art);
    } else if (usable && !tree.LastChild(art).IsNull()) {
      art = tree.LastChild(art);
      continue;
    }
    // The next art below, climbing out of finished containers.
    while (!art.IsNull() && art != container && tree.PrevSibling(art).IsNull()) art = tree.Parent(art);
    if (art.IsNull() || art == container) break;
    art = tree.PrevSibling(art);
  }
}

extern "C" {

static ErrorCode ArtGetType(ArtHandle art, int16_t* type) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const ArtKind kind = host.document().Art().Kind(FromArtHandle(art));
    if (kind == ArtKind::kNone || type == nullptr) return kBadParameterError;
    *type = static_cast<int16_t>(kind);
    return kNoError;
  });
}

static ErrorCode ArtGetBounds(ArtHandle art, RealRect* bounds) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const ArtTree& tree = host.document().Art();
    const ArtId id = FromArtHandle(art);
    if (!tree.IsValid(id) || bounds == nullptr) return kBadParameterError;
    *bounds = tree.Bounds(id).value_or(RealRect{0, 0, 0, 0});
    return kNoError;
  });
}

static ErrorCode ArtGetUserAttributes(ArtHandle art, int32_t mask, int32_t* attributes) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const ArtTree& tree = host.document().Art();
    const ArtId id = FromArtHandle(art);
    if (!tree.IsValid(id) || attributes == nullptr) return kBadParameterError;
    *attributes = static_cast<int32_t>(tree.Attributes(id, static_cast<uint32_t>(mask)));
    return kNoError;
  });
}

// Deselecting a path deselects its anchors too, as a user sees it: no anchor
// of an unselected path stays selected for a later tool to act on.
static ErrorCode ArtSetUserAttributes(ArtHandle art, int32_t mask, int32_t attributes) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    ArtTree& tree = host.document().Art();
    const ArtId id = FromArtHandle(art);
    if (ErrorCode error =
            tree.SetAttributes(id, static_cast<uint32_t>(mask), static_cast<uint32_t>(attributes)))
      return error;
    const bool deselected = (mask & kArtSelected) != 0 && (attributes & kArtSelected) == 0;
    if (!deselected) return kNoError;
    const PathArt* path = tree.Path(id);
    if (path == nullptr || !path->AnySegmentSelected()) return kNoError;
    PathArt* edited = tree.EditPath(id);
    if (edited == nullptr) return kOutOfMemoryError;
    edited->SetAllSelectStates(SegmentSelectState::kNone);
    return kNoError;
  });
}

static ErrorCode ArtGetFirstArtOfLayer(LayerRef layer, ArtHandle* art) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const Layer* found = host.document().FindLayer(FromLayerRef(layer));
    if (found == nullptr || art == nullptr) return kBadParameterError;
    *art = ToArtHandle(found->group);
    return kNoError;
  });
}

// Front to back: the top child first, then the one below each.
static ErrorCode ArtGetFirstChild(ArtHandle art, ArtHandle* child) {
  return ArtNeighbour(art, child, [](const ArtTree& tree, ArtId id) { return tree.LastChild(id); });
}

static ErrorCode ArtGetSibling(ArtHandle art, ArtHandle* sibling) {
  return ArtNeighbour(art, sibling, [](const ArtTree& tree, ArtId id) { return tree.PrevSibling(id); });
}

static ErrorCode ArtGetParent(ArtHandle art, ArtHandle* parent) {
  return ArtNeighbour(art, parent, [](const ArtTree& tree, ArtId id) { return tree.Parent(id); });
}

static ErrorCode ArtNew(int16_t type, int16_t paintOrder, ArtHandle prep, ArtHandle* newArt) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (newArt == nullptr) return kBadParameterError;
    ArtKind kind = ArtKind::kNone;
    switch (type) {
      case kArtTypeGroup:
        kind = ArtKind::kGroup;
        break;
      case kArtTypePath:
        kind = ArtKind::kPath;
        break;
      case kArtTypeCompoundPath:
        kind = ArtKind::kCompoundPath;
        break;
      default:
        return kBadParameterError;
    }
    if (paintOrder < kPlaceAbove || paintOrder > kPlaceInsideOnBottom) return kBadParameterError;
    PaintOrder order = static_cast<PaintOrder>(paintOrder - kPlaceAbove);
    Document& document = host.document();
    ArtTree& tree = document.Art();
    ArtId target = FromArtHandle(prep);
    if (prep == nullptr) {
      // Above all art of the current layer: its root group's top child.
      const Layer* layer = document.FindLayer(document.CurrentLayer());
      if (order != PaintOrder::kAbove || layer == nullptr) return kBadParameterError;
      target = layer->group;
      order = PaintOrder::kInsideOnTop;
    }
    if (!tree.IsValid(target)) return kBadParameterError;
    const bool inside = order == PaintOrder::kInsideOnTop || order == PaintOrder::kInsideOnBottom;
    const ArtId container = inside ? target : tree.Parent(target);
    if (!container.IsNull() && !document.IsArtEditable(container)) return kLayerLockedError;
    ArtId created;
    if (kind == ArtKind::kPath) {
      PathArt path;
      path.SetStyle(document.CurrentPathStyle());
      if (const ErrorCode error = tree.NewArt(ArtBody(std::move(path)), order, target, &created))
        return error;
    } else if (const ErrorCode error = tree.NewArt(kind, order, target, &created)) {
      return error;
    }
    *newArt = ToArtHandle(created);
    return kNoError;
  });
}

static ErrorCode ArtDispose(ArtHandle art) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    ArtTree& tree = host.document().Art();
    const ArtId id = FromArtHandle(art);
    if (!tree.IsValid(id) || tree.IsLayerRoot(id)) return kBadParameterError;
    return tree.Dispose(id);
  });
}

static ErrorCode ArtSetNew(ArtSetRef* set) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (set == nullptr) return kBadParameterError;
    *set = nullptr;
    const ArtSetRef created = host.artSets().New();
    if (created == nullptr) return kOutOfMemoryError;
    *set = created;
    return kNoError;
  });
}

static ErrorCode ArtSetDispose(ArtSetRef* set) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (set == nullptr || !host.artSets().Dispose(*set)) return kBadParameterError;
    *set = nullptr;
    return kNoError;
  });
}

static ErrorCode ArtSetCount(ArtSetRef set, int32_t* count) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const std::vector<ArtId>* found = host.artSets().Find(set);
    if (found == nullptr || count == nullptr) return kBadParameterError;
    *count = static_cast<int32_t>(found->size());
    return kNoError;
  });
}

static ErrorCode ArtSetIndex(ArtSetRef set, int32_t index, ArtHandle* art) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const std::vector<ArtId>* found = host.artSets().Find(set);
    if (found == nullptr || art == nullptr) return kBadParameterError;
    if (index < 0 || static_cast<size_t>(index) >= found->size()) return kBadParameterError;
    *art = ToArtHandle((*found)[static_cast<size_t>(index)]);
    return kNoError;
  });
}

static ErrorCode ArtSetAdd(ArtSetRef set, ArtHandle art) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    std::vector<ArtId>* found = host.artSets().Find(set);
    const ArtId id = FromArtHandle(art);
    if (found == nullptr || !host.document().Art().IsValid(id)) return kBadParameterError;
    // Counts cross the interface as int32.
    if (found->size() >= static_cast<size_t>(INT32_MAX)) return kOutOfMemoryError;
    for (const ArtId& held : *found) {
      if (held == id) return kNoError;
    }
    found->push_back(id);
    return kNoError;
  });
}

// Layers front to back (the top one first), each one's art front to back.
static ErrorCode MatchingGetSelectedArt(ArtSetRef set) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    std::vector<ArtId>* found = host.artSets().Find(set);
    if (found == nullptr) return kBadParameterError;
    const Document& document = host.document();
    std::vector<ArtId> selected;
    for (int32_t index = document.LayerCount() - 1; index >= 0; --index) {
      const Layer* layer = document.LayerAt(index);
      if (layer->visible && layer->editable) AddSelectedArt(document.Art(), layer->group, &selected);
    }
    found->swap(selected);
    return kNoError;
  });
}

static ErrorCode TagGet(ArtHandle art, const char* name, char* value, int32_t capacity) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const ArtTree& tree = host.document().Art();
    const ArtId id = FromArtHandle(art);
    if (!tree.IsValid(id) || !IsTagName(name) || value == nullptr || capacity <= 0) return kBadParameterError;
    const std::string* found = tree.Tag(id, name);
    if (found == nullptr) return kNotFoundError;
    // A value with a zero byte inside could not be read back as a C string.
    const size_t length = std::strlen(found->c_str());
    if (length >= static_cast<size_t>(capacity)) return kBadParameterError;
    std::memcpy(value, found->c_str(), length + 1);
    return kNoError;
  });
}

static ErrorCode TagSet(ArtHandle art, const char* name, const char* value) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    ArtTree& tree = host.document().Art();
    const ArtId id = FromArtHandle(art);
    if (!tree.IsValid(id) || !IsTagName(name) || value == nullptr) return kBadParameterError;
    // Writing the value it has already changes nothing, not even the change count.
    if (const std::string* old = tree.Tag(id, name); old != nullptr && *old == value) return kNoError;
    return tree.SetTag(id, name, value);
  });
}

static ErrorCode TagRemove(ArtHandle art, const char* name) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    ArtTree& tree = host.document().Art();
    const ArtId id = FromArtHandle(art);
    if (!tree.IsValid(id) || !IsTagName(name)) return kBadParameterError;
    return tree.RemoveTag(id, name);
  });
}

// Layers front to back: the top layer (the document's last) first.
static ErrorCode LayerGetFirst(LayerRef* layer) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (layer == nullptr) return kBadParameterError;
    const Document& document = host.document();
    const Layer* top = document.LayerAt(document.LayerCount() - 1);
    *layer = top != nullptr ? ToLayerRef(top->id) : nullptr;
    return kNoError;
  });
}

static ErrorCode LayerGetNext(LayerRef layer, LayerRef* next) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const Document& document = host.document();
    const int32_t index = document.LayerIndex(FromLayerRef(layer));
    if (index < 0 || next == nullptr) return kBadParameterError;
    const Layer* below = document.LayerAt(index - 1);
    *next = below != nullptr ? ToLayerRef(below->id) : nullptr;
    return kNoError;
  });
}

static ErrorCode LayerGetVisible(LayerRef layer, bool* visible) {
  return LayerFlag(layer, visible, [](const Document&, const Layer& l) { return l.visible; });
}

static ErrorCode LayerGetEditable(LayerRef layer, bool* editable) {
  return LayerFlag(layer, editable, [](const Document&, const Layer& l) { return l.editable; });
}

static ErrorCode LayerGetHasSelectedArt(LayerRef layer, bool* hasSelected) {
  return LayerFlag(layer, hasSelected, [](const Document& document, const Layer& l) {
    return document.LayerHoldsSelectedArt(l.id);
  });
}

// The command line and the tests have no screen: a redraw has nothing to do.
static ErrorCode DocumentRedraw() {
  return kNoError;
}

}  // extern "C"

constexpr ArtSuite kArtSuite{kArtSuiteVersion,
                             ArtGetType,
                             ArtGetBounds,
                             ArtGetUserAttributes,
                             ArtSetUserAttributes,
                             ArtGetFirstArtOfLayer,
                             ArtGetFirstChild,
                             ArtGetSibling,
                             ArtGetParent,
                             ArtNew,
                             ArtDispose};
constexpr ArtSetSuite kArtSetSuite{kArtSetSuiteVersion, ArtSetNew,   ArtSetDispose,
                                   ArtSetCount,         ArtSetIndex, ArtSetAdd};
constexpr MatchingArtSuite kMatchingArtSuite{kMatchingArtSuiteVersion, MatchingGetSelectedArt};
constexpr LayerSuite kLayerSuite{kLayerSuiteVersion, LayerGetFirst,    LayerGetNext,
                                 LayerGetVisible,    LayerGetEditable, LayerGetHasSelectedArt};
constexpr TagSuite kTagSuite{kTagSuiteVersion, TagGet, TagSet, TagRemove};
constexpr DocumentSuite kDocumentSuite{kDocumentSuiteVersion, DocumentRedraw};

}  // namespace

const ArtSuite* ArtSuiteTable() {
  return &kArtSuite;
}
const ArtSetSuite* ArtSetSuiteTable() {
  return &kArtSetSuite;
}
const MatchingArtSuite* MatchingArtSuiteTable() {
  return &kMatchingArtSuite;
}
const LayerSuite* LayerSuiteTable() {
  return &kLayerSuite;
}
const TagSuite* TagSuiteTable() {
  return &kTagSuite;
}
const DocumentSuite* DocumentSuiteTable() {
  return &kDocumentSuite;
}

}  // namespace contorneum::host
