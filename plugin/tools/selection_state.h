// Whether the plug-in has just selected anchors that the host's layer and art
// selection flags may not show yet.
#pragma once

namespace contorneum {

bool SelectionPending();
void SetSelectionPending(bool pending);

}  // namespace contorneum
