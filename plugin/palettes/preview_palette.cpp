#include "palettes/preview_palette.h"

#include <cstdio>
#include <cstdlib>

#include "frame/about_box.h"
#include "frame/error_reporter.h"
#include "frame/help_pages.h"
#include "frame/host_suites.h"
#include "frame/menus.h"
#include "frame/resource_ids.h"
#include "palettes/palette_callback.h"
#include "palettes/palette_placement.h"
#include "preview/preview_refresh.h"
#include "tools/annotation_refresh.h"

namespace contorneum {

namespace {

enum PreviewItem : int32_t {
  kAreaItem = 1,
  kShowOriginalItem = 2,
  kShowPreviewItem = 3,
  kShowBoundsItem = 4,
  kZoomOutItem = 5,
  kZoomSliderItem = 6,
  kZoomInItem = 7,
};
constexpr int32_t kPreviewTipsList = 16250;  // tip of item n is string n
// The palette menu's entries.
constexpr int32_t kAboutEntry = 0;
constexpr int32_t kHelpEntry = 1;
// The stored "DockCode" before the palette was ever placed: the documented
// default of the preview palette's placement, opaque to the plug-in.
constexpr int32_t kDockCode = 269312;
// Below the preview area: its bottom line and the bar of the other items.
constexpr int32_t kBarHeight = 4 + 30;
constexpr ItemNumberFormat kZoomFormat = {0, kMaxPreviewZoom, 1, 4, kToolkitUnitNumber};

// The size box keeps the palette at least this large (dialog units); the bar
// below the area holds its items 8 units under the area, 16 high.
constexpr ViewPoint kMinimumSize = {206, 62};
constexpr ViewPoint kMaximumSize = {2048, 2048};
constexpr int32_t kBarItemsOffset = 8;
constexpr int32_t kBarItemHeight = 16;
constexpr int32_t kZoomInWidth = 20;
constexpr int32_t kEdgeMargin = 4;
constexpr int32_t kSliderGap = 2;

// The drag that scrolls the preview area: the last mouse position, in the
// area's coordinates (one unit per image pixel), and whether it moved.
ViewPoint gLastDragPoint{};
bool gDragging = false;

ItemRef Item(DialogRef palette, int32_t id) {
  return suites::Dialog()->GetItem(palette, id);
}

void ShowZoom(DialogRef palette, const PluginGlobals& globals) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(globals.previewZoom));
  if (ItemRef slider = Item(palette, kZoomSliderItem)) suites::Item()->SetText(slider, text);
  if (ItemRef out = Item(palette, kZoomOutItem)) suites::Item()->Enable(out, globals.previewZoom > 0);
  if (ItemRef in = Item(palette, kZoomInItem))
    suites::Item()->Enable(in, globals.previewZoom < kMaxPreviewZoom);
}

void ShowOptions(DialogRef palette, const PluginGlobals& globals) {
  if (ItemRef item = Item(palette, kShowOriginalItem))
    suites::Item()->SetBooleanValue(item, globals.ShowOriginal != 0);
  if (ItemRef item = Item(palette, kShowPreviewItem))
    suites::Item()->SetBooleanValue(item, globals.ShowPreview != 0);
  if (ItemRef item = Item(palette, kShowBoundsItem))
    suites::Item()->SetBooleanValue(item, globals.ShowPreviewBounds != 0);
}

int32_t ItemNumber(ItemRef item) {
  const DialogRef palette = suites::Item()->GetDialog(item);
  for (int32_t id = kAreaItem; id <= kZoomInItem; ++id) {
    if (Item(palette, id) == item) return id;
  }
  return 0;
}

// The area fills the palette's width and the height above the bar; the
// check boxes and Zoom out keep their left positions on the bar, Zoom in goes
// against the right and the slider fills the space between.
void LayOutPreviewPalette(DialogRef palette, ViewPoint size) {
  ItemRef area = Item(palette, kAreaItem);
  if (area == nullptr) return;
  const ViewRect areaBounds{0, 0, size.h, size.v - kBarHeight};
  suites::Item()->SetBounds(area, &areaBounds);
  const int32_t top = areaBounds.bottom + kBarItemsOffset;
  for (int32_t id = kShowOriginalItem; id <= kZoomInItem; ++id) {
    ItemRef item = Item(palette, id);
    if (item == nullptr) continue;
    ViewRect bounds{};
    suites::Item()->GetBounds(item, &bounds);
    bounds.top = top;
    bounds.bottom = top + kBarItemHeight;
    if (id == kZoomInItem) {
      bounds.right = size.h - kEdgeMargin;
      bounds.left = bounds.right - kZoomInWidth;
    }
    suites::Item()->SetBounds(item, &bounds);
  }
  ItemRef out = Item(palette, kZoomOutItem), slider = Item(palette, kZoomSliderItem);
  if (out == nullptr || slider == nullptr) return;
  ViewRect outBounds{}, sliderBounds{};
  suites::Item()->GetBounds(out, &outBounds);
  suites::Item()->GetBounds(slider, &sliderBounds);
  sliderBounds.left = outBounds.right + kSliderGap;
  sliderBounds.right = size.h - kEdgeMargin - kZoomInWidth - kSliderGap;
  suites::Item()->SetBounds(slider, &sliderBounds);
}

// The bounds annotator shows while the palette does and Show bounds is on.
ErrorCode ShowBoundsAnnotator(const PluginGlobals& globals, bool paletteShown) {
  if (globals.previewBoundsAnnotator == nullptr) return kNoError;
  const bool active = paletteShown && globals.ShowPreviewBounds != 0;
  if (ErrorCode error = suites::Annotator()->SetAnnotatorActive(globals.previewBoundsAnnotator, active))
    return error;
  gGlobals->AnnotationRefreshPending = 1;
  return RunAnnotationRefresh();
}

// Renders the picture when one was asked for (or none exists, or a drag
// moved it), undoes the temporary art the render made, then draws the
// cached image and the area's bottom line.
void DrawPreviewArea(ItemRef item, DrawerRef drawer) {
  const PaletteCallbackScope scope;
  if (!scope.ok() || gGlobals == nullptr) return;
  ErrorCode error = kNoError;
  if (PreviewImage() == nullptr || PreviewRenderNeeded() || gDragging) {
    SetPreviewComputing(true);
    error = RenderPreview();
    // The render disposed of its art; undoing puts back exactly what was
    // there, ids and selection included.
    const ErrorCode undone = suites::Undo()->UndoChanges();
    if (error == kNoError) error = undone;
    // The host sends no selection notification for changes a palette
    // procedure undid itself, so none will come to clear the flag.
    gTemporaryArtFlag = false;
    SetPreviewComputing(false);
    gDragging = false;
    if (error == kNoError) error = RunAnnotationRefresh();
  }
  const DrawerSuite& draw = *suites::Drawer();
  ViewRect bounds{};
  draw.GetBoundsRect(drawer, &bounds);
  if (ImageRef image = PreviewImage()) {
    const ViewPoint corner{bounds.left, bounds.top};
    draw.DrawImage(drawer, image, &corner);
  } else {
    draw.SetToolkitColor(drawer, kToolkitColorBackground);
    draw.FillRect(drawer, &bounds);
  }
  draw.SetToolkitColor(drawer, kToolkitColorBlack);
  const ViewRect line{bounds.left, bounds.bottom - 1, bounds.right, bounds.bottom};
  draw.FillRect(drawer, &line);
  (void)item;
  ReportError(gPluginRef, error);
}

// Dragging the picture scrolls it by the mouse's movement.
void TrackPreviewArea(ItemRef item, int32_t action, const ViewPoint* point) {
  const PaletteCallbackScope scope;
  if (!scope.ok() || gGlobals == nullptr || point == nullptr) return;
  if (action == kToolkitTrackDown) {
    gLastDragPoint = *point;
    return;
  }
  if (action != kToolkitTrackDrag && action != kToolkitTrackUp) return;
  const int32_t dx = point->h - gLastDragPoint.h, dy = point->v - gLastDragPoint.v;
  gLastDragPoint = *point;
  if (dx == 0 && dy == 0) return;
  gGlobals->previewScrollOffsets[0] += dx;
  gGlobals->previewScrollOffsets[1] += dy;
  gDragging = true;
  suites::Item()->Invalidate(item);
}

void NotifyPreviewItem(ItemRef item, ToolkitNotifierRef notifier) {
  const PaletteCallbackScope scope;
  if (!scope.ok() || gGlobals == nullptr) return;
  suites::Item()->DefaultNotify(item, notifier);
  if (!suites::ToolkitNotifier()->IsNotifierType(notifier, kToolkitUserChangedNotifier)) return;
  PluginGlobals& globals = *gGlobals;
  const DialogRef palette = suites::Item()->GetDialog(item);
  const bool on = suites::Item()->GetBooleanValue(item);
  switch (ItemNumber(item)) {
    case kShowOriginalItem:
      globals.ShowOriginal = on ? 1 : 0;
      // Something is always shown.
      if (globals.ShowOriginal == 0 && globals.ShowPreview == 0) globals.ShowPreview = 1;
      break;
    case kShowPreviewItem:
      globals.ShowPreview = on ? 1 : 0;
      if (globals.ShowOriginal == 0 && globals.ShowPreview == 0) globals.ShowOriginal = 1;
      break;
    case kShowBoundsItem:
      globals.ShowPreviewBounds = on ? 1 : 0;
      ReportError(gPluginRef, ShowBoundsAnnotator(globals, suites::Dialog()->IsVisible(palette)));
      break;
    case kZoomOutItem:
      if (globals.previewZoom > 0) --globals.previewZoom;
      break;
    case kZoomInItem:
      if (globals.previewZoom < kMaxPreviewZoom) ++globals.previewZoom;
      break;
    case kZoomSliderItem: {
      char text[32] = {};
      suites::Item()->GetText(item, text, static_cast<int32_t>(sizeof text));
      char* end = nullptr;
      const long zoom = std::strtol(text, &end, 10);
      if (end != text)
        globals.previewZoom = static_cast<int16_t>(zoom < 0                 ? 0
                                                   : zoom > kMaxPreviewZoom ? kMaxPreviewZoom
                                                                            : zoom);
      break;
    }
    default:
      return;
  }
  ShowOptions(palette, globals);
  ShowZoom(palette, globals);
  ReportError(gPluginRef, RefreshPreview());
}

void NotifyPreviewPalette(DialogRef palette, ToolkitNotifierRef notifier) {
  const PaletteCallbackScope scope;
  if (!scope.ok() || gGlobals == nullptr) return;
  suites::Dialog()->DefaultNotify(palette, notifier);
  const ToolkitNotifierSuite& notifiers = *suites::ToolkitNotifier();
  ErrorCode error = kNoError;
  if (notifiers.IsNotifierType(notifier, kToolkitShowWindowNotifier)) {
    error = SetMenuItemText(gPluginRef, gGlobals->previewMenuItem, kHidePreviewText);
    if (error == kNoError) error = RefreshPreview();
    if (error == kNoError) error = ShowBoundsAnnotator(*gGlobals, true);
  } else if (notifiers.IsNotifierType(notifier, kToolkitHideWindowNotifier)) {
    error = SetMenuItemText(gPluginRef, gGlobals->previewMenuItem, kShowPreviewText);
    if (error == kNoError) error = ShowBoundsAnnotator(*gGlobals, false);
  } else if (notifiers.IsNotifierType(notifier, kToolkitBoundsChangedNotifier)) {
    // A new size: a picture of the new area's size, from its start.
    ViewPoint size{};
    suites::Dialog()->GetSize(palette, &size);
    LayOutPreviewPalette(palette, size);
    DiscardPreviewImage();
    gGlobals->previewScrollOffsets[0] = 0;
    gGlobals->previewScrollOffsets[1] = 0;
    error = RefreshPreview();
    suites::Dialog()->Invalidate(palette);
  } else if (notifiers.IsNotifierType(notifier, kToolkitMenuChosenNotifier)) {
    const int32_t entry = suites::Dialog()->GetChosenMenuEntry(palette);
    if (entry == kAboutEntry) error = ShowAboutBox(gPluginRef);
    if (entry == kHelpEntry) error = OpenHelp(gPluginRef, HelpPageForTool(gGlobals->currentTool));
  }
  ReportError(gPluginRef, error);
}

ErrorCode InitialisePreviewPalette(DialogRef palette) {
  auto* globals = static_cast<PluginGlobals*>(suites::Dialog()->GetUserData(palette));
  if (globals == nullptr) return kBadParameterError;
  globals->previewPalette = palette;
  suites::Dialog()->SetNotifyProc(palette, NotifyPreviewPalette);
  for (int32_t id = kShowOriginalItem; id <= kZoomInItem; ++id) {
    if (ItemRef item = Item(palette, id)) suites::Item()->SetNotifyProc(item, NotifyPreviewItem);
  }
  if (ItemRef slider = Item(palette, kZoomSliderItem)) suites::Item()->SetNumberFormat(slider, &kZoomFormat);
  if (ItemRef area = Item(palette, kAreaItem)) {
    suites::Item()->SetDrawProc(area, DrawPreviewArea);
    suites::Item()->SetTrackProc(area, TrackPreviewArea);
  }
  ShowOptions(palette, *globals);
  ShowZoom(palette, *globals);
  for (int32_t id = kAreaItem; id <= kZoomInItem; ++id) {
    char tip[256] = {};
    ItemRef item = Item(palette, id);
    if (item == nullptr ||
        suites::ToolkitBasic()->GetIndexString(gPluginRef, kPreviewTipsList, id, tip, sizeof tip) != kNoError)
      continue;
    suites::Item()->SetTipString(item, tip);
  }
  ViewRect area{};
  if (ItemRef item = Item(palette, kAreaItem)) suites::Item()->GetBounds(item, &area);
  const PalettePlacement defaults{kDockGroupName, kDockCode, ViewPoint{area.right, area.bottom + kBarHeight},
                                  false};
  suites::SizeBox()->EnableSizeBox(palette, true);
  suites::SizeBox()->SetSizeConstraints(palette, kMinimumSize, kMaximumSize);
  const bool visible = ReadPlacement(palette, kPreviewPaletteName, defaults);
  ViewPoint size{};
  suites::Dialog()->GetSize(palette, &size);
  // A stored size the size box could not give is the default's.
  if (size.h < kMinimumSize.h || size.v < kMinimumSize.v || size.h > kMaximumSize.h ||
      size.v > kMaximumSize.v) {
    size = defaults.size;
    suites::Dialog()->SetSize(palette, size);
  }
  LayOutPreviewPalette(palette, size);
  if (visible) suites::Dialog()->Show(palette, true);
  return kNoError;
}

}  // namespace

ErrorCode CreatePreviewPalette(PluginRef plugin, PluginGlobals& globals) {
  if (globals.previewPalette != nullptr) return kNoError;
  DialogRef palette = suites::Dialog()->Create(plugin, kPreviewPaletteName, kPreviewDialogId,
                                               kDialogStyleFloating, InitialisePreviewPalette, &globals, 0);
  if (palette == nullptr) {
    globals.previewPalette = nullptr;
    return kNotFoundError;
  }
  return kNoError;
}

void DestroyPreviewPalette(PluginGlobals& globals) {
  const DialogRef palette = globals.previewPalette;
  if (palette == nullptr) return;
  SavePlacement(palette, kPreviewPaletteName);
  DiscardPreviewImage();
  suites::Dialog()->SetNotifyProc(palette, nullptr);
  suites::Dialog()->Destroy(palette);
  globals.previewPalette = nullptr;
}

}  // namespace contorneum
