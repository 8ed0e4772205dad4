// The tools' and annotators' messages.
#pragma once

#include "contorneum/message.h"

namespace contorneum {

// One of the "AI Tool" selectors: the gestures (tool_mouse.h), the palette's
// page following the selected tool (picking Sharpen Corners also deselects
// everything), the tool's cursor (tool_cursors.h), and the edit-options
// message, which changes nothing: the settings live in the palette.
[[nodiscard]] ErrorCode HandleToolMessage(const char* selector, ToolMessage& message);

// "AI Draw": the annotator's drawing (annotator_drawing.h); fails with
// kNoDeviceContextError without a drawing context.
[[nodiscard]] ErrorCode DrawAnnotation(AnnotatorMessage& message);

// "AI Invalidate": nothing to do for either annotator.
[[nodiscard]] ErrorCode InvalidateAnnotation(AnnotatorMessage& message);

}  // namespace contorneum
