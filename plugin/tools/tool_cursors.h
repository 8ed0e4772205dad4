// The tools' cursors: cursor resources of the plug-in's module, one per tool
// and one for the tool with Alt held (the image tools exchange theirs, as they
// exchange their actions).
#pragma once

#include "contorneum/message.h"

namespace contorneum {

inline constexpr int32_t kCorrectionCursor = 16001;
inline constexpr int32_t kVectorizeCursor = 16002;
inline constexpr int32_t kExtractColorsCursor = 16003;

// The cursor of tool (0 to 6) with or without Alt; 0 for any other tool.
int32_t ToolCursor(int32_t tool, bool alt);

// Loads cursorId from the plug-in's module and makes it the current cursor.
[[nodiscard]] ErrorCode SetCursor(int32_t cursorId);

// "AI Track Cursor": the cursor of the message's tool, Alt from its modifiers.
// A tool that is not ours leaves the cursor alone.
[[nodiscard]] ErrorCode TrackToolCursor(const ToolMessage& message);

}  // namespace contorneum
