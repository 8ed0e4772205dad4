// Playback of the recorded vectorization action.
#pragma once

#include "contorneum/types.h"

namespace contorneum {

// Runs the vectorization with the recorded parameters; the user's own settings
// are restored afterwards.
[[nodiscard]] ErrorCode PlayVectorizeAction(ParamValueRef parameters);

}  // namespace contorneum
