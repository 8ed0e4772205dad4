// Registers the recorded vectorization action with the host's action manager.
#pragma once

#include "contorneum/types.h"

namespace contorneum {

inline constexpr char kVectorizeActionName[] = "Nordavik_Contorneum_Vectorize";

// The action's parameter keys.
inline constexpr uint32_t kKeyMethod = CONTORNEUM_FOUR_CHAR('v', 'm', 't', 'd');
inline constexpr uint32_t kKeyTolerance = CONTORNEUM_FOUR_CHAR('v', 't', 'o', 'l');
inline constexpr uint32_t kKeyIgnoreDust = CONTORNEUM_FOUR_CHAR('v', 'm', 'i', 'n');
inline constexpr uint32_t kKeyNestedAreas = CONTORNEUM_FOUR_CHAR('v', 'n', 's', 't');
inline constexpr uint32_t kKeyIncludeWhite = CONTORNEUM_FOUR_CHAR('v', 'w', 'h', 'i');

// Skipped (with success) when the host gives no parameter type or the plug-in
// reference is null. The parameter type is disposed of in every case.
[[nodiscard]] ErrorCode RegisterVectorizeAction(PluginRef plugin);

}  // namespace contorneum
