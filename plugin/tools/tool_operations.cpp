/*
 * Dispatches an operation to the selected tool's own function through a table of function
 * pointers. Searches and applies report only whether they found something, while a successful read
 * also writes its value into the global settings. Operations get a null root and so cover the
 * whole document. The outcome is reset before the first test, so it is valid after an early
 * return, and errors of the called functions are passed on unchanged.
 */
#include "tools/tool_operations.h"

#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "tools/align_points.h"
#include "tools/art_filters.h"
#include "tools/right_drawing.h"
#include "tools/sharpen_corners.h"
#include "tools/simplify_path.h"
#include "tools/smooth_points.h"

namespace contorneum {

namespace {

// The signatures the tools share: a search or an apply on a root, and a read
// of one value from the selection.
using RootOperation = ErrorCode (*)(ArtHandle root, bool* found);
using ReadOperation = ErrorCode (*)(ArtHandle root, double* value, bool* found);

// SharpenCorners takes a mode between root and result, so this wrapper and the next fix it at 0
// and 1 to fit RootOperation.
ErrorCode SharpenOnly(ArtHandle root, bool* found) {
  return SharpenCorners(root, 0, found);
}
ErrorCode SharpenBeforeSearch(ArtHandle root, bool* found) {
  return SharpenCorners(root, 1, found);
}
// ReadCornerSettings can deliver two values; each of the two read wrappers passes null for the one
// it does not want.
ErrorCode ReadCornerTolerance(ArtHandle root, double* value, bool* found) {
  return ReadCornerSettings(root, value, nullptr, found);
}
ErrorCode ReadCornerAngle(ArtHandle root, double* value, bool* found) {
  return ReadCornerSettings(root, nullptr, value, found);
}

// One tool's functions. A null entry means the tool does not offer the operation, so it must be
// tested before the call. applyBeforeSearch is a separate entry because sharpening uses another
// mode there; the other tools that have it repeat their apply.
struct ToolTable {
  RootOperation searchNext;
  RootOperation searchAll;
  RootOperation apply;
  RootOperation applyBeforeSearch;  // the apply of apply-and-search-next
  ReadOperation readTolerance;
  ReadOperation readAngle;
};

// Indexed by tool - kRightDrawingTool.
const ToolTable kTables[] = {
    {nullptr, nullptr, RightDrawing, nullptr, nullptr, nullptr},
    {SearchNextCorner, SearchAllCorners, SharpenOnly, SharpenBeforeSearch, ReadCornerTolerance,
     ReadCornerAngle},
    {SearchNextAlignment, nullptr, AlignPoints, AlignPoints, ReadAlignTolerance, ReadAverageAngle},
    {SearchNextSmooth, SearchAllSmooth, SmoothPoints, SmoothPoints, ReadSmoothAngle, nullptr},
    {SearchNextSection, SearchAllSections, SimplifySections, SimplifySections, ReadSimplifyTolerance,
     nullptr},
};

// Where a read's value is kept, so that the palette's edit and the next search
// see it.
void StoreReadValue(int32_t tool, ToolOperation operation, double value) {
  PluginGlobals& globals = *gGlobals;
  switch (tool) {
    case kSharpenCornersTool:
      (operation == ToolOperation::kReadTolerance ? globals.SharpenTolerance : globals.SharpenMinAngle) =
          value;
      break;
    case kAlignPointsTool:
      if (operation == ToolOperation::kReadTolerance) {
        globals.AlignPointTolerance = value;
      } else {
        globals.alignReferenceAngle = value;
        // The flag is set together with the angle, so reading an average angle also switches the
        // tool to using a reference angle.
        globals.AlignPointUseRefAngle = 1;
      }
      break;
    case kSmoothPointsTool:
      // This value is an angle in degrees that already includes the margin added by
      // ReadSmoothAngle. The operation needs no test, since the table has no angle read for this
      // tool.
      globals.SmoothTolerance = value;
      break;
    case kSimplifyPathTool:
      globals.SuppPointsTolerance = value;
      break;
    default:
      break;
  }
}

}  // namespace

ErrorCode RunToolOperation(int32_t tool, ToolOperation operation, ToolOperationOutcome* outcome) {
  *outcome = ToolOperationOutcome{};
  // The range test must come before the subtraction below, which would otherwise index outside the
  // table. With kRightDrawingTool at 2, tool 4 takes row 2, the alignment functions. A rejected
  // call is no error: the caller sees it by offered staying false.
  if (tool < kRightDrawingTool || tool > kSimplifyPathTool || gGlobals == nullptr) return kNoError;
  const ToolTable& table = kTables[tool - kRightDrawingTool];
  switch (operation) {
    case ToolOperation::kSearchNext:
    case ToolOperation::kSearchAll:
    case ToolOperation::kApply: {
      const RootOperation run = operation == ToolOperation::kSearchNext  ? table.searchNext
                                : operation == ToolOperation::kSearchAll ? table.searchAll
                                                                         : table.apply;
      if (run == nullptr) return kNoError;
      outcome->offered = true;
      return run(nullptr, &outcome->found);
    }
    case ToolOperation::kApplyAndSearchNext: {
      // Both entries are checked before either runs, so a tool without a search does not change
      // the document here.
      if (table.applyBeforeSearch == nullptr || table.searchNext == nullptr) return kNoError;
      outcome->offered = true;
      bool applied = false;
      if (ErrorCode error = table.applyBeforeSearch(nullptr, &applied)) return error;
      // An error in applying or redrawing skips the search and leaves found false, even if the
      // document has already changed.
      if (ErrorCode error = RedrawDocument()) return error;
      if (ErrorCode error = table.searchNext(nullptr, &outcome->found)) return error;
      // A change counts as a find: when the last candidate was just applied and the search comes
      // back empty, true or false still gives true.
      outcome->found = outcome->found || applied;
      return kNoError;
    }
    case ToolOperation::kReadTolerance:
    case ToolOperation::kReadAngle: {
      const ReadOperation read =
          operation == ToolOperation::kReadTolerance ? table.readTolerance : table.readAngle;
      if (read == nullptr) return kNoError;
      outcome->offered = true;
      if (ErrorCode error = read(nullptr, &outcome->value, &outcome->found)) return error;
      // A read without a result leaves the stored setting as it was.
      if (outcome->found) {
        StoreReadValue(tool, operation, outcome->value);
      } else {
        suites::ToolkitBasic()->Beep();
      }
      return kNoError;
    }
  }
  return kNoError;
}

}  // namespace contorneum
