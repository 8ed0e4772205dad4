#include "palettes/tool_settings_palette.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "frame/about_box.h"
#include "frame/error_reporter.h"
#include "frame/help_pages.h"
#include "frame/host_suites.h"
#include "frame/menus.h"
#include "frame/preferences.h"
#include "frame/resource_ids.h"
#include "frame/suite_table.h"
#include "palettes/colour_buttons.h"
#include "palettes/colour_drop.h"
#include "palettes/colour_rows.h"
#include "palettes/correction_pages.h"
#include "palettes/palette_callback.h"
#include "palettes/palette_placement.h"
#include "palettes/vectorize_page.h"
#include "preview/preview_refresh.h"

namespace contorneum {

namespace {

constexpr PalettePlacement kDefaultPlacement = {kDockGroupName, 334848, ViewPoint{208, 202}, true};
constexpr char kShowOptionsKey[] = "ShowOptions";
constexpr char kSizeKey[] = "Size";

// Entries of the palette's menu, separators counted.
enum PaletteMenuEntry : int32_t {
  kOptionsEntry = 0,  // "Hide Options" or "Show Options"
  kResetEntry = 1,
  kAboutEntry = 3,
  kHelpEntry = 4,
};
constexpr int32_t kHideOptionsText = 5;  // of the menu texts list; "Show Options" follows

// The width of the colour page with its options; the list box fills it.
constexpr int32_t kColourPageWidth = 208;
// Space below a page's last item: the colour page keeps room for its size box.
constexpr int32_t kColourPageMargin = 16;
constexpr int32_t kPageMargin = 4;
// Other pages are as wide as the widest page's last column (item 30).
constexpr int32_t kWidestColumnItem = 30;

// The colour page's items after a resize: the list fills the width down to
// the buttons' line, Delete color sits at the right end of that line and New
// color to its left, both above the size box. At the default size these are
// the resource's own bounds.
constexpr int32_t kSizeBoxSide = 16;
constexpr int32_t kColourButtonWidth = 20;
constexpr int32_t kColourButtonHeight = 16;
constexpr int32_t kColourButtonGap = 2;
constexpr int32_t kListToButtons = 4;
// The smallest colour page: the count field's line and two rows of colours.
constexpr ViewPoint kMinColourPageSize = {143, 96};
constexpr ViewPoint kMaxColourPageSize = {1024, 1024};

constexpr int32_t kMinColourCount = 2;
constexpr int32_t kMaxColourCount = 256;
constexpr size_t kColourCountTextSize = 64;
constexpr ItemNumberFormat kColourCountFormat = {kMinColourCount, kMaxColourCount, 1, 8, kToolkitUnitNumber};

struct PageItems {
  int32_t first;
  int32_t last;       // with options shown
  int32_t lastShort;  // with options hidden
};

// Items 1 to 54 by tool page; any other page shows item 55 alone.
constexpr PageItems kPages[kToolCount] = {
    {1, 12, 4}, {13, 19, 14}, {20, 20, 20}, {21, 30, 24}, {31, 40, 33}, {41, 47, 44}, {48, 54, 51},
};
constexpr PageItems kNoToolPage = {kNoToolHintItem, kNoToolHintItem, kNoToolHintItem};

const PageItems& PageOf(int32_t tool) {
  return tool >= 0 && tool < kToolCount ? kPages[tool] : kNoToolPage;
}

bool ColourPageWithOptions(const PluginGlobals& globals) {
  return globals.currentTool == kExtractColorsTool && globals.ShowOptions != 0;
}

void ShowColourCount(DialogRef palette, int32_t count) {
  ItemRef item = suites::Dialog()->GetItem(palette, kColourCountItem);
  if (item == nullptr) return;
  char text[16] = {};
  if (count == 0) {
    std::strncpy(text, kAutomaticColourCount, sizeof text - 1);
  } else {
    (void)suites::Lib()->FormatString(text, sizeof text, "%d", static_cast<int>(count));
  }
  suites::Item()->SetText(item, text);
  // "auto" is no number to step from.
  suites::Item()->EnableStepArrows(item, count != 0);
}

void ShowExtractSettings(DialogRef palette, const PluginGlobals& globals) {
  if (ItemRef item = suites::Dialog()->GetItem(palette, kAddClickedColourItem))
    suites::Item()->SetBooleanValue(item, globals.ExtractOneColor != 0);
  if (ItemRef item = suites::Dialog()->GetItem(palette, kExtractColoursItem))
    suites::Item()->SetBooleanValue(item, globals.ExtractOneColor == 0);
  ShowColourCount(palette, globals.ExtractNumColors);
}

// Every page's controls show the settings as they stand.
void ShowAllSettings(DialogRef palette, const PluginGlobals& globals) {
  ShowVectorizeSettings(palette, globals);
  ShowExtractSettings(palette, globals);
  ShowCorrectionSettings(palette, globals);
}

void ShowOptionsEntry(DialogRef palette, const PluginGlobals& globals) {
  char text[256] = {};
  const int32_t index = globals.ShowOptions != 0 ? kHideOptionsText : kHideOptionsText + 1;
  if (suites::ToolkitBasic()->GetIndexString(gPluginRef, kMenuTextsList, index, text, sizeof text) !=
      kNoError)
    return;
  suites::Dialog()->SetMenuEntryText(palette, kOptionsEntry, text);
}

// Right Drawing has neither options nor settings.
void UpdatePaletteMenu(DialogRef palette, const PluginGlobals& globals) {
  const bool settings = globals.currentTool != kRightDrawingTool;
  suites::Dialog()->EnableMenuEntry(palette, kOptionsEntry, settings);
  suites::Dialog()->EnableMenuEntry(palette, kResetEntry, settings);
  ShowOptionsEntry(palette, globals);
}

ErrorCode ChoosePaletteMenuEntry(DialogRef palette, int32_t entry) {
  PluginGlobals& globals = *gGlobals;
  switch (entry) {
    case kOptionsEntry:
      globals.ShowOptions = globals.ShowOptions != 0 ? 0 : 1;
      ShowOptionsEntry(palette, globals);
      return ShowToolPage(globals.currentTool);
    case kResetEntry:
      ResetToDefaults(globals);
      ShowAllSettings(palette, globals);
      return RefreshPreview();
    case kAboutEntry:
      return ShowAboutBox(gPluginRef);
    case kHelpEntry:
      return OpenHelp(gPluginRef, HelpPageForTool(globals.currentTool));
    default:
      return kNoError;
  }
}

// Value items store their value once the user has changed it.
void NotifyValueItem(ItemRef item, ToolkitNotifierRef notifier) {
  const PaletteCallbackScope scope;
  if (!scope.ok() || gGlobals == nullptr) return;
  suites::Item()->DefaultNotify(item, notifier);
  if (!suites::ToolkitNotifier()->IsNotifierType(notifier, kToolkitUserChangedNotifier)) return;
  DialogRef palette = suites::Item()->GetDialog(item);
  if (item == suites::Dialog()->GetItem(palette, kAddClickedColourItem)) {
    gGlobals->ExtractOneColor = 1;
    ShowExtractSettings(palette, *gGlobals);
  } else if (item == suites::Dialog()->GetItem(palette, kExtractColoursItem)) {
    gGlobals->ExtractOneColor = 0;
    ShowExtractSettings(palette, *gGlobals);
  } else if (item == suites::Dialog()->GetItem(palette, kColourCountItem)) {
    char text[kColourCountTextSize] = {};
    suites::Item()->GetText(item, text, static_cast<int32_t>(sizeof text));
    gGlobals->ExtractNumColors = ParseColourCount(text);
    ShowColourCount(palette, gGlobals->ExtractNumColors);
  }
}

// The colour page's list and buttons for a palette of size.
void LayOutColourPage(DialogRef palette, ViewPoint size) {
  ItemRef list = suites::Dialog()->GetItem(palette, kColourListItem);
  ItemRef remove = suites::Dialog()->GetItem(palette, kDeleteColourItem);
  ItemRef add = suites::Dialog()->GetItem(palette, kNewColourItem);
  if (list == nullptr || remove == nullptr || add == nullptr) return;
  const int32_t right = size.h - kPageMargin;
  const int32_t buttonsBottom = size.v - kSizeBoxSide;
  const int32_t buttonsTop = buttonsBottom - kColourButtonHeight;
  const ViewRect removeBounds{right - kColourButtonWidth, buttonsTop, right, buttonsBottom};
  const ViewRect addBounds{removeBounds.left - kColourButtonGap - kColourButtonWidth, buttonsTop,
                           removeBounds.left - kColourButtonGap, buttonsBottom};
  ViewRect listBounds{};
  suites::Item()->GetBounds(list, &listBounds);
  listBounds.right = right;
  listBounds.bottom = buttonsTop - kListToButtons;
  suites::Item()->SetBounds(list, &listBounds);
  suites::Item()->SetBounds(remove, &removeBounds);
  suites::Item()->SetBounds(add, &addBounds);
}

// Showing and hiding the palette changes the tools menu item's text; a shown
// palette shows its current page again.
void NotifyPalette(DialogRef palette, ToolkitNotifierRef notifier) {
  const PaletteCallbackScope scope;
  if (!scope.ok() || gGlobals == nullptr) return;
  suites::Dialog()->DefaultNotify(palette, notifier);
  ErrorCode error = kNoError;
  if (suites::ToolkitNotifier()->IsNotifierType(notifier, kToolkitShowWindowNotifier)) {
    error = SetMenuItemText(gPluginRef, gGlobals->toolsMenuItem, kHideToolsSettingsText);
    if (error == kNoError) error = ShowToolPage(gGlobals->currentTool);
  } else if (suites::ToolkitNotifier()->IsNotifierType(notifier, kToolkitHideWindowNotifier)) {
    error = SetMenuItemText(gPluginRef, gGlobals->toolsMenuItem, kShowToolsSettingsText);
  } else if (suites::ToolkitNotifier()->IsNotifierType(notifier, kToolkitBoundsChangedNotifier)) {
    if (ColourPageWithOptions(*gGlobals)) {
      ViewPoint size{};
      suites::Dialog()->GetSize(palette, &size);
      LayOutColourPage(palette, size);
      suites::Dialog()->Invalidate(palette);
    }
  } else if (suites::ToolkitNotifier()->IsNotifierType(notifier, kToolkitMenuOpenNotifier)) {
    UpdatePaletteMenu(palette, *gGlobals);
  } else if (suites::ToolkitNotifier()->IsNotifierType(notifier, kToolkitMenuChosenNotifier)) {
    // Outside any message: the entry point cannot report for us.
    ReportError(gPluginRef, ChoosePaletteMenuEntry(palette, suites::Dialog()->GetChosenMenuEntry(palette)));
    return;
  }
  (void)error;  // the menu text follows at the next show; nothing to report to
}

// Items without a string, or with an empty one, keep no tip.
void SetTips(DialogRef palette) {
  for (int32_t id = 1; id <= kLastPaletteItem; ++id) {
    ItemRef item = suites::Dialog()->GetItem(palette, id);
    if (item == nullptr) continue;
    char tip[256] = {};
    if (suites::ToolkitBasic()->GetIndexString(gPluginRef, kPaletteTipsList, id, tip, sizeof tip) !=
            kNoError ||
        tip[0] == '\0') {
      continue;
    }
    suites::Item()->SetTipString(item, tip);
  }
}

ErrorCode InitialisePalette(DialogRef palette) {
  auto* globals = static_cast<PluginGlobals*>(suites::Dialog()->GetUserData(palette));
  if (globals == nullptr) return kBadParameterError;
  globals->toolSettingsPalette = palette;
  globals->ShowOptions = 1;
  globals->currentTool = kNoTool;

  suites::Dialog()->SetNotifyProc(palette, NotifyPalette);
  for (int32_t id : {kAddClickedColourItem, kExtractColoursItem, kColourCountItem}) {
    if (ItemRef item = suites::Dialog()->GetItem(palette, id))
      suites::Item()->SetNotifyProc(item, NotifyValueItem);
  }
  if (ItemRef item = suites::Dialog()->GetItem(palette, kColourCountItem))
    suites::Item()->SetNumberFormat(item, &kColourCountFormat);
  ShowExtractSettings(palette, *globals);
  InstallVectorizePage(palette);
  InstallCorrectionPages(palette);
  InstallColourButtons(palette);
  SetTips(palette);
  if (ItemRef list = suites::Dialog()->GetItem(palette, kColourListItem)) {
    if (ListRef rows = suites::Item()->GetList(list)) suites::List()->SetEntryDrawProc(rows, DrawColourRow);
  }

  const bool visible = ReadPlacement(palette, kToolSettingsPaletteName, kDefaultPlacement);
  // A stored size that only the colour page can have (the other pages are
  // narrower than its smallest) is the one the user gave it: its list and
  // buttons are laid out for it.
  ViewPoint stored{};
  if (suites::Preference()->GetPointPreference(kToolSettingsPaletteName, kSizeKey, &stored) == kNoError &&
      stored.h >= kMinColourPageSize.h && stored.v >= kMinColourPageSize.v &&
      stored.h <= kMaxColourPageSize.h && stored.v <= kMaxColourPageSize.v) {
    LayOutColourPage(palette, stored);
  }
  globals->ShowOptions = ReadBooleanPreference(kToolSettingsPaletteName, kShowOptionsKey, true) ? 1 : 0;
  UpdatePaletteMenu(palette, *globals);
  if (visible) suites::Dialog()->Show(palette, true);
  return RegisterColourDropTarget(palette);
}

// The bottom (or right) edge of an item in dialog units; fallback when the
// palette has no such item.
int32_t ItemEdge(DialogRef palette, int32_t itemId, bool bottom, int32_t fallback) {
  ItemRef item = suites::Dialog()->GetItem(palette, itemId);
  if (item == nullptr) return fallback;
  ViewRect bounds{};
  suites::Item()->GetBounds(item, &bounds);
  return bottom ? bounds.bottom : bounds.right;
}

}  // namespace

int32_t ParseColourCount(const char* text) {
  if (text == nullptr) return 0;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || errno != 0) return 0;  // "auto", or no number at all
  if (value < kMinColourCount) return kMinColourCount;
  if (value > kMaxColourCount) return kMaxColourCount;
  return static_cast<int32_t>(value);
}

ErrorCode CreateToolSettingsPalette(PluginRef plugin, PluginGlobals& globals) {
  if (globals.toolSettingsPalette != nullptr) return kNoError;
  // The palette holds the suites and the module's resources while it lives,
  // so that its procedures can run between messages.
  if (ErrorCode error = AcquireSuites(globals.basicServices)) {
    (void)ReleaseSuites(globals.basicServices);
    return error;
  }
  if (ErrorCode error = suites::Access()->AcquirePluginAccess(plugin, &globals.pluginAccess)) {
    globals.pluginAccess = nullptr;
    (void)ReleaseSuites(globals.basicServices);
    return error;
  }
  DialogRef palette = suites::Dialog()->Create(plugin, kToolSettingsPaletteName, kToolSettingsDialogId,
                                               kDialogStyleFloating, InitialisePalette, &globals, 0);
  if (palette == nullptr) {
    globals.toolSettingsPalette = nullptr;
    (void)suites::Access()->ReleasePluginAccess(globals.pluginAccess);
    globals.pluginAccess = nullptr;
    (void)ReleaseSuites(globals.basicServices);
    return kNotFoundError;
  }
  return ShowToolPage(kNoTool);
}

void DestroyToolSettingsPalette(PluginGlobals& globals) {
  const DialogRef palette = globals.toolSettingsPalette;
  if (palette == nullptr) return;
  RevokeColourDropTarget(palette);
  SavePlacement(palette, kToolSettingsPaletteName);
  (void)suites::Preference()->PutBooleanPreference(kToolSettingsPaletteName, kShowOptionsKey,
                                                   globals.ShowOptions != 0);
  if (ItemRef item = suites::Dialog()->GetItem(palette, kColourCountItem)) {
    char text[kColourCountTextSize] = {};
    suites::Item()->GetText(item, text, static_cast<int32_t>(sizeof text));
    globals.ExtractNumColors = ParseColourCount(text);
  }
  if (ItemRef item = suites::Dialog()->GetItem(palette, kAddClickedColourItem))
    globals.ExtractOneColor = suites::Item()->GetBooleanValue(item) ? 1 : 0;
  ReadVectorizeSettings(palette, globals);
  ReadCorrectionSettings(palette, globals);

  // The palette goes without notifying its own procedure.
  suites::Dialog()->SetNotifyProc(palette, nullptr);
  suites::Dialog()->Destroy(palette);
  globals.toolSettingsPalette = nullptr;
  if (globals.pluginAccess != nullptr) (void)suites::Access()->ReleasePluginAccess(globals.pluginAccess);
  globals.pluginAccess = nullptr;
  (void)ReleaseSuites(globals.basicServices);
}

ErrorCode ShowToolPage(int32_t tool) {
  if (gGlobals == nullptr || gGlobals->toolSettingsPalette == nullptr) return kNoError;
  PluginGlobals& globals = *gGlobals;
  const DialogRef palette = globals.toolSettingsPalette;
  globals.currentTool = tool >= 0 && tool < kToolCount ? tool : kNoTool;

  // The settings may have changed since the page was last shown (a reset,
  // the command line).
  ShowAllSettings(palette, globals);
  UpdatePaletteMenu(palette, globals);
  const PageItems& page = PageOf(globals.currentTool);
  const int32_t last = globals.ShowOptions != 0 ? page.last : page.lastShort;
  for (int32_t id = 1; id <= kLastPaletteItem; ++id) {
    if (ItemRef item = suites::Dialog()->GetItem(palette, id))
      suites::Item()->Show(item, id >= page.first && id <= last);
  }

  // Only the colour page grows with its list; its size is the one its items
  // were last laid out for.
  const bool colourPage = ColourPageWithOptions(globals);
  suites::SizeBox()->EnableSizeBox(palette, colourPage);
  if (colourPage) suites::SizeBox()->SetSizeConstraints(palette, kMinColourPageSize, kMaxColourPageSize);
  const int32_t bottom = ItemEdge(palette, last, true, 0) + (colourPage ? kColourPageMargin : kPageMargin);
  const int32_t width =
      colourPage ? ItemEdge(palette, kColourListItem, false, kColourPageWidth - kPageMargin) + kPageMargin
                 : ItemEdge(palette, kWidestColumnItem, false, kColourPageWidth - kPageMargin) + kPageMargin;
  suites::Dialog()->SetSize(palette, ViewPoint{width, bottom});

  if (colourPage) {
    if (ErrorCode error = SynchroniseColourRows()) return error;
  }
  globals.previewScrollOffsets[0] = 0;
  globals.previewScrollOffsets[1] = 0;
  if (ErrorCode error = RefreshPreview()) return error;
  suites::Dialog()->Invalidate(palette);
  return kNoError;
}

}  // namespace contorneum
