// The tools' and annotators' messages.
#pragma once

#include "contorneum/message.h"

namespace contorneum {

// One of the "AI Tool" selectors: the gestures (tool_mouse.h), the palette's
// page following the selected tool (picking Sharpen Corners also deselects
// everything), and the edit-options and cursor messages, which change nothing
// here: the host shows each tool's own cursor.
[[nodiscard]] ErrorCode HandleToolMessage(const char* selector, ToolMessage& message);

// "AI Draw": fails with kNoDeviceContextError without a drawing context.
[[nodiscard]] ErrorCode DrawAnnotation(AnnotatorMessage& message);

// "AI Invalidate": nothing to do for either annotator.
[[nodiscard]] ErrorCode InvalidateAnnotation(AnnotatorMessage& message);

}  // namespace contorneum
