// The layer and art filters that decide what a tool may look at, and the
// deselection every tool starts from.
#pragma once

#include "contorneum/art_suites.h"

namespace contorneum {

// A layer the user can work on: visible and editable. False when the host
// cannot say.
bool UsableLayerFilter(LayerRef layer);

// Art the user can work on: neither locked nor hidden. False when the host
// cannot say.
bool UsableArtFilter(ArtHandle art);

// A layer holding selected art (or any layer while SelectionPending), visible
// and editable. False when the host cannot say.
bool SelectedLayerFilter(LayerRef layer);

// Selected art (or any art while SelectionPending) that is neither hidden nor
// locked. False when the host cannot say.
bool SelectedArtFilter(ArtHandle art);

// True while SelectionPending; with a root, whether root is selected and not
// hidden; without, whether any layer passes SelectedLayerFilter.
bool AnythingSelected(ArtHandle root);

// Deselects every selected art under root (null: the whole document),
// entering groups and compound paths that count as selected so that selected
// members inside them are reached; then clears SelectionPending and asks for a
// redraw. While SelectionPending is set every layer and art counts as
// selected. Host errors end the walk and are returned.
[[nodiscard]] ErrorCode DeselectAll(ArtHandle root);

// Asks the host to redraw the document; always succeeds.
ErrorCode RedrawDocument();

}  // namespace contorneum
