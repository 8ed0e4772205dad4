// Pages 2 to 6 of the tool-settings palette, the correction tools: their
// number fields bound to the settings of PluginGlobals, the align reference
// angle's check box, and the buttons that run the tools' operations through
// RunToolOperation.
#pragma once

#include <cstdint>
#include <optional>

#include "contorneum/toolkit_suites.h"
#include "frame/plugin_globals.h"
#include "tools/tool_operations.h"

namespace contorneum {

inline constexpr int32_t kRightDrawingItem = 20;
inline constexpr int32_t kSharpenToleranceItem = 25;
inline constexpr int32_t kSharpenMinAngleItem = 26;
inline constexpr int32_t kAlignToleranceItem = 34;
inline constexpr int32_t kAlignReferenceAngleItem = 35;  // text edit with the menu "0°" .. "135°"
inline constexpr int32_t kAlignUseReferenceAngleItem = 37;
inline constexpr int32_t kSmoothToleranceItem = 45;
inline constexpr int32_t kSimplifyToleranceItem = 52;

// The tool and operation that button item runs; none for an item that is not
// an operation button.
struct ButtonOperation {
  int32_t tool;
  ToolOperation operation;
};
std::optional<ButtonOperation> OperationOfButton(int32_t item);

// What the operation buttons call: RunToolOperation, unless a test watches
// the buttons in its place.
using ToolOperationRunner = ErrorCode (*)(int32_t tool, ToolOperation operation,
                                          ToolOperationOutcome* outcome);
extern ToolOperationRunner gToolOperationRunner;

// What number field item accepts; null for an item that is not one of the
// correction pages' fields.
const ItemNumberFormat* FormatOfSettingField(int32_t item);

// Installs the items' procedures and number formats and shows the settings'
// values. Items the palette lacks are passed over.
void InstallCorrectionPages(DialogRef palette);

// Shows the settings of globals in the fields and the check box.
void ShowCorrectionSettings(DialogRef palette, const PluginGlobals& globals);

// Takes into globals what the fields and the check box show, where a field's
// text no longer shows its setting (the user typed without confirming).
void ReadCorrectionSettings(DialogRef palette, PluginGlobals& globals);

// The value of a field's text: its leading number, a decimal comma read as a
// point, clamped to format; none when the text does not start with a number.
std::optional<double> ParseSettingText(const char* text, const ItemNumberFormat& format);

}  // namespace contorneum
