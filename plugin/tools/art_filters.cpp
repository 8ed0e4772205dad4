/*
 * Asks the host suites which layers and art are selected, visible and editable, and hands these
 * tests to WalkArt as its filters. The state they share is SelectionPending: while it is set, the
 * selection tests ignore the host's selected flag. DeselectAll clears it before its walk, so that
 * its filters go by what the host reports.
 */
#include "tools/art_filters.h"

#include "frame/host_suites.h"
#include "tools/art_walk.h"
#include "tools/selection_state.h"

namespace contorneum {

namespace {

// Visibility and editability are not tested here, unlike in SelectedLayerFilter, so selected art
// in a hidden or locked layer is reached too.
bool DeselectLayerFilter(LayerRef layer) {
  if (SelectionPending()) return true;
  bool hasSelected = false;
  return suites::Layer()->GetLayerHasSelectedArt(layer, &hasSelected) == kNoError && hasSelected;
}

bool DeselectArtFilter(ArtHandle art) {
  if (SelectionPending()) return true;
  int32_t attributes = 0;
  return suites::Art()->GetArtUserAttributes(art, kArtSelected, &attributes) == kNoError && attributes != 0;
}

// The any-art action of DeselectAll: everything the walk reaches is
// deselected, containers after their contents.
[[nodiscard]] ErrorCode DeselectArt(ArtHandle art, void*) {
  return suites::Art()->SetArtUserAttributes(art, kArtSelected, 0);
}

}  // namespace

bool UsableLayerFilter(LayerRef layer) {
  bool visible = false;
  bool editable = false;
  return suites::Layer()->GetLayerVisible(layer, &visible) == kNoError && visible &&
         suites::Layer()->GetLayerEditable(layer, &editable) == kNoError && editable;
}

bool UsableArtFilter(ArtHandle art) {
  int32_t attributes = 0;
  return suites::Art()->GetArtUserAttributes(art, kArtLocked | kArtHidden, &attributes) == kNoError &&
         attributes == 0;
}

bool SelectedLayerFilter(LayerRef layer) {
  if (!SelectionPending()) {
    bool hasSelected = false;
    if (suites::Layer()->GetLayerHasSelectedArt(layer, &hasSelected) != kNoError || !hasSelected)
      return false;
  }
  return UsableLayerFilter(layer);
}

// Locked art is also refused: the host never shows it selected, but while
// SelectionPending every object counts as selected, and a tool's apply must
// not change what the user locked.
bool SelectedArtFilter(ArtHandle art) {
  int32_t attributes = 0;
  if (suites::Art()->GetArtUserAttributes(art, kArtSelected | kArtHidden | kArtLocked, &attributes) !=
      kNoError)
    return false;
  if (SelectionPending()) return (attributes & (kArtHidden | kArtLocked)) == 0;
  // Equality tests three bits at once: art both selected and locked has two bits set and fails.
  return attributes == kArtSelected;
}

bool AnythingSelected(ArtHandle root) {
  if (SelectionPending()) return true;
  // Only root itself is tested; its members are not searched.
  if (root != nullptr) return SelectedArtFilter(root);
  ArtVisitor visitor{};
  visitor.layerFilter = SelectedLayerFilter;
  visitor.layerAction = [](LayerRef, ArtVisitor&) -> ErrorCode {
    // One passing layer is enough: the stop makes WalkArt return kStopWalkCode, while a walk that
    // reaches its end returns 0, read as false.
    StopWalk();
    return kNoError;
  };
  visitor.skipLayerContents = true;
  return WalkArt(nullptr, visitor) == kStopWalkCode;
}

ErrorCode DeselectAll(ArtHandle root) {
  SetSelectionPending(false);
  ArtVisitor visitor{};
  visitor.layerFilter = DeselectLayerFilter;
  visitor.artFilter = DeselectArtFilter;
  visitor.anyArtAction = DeselectArt;
  // After an error no redraw is asked for, and art already deselected stays so.
  if (ErrorCode error = WalkArt(root, visitor)) return error;
  SetSelectionPending(false);
  return RedrawDocument();
}

ErrorCode RedrawDocument() {
  (void)suites::Document()->RedrawDocument();
  return kNoError;
}

}  // namespace contorneum
