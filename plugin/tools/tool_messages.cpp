/*
 * Answers the tool and annotator messages without changing anything; only a draw message lacking
 * its drawing context yields an error.
 */
#include "tools/tool_messages.h"

namespace contorneum {

ErrorCode HandleToolMessage(const char* /*selector*/, ToolMessage& /*message*/) { return kNoError; }

ErrorCode DrawAnnotation(AnnotatorMessage& message) {
  if (message.drawContext == nullptr) return kNoDeviceContextError;
  return kNoError;
}

ErrorCode InvalidateAnnotation(AnnotatorMessage& /*message*/) { return kNoError; }

}  // namespace contorneum
