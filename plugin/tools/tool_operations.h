// The operations of the five correction tools, as their palette buttons, the
// tools' Alt gestures and the command line invoke them: one table, so that
// every caller runs the same code on the same settings.
#pragma once

#include "contorneum/types.h"

namespace contorneum {

enum class ToolOperation : int32_t {
  kSearchNext = 0,
  kSearchAll = 1,           // not offered by Right Drawing and Align Points
  kApply = 2,               // simplify, smooth, sharpen (mode 0), align, right
  kApplyAndSearchNext = 3,  // apply, redraw, search next
  kReadTolerance = 4,       // the tool's distance, area or angle tolerance, read from the selection
  kReadAngle = 5,           // Sharpen Corners' minimum angle; Align Points' average angle
};

struct ToolOperationOutcome {
  bool offered = false;  // the tool has this operation
  bool found = false;    // something was found, changed or read
  double value = 0;      // what a read returned, in the setting's units
};

// Runs operation of tool (kRightDrawingTool .. kSimplifyPathTool) on the whole
// document with the settings of PluginGlobals. A read that finds something
// also stores the value in its setting; one that finds nothing beeps.
[[nodiscard]] ErrorCode RunToolOperation(int32_t tool, ToolOperation operation,
                                         ToolOperationOutcome* outcome);

}  // namespace contorneum
