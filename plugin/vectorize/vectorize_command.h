// The Vectorize command: one raster art object of the document becomes a
// selected group of filled, closed Bezier paths. It reads the five
// vectorization settings of PluginGlobals, crops to a dragged rectangle,
// prepares the colour list for the method, classifies the pixels and runs the
// stages in their fixed order behind one progress bar (thin-pixel cleanup and
// small-region absorption with "Colors", boundary tracing, region building,
// Bezier fitting, path emission), then records the run when the host records
// actions. Exactly one run exists at a time: its images and its ContourGraph
// are module state, released before it returns on every path.
#pragma once

#include "contorneum/types.h"
#include "vectorize/vectorize_request.h"

namespace contorneum {

// One run over request.target. 0 on success, also when a dragged rectangle
// misses the image (nothing is made then); kUserCanceledError when the user
// cancels during a stage, with nothing new in the document; the first
// failing stage's code otherwise (kVectorizeError for a missing input or a
// call while a run is active). The document only ever changes by the
// deselection of all art and, on success, the new group; the colour list
// keeps what the run put in it (extracted colours, the Mask Path pick).
[[nodiscard]] ErrorCode RunVectorize(const VectorizeRequest& request);

// The Vectorize tool's run: RunVectorize, then the host's alert beep. The
// run's code is returned so that the frame shows a failure, except the
// user's cancel, which gives 0.
[[nodiscard]] ErrorCode VectorizeFromTool(const VectorizeRequest& request);

// While the host records actions, records one "Nordavik_Contorneum_Vectorize"
// event with the settings in effect ("vtol" in "#Pxl", "vmin", "vmtd", "vnst",
// "vwhi"); otherwise, or without an action manager, does nothing.
[[nodiscard]] ErrorCode RecordVectorizeAction();

}  // namespace contorneum
