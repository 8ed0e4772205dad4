// Start-up, shut-down, unload and reload of the module.
//
// States: not started (no globals block) -> running -> unloaded (the host keeps
// the block in the message's saved-globals slot) -> running again after reload
// -> shut down (palettes destroyed, preferences written, block freed).
#pragma once

#include "contorneum/message.h"

namespace contorneum {

// Each step returns its failure at once; a failed start-up leaves the block
// allocated for shut-down to free.
[[nodiscard]] ErrorCode StartupPlugin(HostMessage& message);
[[nodiscard]] ErrorCode ShutdownPlugin(HostMessage& message);
[[nodiscard]] ErrorCode UnloadPlugin(HostMessage& message);
[[nodiscard]] ErrorCode ReloadPlugin(HostMessage& message);

// True when start-up initialised the drag-and-drop service itself.
bool DragAndDropInitialisedHere();

}  // namespace contorneum
