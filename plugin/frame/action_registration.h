// Registers the recorded vectorization action with the host's action manager.
#pragma once

#include "contorneum/types.h"
#include "contorneum/vectorize_action.h"

namespace contorneum {

// Skipped (with success) when the host gives no parameter type or the plug-in
// reference is null. The parameter type is disposed of in every case.
[[nodiscard]] ErrorCode RegisterVectorizeAction(PluginRef plugin);

}  // namespace contorneum
