// The tools' and annotators' messages.
#pragma once

#include "contorneum/message.h"

namespace contorneum {

// One of the "AI Tool" selectors. The tools' gestures come with the correction
// tools; until then every tool message is accepted and does nothing.
[[nodiscard]] ErrorCode HandleToolMessage(const char* selector, ToolMessage& message);

// "AI Draw": fails with kNoDeviceContextError without a drawing context.
[[nodiscard]] ErrorCode DrawAnnotation(AnnotatorMessage& message);

// "AI Invalidate": nothing to do for either annotator.
[[nodiscard]] ErrorCode InvalidateAnnotation(AnnotatorMessage& message);

}  // namespace contorneum
