#include "tools/art_filters.h"

#include "frame/host_suites.h"
#include "tools/selection_state.h"

namespace contorneum {

namespace {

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

// Deselects the accepted children of container and, inside groups and
// compound paths, theirs. The general art walk will take this over; until
// then this is the one walk the tools need.
[[nodiscard]] ErrorCode DeselectChildren(ArtHandle container) {
  const ArtSuite& artSuite = *suites::Art();
  ArtHandle child = nullptr;
  if (ErrorCode error = artSuite.GetArtFirstChild(container, &child)) return error;
  while (child != nullptr) {
    if (DeselectArtFilter(child)) {
      int16_t type = 0;
      if (ErrorCode error = artSuite.GetArtType(child, &type)) return error;
      if (type == kArtTypeGroup || type == kArtTypeCompoundPath) {
        if (ErrorCode error = DeselectChildren(child)) return error;
      }
      if (ErrorCode error = artSuite.SetArtUserAttributes(child, kArtSelected, 0)) return error;
    }
    if (ErrorCode error = artSuite.GetArtSibling(child, &child)) return error;
  }
  return kNoError;
}

[[nodiscard]] ErrorCode DeselectDocument() {
  LayerRef layer = nullptr;
  if (suites::Layer()->GetFirstLayer(&layer) != kNoError) return kNoError;  // an empty document
  while (layer != nullptr) {
    if (DeselectLayerFilter(layer)) {
      ArtHandle group = nullptr;
      if (ErrorCode error = suites::Art()->GetFirstArtOfLayer(layer, &group)) return error;
      if (ErrorCode error = DeselectChildren(group)) return error;
    }
    if (ErrorCode error = suites::Layer()->GetNextLayer(layer, &layer)) return error;
  }
  return kNoError;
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

bool SelectedLayerFilter(LayerRef) { return false; }
bool SelectedArtFilter(ArtHandle) { return false; }
bool AnythingSelected(ArtHandle) { return false; }

ErrorCode DeselectAll(ArtHandle root) {
  SetSelectionPending(false);
  const ErrorCode error = root == nullptr ? DeselectDocument() : DeselectChildren(root);
  if (error != kNoError) return error;
  SetSelectionPending(false);
  return RedrawDocument();
}

ErrorCode RedrawDocument() {
  (void)suites::Document()->RedrawDocument();
  return kNoError;
}

}  // namespace contorneum
