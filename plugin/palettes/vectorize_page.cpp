/*
 * Connects one page of palette items to the settings in PluginGlobals, in both directions.
 * Installation gives the items their number formats and one shared notify procedure, then shows
 * the current settings. After a user change that procedure finds the item's number, stores the new
 * value in gGlobals and writes all settings back to the page. Reading the whole page at once is a
 * separate path, which the palette takes before it is destroyed.
 */
#include "palettes/vectorize_page.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "frame/error_reporter.h"
#include "frame/host_suites.h"
#include "frame/preferences.h"
#include "palettes/correction_pages.h"
#include "palettes/palette_callback.h"
#include "preview/preview_refresh.h"

namespace contorneum {

namespace {

// The tolerance is a distance in raster pixels: below half a pixel the
// outline would follow every pixel step, above 10 it loses the shapes.
constexpr ItemNumberFormat kPixelThresholdFormat = {0.5, 10, 0.1, 0.5, kToolkitUnitNumber};
// Ignore Dust counts pixels: whole numbers, no upper bound of its own.
constexpr ItemNumberFormat kMinPathSurfaceFormat = {0, 2147483647.0, 1, 10, kToolkitUnitNumber};

constexpr int32_t kMethodCount = 3;

// The format %.6g drops trailing zeros, so 2.0 is shown as "2" and 0.5 as "0.5".
void ShowNumber(DialogRef palette, int32_t itemId, double value) {
  ItemRef item = suites::Dialog()->GetItem(palette, itemId);
  if (item == nullptr) return;
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  suites::Item()->SetText(item, text);
}

void Check(DialogRef palette, int32_t itemId, bool checked) {
  if (ItemRef item = suites::Dialog()->GetItem(palette, itemId))
    suites::Item()->SetBooleanValue(item, checked);
}

// An item does not bring its number along, so its reference is compared with each item of the page
// in turn. The page's numbers must therefore run without a gap from the threshold to the white
// item.
int32_t ItemNumber(ItemRef item) {
  const DialogRef palette = suites::Item()->GetDialog(item);
  for (int32_t id = kPixelThresholdItem; id <= kIncludeWhiteItem; ++id) {
    if (suites::Dialog()->GetItem(palette, id) == item) return id;
  }
  // For an item of another page; the caller then changes no setting.
  return 0;
}

// Empty when the text gives no value under the format; callers then keep the setting they have.
std::optional<double> FieldValue(ItemRef item, const ItemNumberFormat& format) {
  char text[64] = {};
  suites::Item()->GetText(item, text, static_cast<int32_t>(sizeof text));
  return ParseSettingText(text, format);
}

// Every change is stored and the page shows the settings again, since one
// choice may change others (the method and nested-areas rules); the method alone
// changes what the preview classifies.
void NotifyVectorizeItem(ItemRef item, ToolkitNotifierRef notifier) {
  const PaletteCallbackScope scope;
  if (!scope.ok() || gGlobals == nullptr) return;
  // Default handling runs for every notification, including those the next line filters out.
  suites::Item()->DefaultNotify(item, notifier);
  if (!suites::ToolkitNotifier()->IsNotifierType(notifier, kToolkitUserChangedNotifier)) return;
  PluginGlobals& globals = *gGlobals;
  const int32_t id = ItemNumber(item);
  bool refresh = false;
  if (id == kPixelThresholdItem) {
    if (const std::optional<double> value = FieldValue(item, kPixelThresholdFormat))
      globals.PixelThreshold = *value;
  } else if (id == kMinPathSurfaceItem) {
    // The cast cuts off any fraction left in the value: 12.7 would be stored as 12.
    if (const std::optional<double> value = FieldValue(item, kMinPathSurfaceFormat))
      globals.MinPathSurface = static_cast<int32_t>(*value);
  } else if (id >= kFirstMethodItem && id < kFirstMethodItem + kMethodCount) {
    // The offset from the first method item is the method itself: the second item gives 1, the
    // third 2.
    ApplyMethodChoice(globals, id - kFirstMethodItem);
    refresh = true;
  } else if (id == kTrapItem || id == kOverlapItem) {
    // Two items share one setting: Trap stands for TrapColors 1, Overlap for 0.
    ApplyNestedAreasChoice(globals, id == kTrapItem ? 1 : 0);
  } else if (id == kIncludeWhiteItem) {
    globals.IncludeWhite = suites::Item()->GetBooleanValue(item) ? 1 : 0;
  }
  // This also replaces text that gave no value with the number still stored.
  ShowVectorizeSettings(suites::Item()->GetDialog(item), globals);
  // A notify procedure returns nothing, so an error of the refresh is reported here.
  if (refresh) ReportError(gPluginRef, RefreshPreview());
}

}  // namespace

// Null marks an item that takes no number, which lets installation skip its format.
const ItemNumberFormat* FormatOfVectorizeField(int32_t item) {
  if (item == kPixelThresholdItem) return &kPixelThresholdFormat;
  if (item == kMinPathSurfaceItem) return &kMinPathSurfaceFormat;
  return nullptr;
}

void InstallVectorizePage(DialogRef palette) {
  const ItemSuite& items = *suites::Item();
  for (int32_t id = kPixelThresholdItem; id <= kIncludeWhiteItem; ++id) {
    ItemRef item = suites::Dialog()->GetItem(palette, id);
    if (item == nullptr) continue;
    if (const ItemNumberFormat* format = FormatOfVectorizeField(id)) items.SetNumberFormat(item, format);
    items.SetNotifyProc(item, NotifyVectorizeItem);
  }
  // The settings come from the palette's user data, the same object that was passed at its
  // creation.
  if (const auto* globals = static_cast<const PluginGlobals*>(suites::Dialog()->GetUserData(palette)))
    ShowVectorizeSettings(palette, *globals);
}

void ShowVectorizeSettings(DialogRef palette, const PluginGlobals& globals) {
  ShowNumber(palette, kPixelThresholdItem, globals.PixelThreshold);
  ShowNumber(palette, kMinPathSurfaceItem, globals.MinPathSurface);
  for (int32_t method = 0; method < kMethodCount; ++method)
    Check(palette, kFirstMethodItem + method, globals.Method == method);
  Check(palette, kTrapItem, globals.TrapColors != 0);
  Check(palette, kOverlapItem, globals.TrapColors == 0);
  Check(palette, kIncludeWhiteItem, globals.IncludeWhite != 0);
}

// Values are stored directly, without the rules applied to a user's choice. A missing item or
// unusable text leaves its setting as it was.
void ReadVectorizeSettings(DialogRef palette, PluginGlobals& globals) {
  if (ItemRef item = suites::Dialog()->GetItem(palette, kPixelThresholdItem)) {
    if (const std::optional<double> value = FieldValue(item, kPixelThresholdFormat))
      globals.PixelThreshold = *value;
  }
  if (ItemRef item = suites::Dialog()->GetItem(palette, kMinPathSurfaceItem)) {
    if (const std::optional<double> value = FieldValue(item, kMinPathSurfaceFormat))
      globals.MinPathSurface = static_cast<int32_t>(*value);
  }
  // With no method item checked, Method keeps its value.
  for (int32_t method = 0; method < kMethodCount; ++method) {
    ItemRef item = suites::Dialog()->GetItem(palette, kFirstMethodItem + method);
    if (item != nullptr && suites::Item()->GetBooleanValue(item)) globals.Method = method;
  }
  // Overlap needs no reading, since an unchecked Trap already means 0.
  if (ItemRef item = suites::Dialog()->GetItem(palette, kTrapItem))
    globals.TrapColors = suites::Item()->GetBooleanValue(item) ? 1 : 0;
  if (ItemRef item = suites::Dialog()->GetItem(palette, kIncludeWhiteItem))
    globals.IncludeWhite = suites::Item()->GetBooleanValue(item) ? 1 : 0;
}

}  // namespace contorneum
