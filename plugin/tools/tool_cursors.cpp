/*
 * Turns a tool and the state of the Alt key into a cursor resource and hands it to the host. A
 * tracking message is first resolved to a tool index through the registered references; a tool
 * that is not found ends as cursor 0, which TrackToolCursor does not pass on.
 */
#include "tools/tool_cursors.h"

#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "tools/tool_registration.h"

namespace contorneum {

namespace {

struct CursorPair {
  int32_t plain;
  int32_t alt;
};

// Rows follow the tool index, so their order must match it. The correction tools repeat one
// cursor, so Alt changes nothing for them.
constexpr CursorPair kCursors[kToolCount] = {
    {kVectorizeCursor, kExtractColorsCursor}, {kExtractColorsCursor, kVectorizeCursor},
    {kCorrectionCursor, kCorrectionCursor},   {kCorrectionCursor, kCorrectionCursor},
    {kCorrectionCursor, kCorrectionCursor},   {kCorrectionCursor, kCorrectionCursor},
    {kCorrectionCursor, kCorrectionCursor},
};

}  // namespace

int32_t ToolCursor(int32_t tool, bool alt) {
  if (tool < 0 || tool >= kToolCount) return 0;
  return alt ? kCursors[tool].alt : kCursors[tool].plain;
}

ErrorCode SetCursor(int32_t cursorId) {
  return suites::Tool()->SetCursorFromResource(gPluginRef, cursorId);
}

ErrorCode TrackToolCursor(const ToolMessage& message) {
  const int32_t cursor = ToolCursor(ToolIndexOf(message.tool), (message.modifiers & kModifierAlt) != 0);
  return cursor != 0 ? SetCursor(cursor) : kNoError;
}

}  // namespace contorneum
