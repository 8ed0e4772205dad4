#include "palettes/correction_pages.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "frame/error_reporter.h"
#include "frame/host_suites.h"
#include "palettes/palette_callback.h"
#include "preview/preview_refresh.h"

namespace contorneum {

ToolOperationRunner gToolOperationRunner = RunToolOperation;

namespace {

// Tolerances in points have no upper bound of their own.
constexpr double kUnbounded = std::numeric_limits<double>::max();

// Distances step by a tenth of a point, areas by a hundredth (the default
// area is 0.15), angles by a degree; the large steps are ten times as big,
// five degrees for angles.
constexpr ItemNumberFormat kDistanceFormat = {0, kUnbounded, 0.1, 1, kToolkitUnitNumber};
constexpr ItemNumberFormat kAreaFormat = {0, kUnbounded, 0.01, 0.1, kToolkitUnitNumber};
constexpr ItemNumberFormat kToolAngleFormat = {0, 90, 1, 5, kToolkitUnitDegrees};
// The reference angle is the direction of a line: any angle is one of
// -180 to 180.
constexpr ItemNumberFormat kReferenceAngleFormat = {-180, 180, 1, 45, kToolkitUnitDegrees};

struct SettingField {
  int32_t item;
  double PluginGlobals::*setting;
  const ItemNumberFormat* format;
  bool refreshesPreview;  // the preview applies the tool with this setting
};

const SettingField kSettingFields[] = {
    {kSharpenToleranceItem, &PluginGlobals::SharpenTolerance, &kDistanceFormat, true},
    {kSharpenMinAngleItem, &PluginGlobals::SharpenMinAngle, &kToolAngleFormat, true},
    {kAlignToleranceItem, &PluginGlobals::AlignPointTolerance, &kDistanceFormat, false},
    {kAlignReferenceAngleItem, &PluginGlobals::alignReferenceAngle, &kReferenceAngleFormat, true},
    {kSmoothToleranceItem, &PluginGlobals::SmoothTolerance, &kToolAngleFormat, true},
    {kSimplifyToleranceItem, &PluginGlobals::SuppPointsTolerance, &kAreaFormat, true},
};

const SettingField* FieldOf(int32_t item) {
  for (const SettingField& field : kSettingFields) {
    if (field.item == item) return &field;
  }
  return nullptr;
}

struct ButtonEntry {
  int32_t item;
  ButtonOperation operation;
};

const ButtonEntry kButtons[] = {
    {20, {kRightDrawingTool, ToolOperation::kApply}},
    {21, {kSharpenCornersTool, ToolOperation::kSearchNext}},
    {22, {kSharpenCornersTool, ToolOperation::kSearchAll}},
    {23, {kSharpenCornersTool, ToolOperation::kApply}},
    {24, {kSharpenCornersTool, ToolOperation::kApplyAndSearchNext}},
    {29, {kSharpenCornersTool, ToolOperation::kReadTolerance}},
    {30, {kSharpenCornersTool, ToolOperation::kReadAngle}},
    {31, {kAlignPointsTool, ToolOperation::kSearchNext}},
    {32, {kAlignPointsTool, ToolOperation::kApply}},
    {33, {kAlignPointsTool, ToolOperation::kApplyAndSearchNext}},
    {39, {kAlignPointsTool, ToolOperation::kReadTolerance}},
    {40, {kAlignPointsTool, ToolOperation::kReadAngle}},
    {41, {kSmoothPointsTool, ToolOperation::kSearchNext}},
    {42, {kSmoothPointsTool, ToolOperation::kSearchAll}},
    {43, {kSmoothPointsTool, ToolOperation::kApply}},
    {44, {kSmoothPointsTool, ToolOperation::kApplyAndSearchNext}},
    {47, {kSmoothPointsTool, ToolOperation::kReadTolerance}},
    {48, {kSimplifyPathTool, ToolOperation::kSearchNext}},
    {49, {kSimplifyPathTool, ToolOperation::kSearchAll}},
    {50, {kSimplifyPathTool, ToolOperation::kApply}},
    {51, {kSimplifyPathTool, ToolOperation::kApplyAndSearchNext}},
    {54, {kSimplifyPathTool, ToolOperation::kReadTolerance}},
};

// Six significant digits: a value read from the selection shows without
// noise, and the setting keeps its full precision until the user types.
void FormatSetting(double value, char (&text)[32]) {
  std::snprintf(text, sizeof text, "%.6g", value);
}

void ShowField(DialogRef palette, const SettingField& field, const PluginGlobals& globals) {
  ItemRef item = suites::Dialog()->GetItem(palette, field.item);
  if (item == nullptr) return;
  char text[32];
  FormatSetting(globals.*field.setting, text);
  suites::Item()->SetText(item, text);
}

// Takes a field's text into its setting unless it still shows the setting,
// whose full precision (a value read from the selection) is then kept.
void ReadField(DialogRef palette, const SettingField& field, PluginGlobals& globals) {
  ItemRef item = suites::Dialog()->GetItem(palette, field.item);
  if (item == nullptr) return;
  char shown[64] = {};
  suites::Item()->GetText(item, shown, static_cast<int32_t>(sizeof shown));
  char stored[32];
  FormatSetting(globals.*field.setting, stored);
  if (std::strcmp(shown, stored) == 0) return;
  if (const std::optional<double> value = ParseSettingText(shown, *field.format))
    globals.*field.setting = *value;
}

void ReadUseReferenceAngle(DialogRef palette, PluginGlobals& globals) {
  if (ItemRef box = suites::Dialog()->GetItem(palette, kAlignUseReferenceAngleItem))
    globals.AlignPointUseRefAngle = suites::Item()->GetBooleanValue(box) ? 1 : 0;
}

// Which field an item is, by its number in its palette.
const SettingField* FieldOfItem(ItemRef item) {
  const DialogRef palette = suites::Item()->GetDialog(item);
  for (const SettingField& field : kSettingFields) {
    if (suites::Dialog()->GetItem(palette, field.item) == item) return &field;
  }
  return nullptr;
}

// Choosing a reference angle means using it.
void UseReferenceAngle(DialogRef palette, PluginGlobals& globals) {
  globals.AlignPointUseRefAngle = 1;
  if (ItemRef box = suites::Dialog()->GetItem(palette, kAlignUseReferenceAngleItem))
    suites::Item()->SetBooleanValue(box, true);
}

// A field's change is stored clamped to the field's range and shown as
// stored; a text without a number puts the setting's value back.
void NotifySettingField(ItemRef item, ToolkitNotifierRef notifier) {
  const PaletteCallbackScope scope;
  if (!scope.ok() || gGlobals == nullptr) return;
  suites::Item()->DefaultNotify(item, notifier);
  if (!suites::ToolkitNotifier()->IsNotifierType(notifier, kToolkitUserChangedNotifier)) return;
  const SettingField* field = FieldOfItem(item);
  if (field == nullptr) return;
  const DialogRef palette = suites::Item()->GetDialog(item);
  char text[64] = {};
  suites::Item()->GetText(item, text, static_cast<int32_t>(sizeof text));
  const std::optional<double> value = ParseSettingText(text, *field->format);
  if (value.has_value()) gGlobals->*field->setting = *value;
  ShowField(palette, *field, *gGlobals);
  if (!value.has_value()) return;
  if (field->item == kAlignReferenceAngleItem) UseReferenceAngle(palette, *gGlobals);
  if (field->refreshesPreview) ReportError(gPluginRef, RefreshPreview());
}

void NotifyUseReferenceAngle(ItemRef item, ToolkitNotifierRef notifier) {
  const PaletteCallbackScope scope;
  if (!scope.ok() || gGlobals == nullptr) return;
  suites::Item()->DefaultNotify(item, notifier);
  if (!suites::ToolkitNotifier()->IsNotifierType(notifier, kToolkitUserChangedNotifier)) return;
  gGlobals->AlignPointUseRefAngle = suites::Item()->GetBooleanValue(item) ? 1 : 0;
  ReportError(gPluginRef, RefreshPreview());
}

std::optional<ButtonOperation> OperationOfItem(ItemRef item) {
  const DialogRef palette = suites::Item()->GetDialog(item);
  for (const ButtonEntry& button : kButtons) {
    if (suites::Dialog()->GetItem(palette, button.item) == item) return button.operation;
  }
  return std::nullopt;
}

// Runs the button's operation. The palette's procedures run outside any host
// message, so a failure is shown here, as the entry point shows a message's.
void NotifyOperationButton(ItemRef item, ToolkitNotifierRef notifier) {
  const PaletteCallbackScope scope;
  if (!scope.ok() || gGlobals == nullptr) return;
  suites::Item()->DefaultNotify(item, notifier);
  if (!suites::ToolkitNotifier()->IsNotifierType(notifier, kToolkitUserChangedNotifier)) return;
  const std::optional<ButtonOperation> button = OperationOfItem(item);
  if (!button.has_value()) return;
  const DialogRef palette = suites::Item()->GetDialog(item);
  const bool readsAlignTolerance =
      button->tool == kAlignPointsTool && button->operation == ToolOperation::kReadTolerance;
  if (readsAlignTolerance) {
    // The tolerance is measured about the line the check box and the angle
    // describe now, confirmed or not.
    ReadField(palette, *FieldOf(kAlignReferenceAngleItem), *gGlobals);
    ReadUseReferenceAngle(palette, *gGlobals);
  }

  ToolOperationOutcome outcome;
  if (ErrorCode error = gToolOperationRunner(button->tool, button->operation, &outcome)) {
    ReportError(gPluginRef, error);
    return;
  }
  const bool read =
      button->operation == ToolOperation::kReadTolerance || button->operation == ToolOperation::kReadAngle;
  if (!read || !outcome.found) return;
  ShowCorrectionSettings(palette, *gGlobals);
  if (button->tool == kAlignPointsTool && button->operation == ToolOperation::kReadAngle)
    ReportError(gPluginRef, RefreshPreview());
}

}  // namespace

std::optional<ButtonOperation> OperationOfButton(int32_t item) {
  for (const ButtonEntry& button : kButtons) {
    if (button.item == item) return button.operation;
  }
  return std::nullopt;
}

const ItemNumberFormat* FormatOfSettingField(int32_t item) {
  const SettingField* field = FieldOf(item);
  return field != nullptr ? field->format : nullptr;
}

std::optional<double> ParseSettingText(const char* text, const ItemNumberFormat& format) {
  if (text == nullptr) return std::nullopt;
  char number[64] = {};
  std::strncpy(number, text, sizeof number - 1);
  for (char& c : number) {
    if (c == ',') c = '.';
  }
  char* end = nullptr;
  const double value = std::strtod(number, &end);
  if (end == number || !std::isfinite(value)) return std::nullopt;
  if (value < format.minimum) return format.minimum;
  if (value > format.maximum) return format.maximum;
  return value;
}

void InstallCorrectionPages(DialogRef palette) {
  const ItemSuite& items = *suites::Item();
  for (const SettingField& field : kSettingFields) {
    ItemRef item = suites::Dialog()->GetItem(palette, field.item);
    if (item == nullptr) continue;
    items.SetNumberFormat(item, field.format);
    items.SetNotifyProc(item, NotifySettingField);
  }
  if (ItemRef box = suites::Dialog()->GetItem(palette, kAlignUseReferenceAngleItem))
    items.SetNotifyProc(box, NotifyUseReferenceAngle);
  for (const ButtonEntry& button : kButtons) {
    if (ItemRef item = suites::Dialog()->GetItem(palette, button.item))
      items.SetNotifyProc(item, NotifyOperationButton);
  }
  if (const auto* globals = static_cast<const PluginGlobals*>(suites::Dialog()->GetUserData(palette)))
    ShowCorrectionSettings(palette, *globals);
}

void ShowCorrectionSettings(DialogRef palette, const PluginGlobals& globals) {
  for (const SettingField& field : kSettingFields) ShowField(palette, field, globals);
  if (ItemRef box = suites::Dialog()->GetItem(palette, kAlignUseReferenceAngleItem))
    suites::Item()->SetBooleanValue(box, globals.AlignPointUseRefAngle != 0);
}

void ReadCorrectionSettings(DialogRef palette, PluginGlobals& globals) {
  for (const SettingField& field : kSettingFields) ReadField(palette, field, globals);
  ReadUseReferenceAngle(palette, globals);
}

}  // namespace contorneum
