/*
 * Handles user changes on the colour list's two buttons and on its rows, keeping the list of
 * entries in gColorList, the rows that show it and the preview in step. InstallColourButtons
 * connects the notify procedures, which pass a user change on to NewColour, DeleteSelectedColours
 * or EditColourRow and report the error that comes back. Row index and entry index are used
 * interchangeably, so a deletion has to take the same position out of both. Declining the picker
 * or the confirmation returns kNoError before the list is touched.
 */
#include "palettes/colour_buttons.h"

#include "colours/colour_list.h"
#include "frame/error_reporter.h"
#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "palettes/colour_rows.h"
#include "palettes/palette_callback.h"
#include "palettes/tool_settings_palette.h"
#include "preview/preview_refresh.h"
#include "raster/handle_array.h"

namespace contorneum {

namespace {

ListRef RowsOf(DialogRef palette) {
  ItemRef item = suites::Dialog()->GetItem(palette, kColourListItem);
  return item != nullptr ? suites::Item()->GetList(item) : nullptr;
}

// Derives the button's state from the current selection, so it has to be called again after
// whatever may change that selection. A missing list counts as nothing selected and disables the
// button.
void EnableDelete(DialogRef palette) {
  ItemRef button = suites::Dialog()->GetItem(palette, kDeleteColourItem);
  const ListRef rows = RowsOf(palette);
  if (button == nullptr) return;
  suites::Item()->Enable(button, rows != nullptr && suites::List()->NumberOfSelectedEntries(rows) > 0);
}

// Black, the colour a new one starts from when the document paints no fill.
HostColor Black() {
  HostColor black{};
  black.kind = kColorKindGrey;
  black.c.grey.grey = 1;
  return black;
}

// The default handling runs for every notification, but only a user change goes on to the picker.
// The scope has to be ok before any suite is called, and it stays open until the work is done.
void NotifyNewColour(ItemRef item, ToolkitNotifierRef notifier) {
  const PaletteCallbackScope scope;
  if (!scope.ok() || gGlobals == nullptr) return;
  suites::Item()->DefaultNotify(item, notifier);
  if (!suites::ToolkitNotifier()->IsNotifierType(notifier, kToolkitUserChangedNotifier)) return;
  ReportError(gPluginRef, NewColour(suites::Item()->GetDialog(item)));
}

void NotifyDeleteColours(ItemRef item, ToolkitNotifierRef notifier) {
  const PaletteCallbackScope scope;
  if (!scope.ok() || gGlobals == nullptr) return;
  suites::Item()->DefaultNotify(item, notifier);
  if (!suites::ToolkitNotifier()->IsNotifierType(notifier, kToolkitUserChangedNotifier)) return;
  // Holding the option key skips the confirmation dialog.
  const bool skip = (suites::Tracker()->GetNotifierFlags(notifier) & kTrackerFlagOption) != 0;
  ReportError(gPluginRef, DeleteSelectedColours(suites::Item()->GetDialog(item), skip));
}

// A selection change enables Delete color; a double click (or the option
// flag) on a selected row edits its colour.
void NotifyColourRows(ItemRef item, ToolkitNotifierRef notifier) {
  const PaletteCallbackScope scope;
  if (!scope.ok() || gGlobals == nullptr) return;
  suites::Item()->DefaultNotify(item, notifier);
  if (!suites::ToolkitNotifier()->IsNotifierType(notifier, kToolkitUserChangedNotifier)) return;
  const DialogRef palette = suites::Item()->GetDialog(item);
  // Done before the flags are looked at, because a plain click returns just below and still
  // changes the selection.
  EnableDelete(palette);
  const uint32_t flags = suites::Tracker()->GetNotifierFlags(notifier);
  if ((flags & (kTrackerFlagOption | kTrackerFlagDoubleClick)) == 0) return;
  const ListRef rows = suites::Item()->GetList(item);
  // Editing needs exactly one selected row: with two selected, an option click only updates the
  // button.
  if (rows == nullptr || suites::List()->NumberOfSelectedEntries(rows) != 1) return;
  const int32_t index = suites::Entry()->GetIndex(suites::List()->IndexSelectedEntry(rows, 0));
  ReportError(gPluginRef, EditColourRow(palette, index));
}

}  // namespace

void InstallColourButtons(DialogRef palette) {
  if (ItemRef item = suites::Dialog()->GetItem(palette, kNewColourItem))
    suites::Item()->SetNotifyProc(item, NotifyNewColour);
  if (ItemRef item = suites::Dialog()->GetItem(palette, kDeleteColourItem))
    suites::Item()->SetNotifyProc(item, NotifyDeleteColours);
  if (ItemRef item = suites::Dialog()->GetItem(palette, kColourListItem))
    suites::Item()->SetNotifyProc(item, NotifyColourRows);
  EnableDelete(palette);
}

ErrorCode NewColour(DialogRef palette) {
  if (ErrorCode error = EnsureColorList()) return error;
  PathStyle style{};
  ColorEntry start{};
  // Black stays in place both when the current style can't be read and when its fill is not
  // painted.
  start.color = Black();
  if (suites::PathStyle()->GetCurrentPathStyle(&style) == kNoError && style.fillPaint)
    start.color = style.fillColor;
  ColorEntry picked{};
  bool confirmed = false;
  if (ErrorCode error = EditColor(start, &picked, &confirmed)) return error;
  if (!confirmed) return kNoError;
  picked.name[0] = '\0';  // named from the colour at insertion
  int32_t position = kAppendPosition;
  if (ErrorCode error = InsertColorEntry(gColorList, picked, &position)) return error;
  // The rows have to match the list before EnableDelete counts the selected ones.
  if (ErrorCode error = SynchroniseColourRows()) return error;
  EnableDelete(palette);
  return RefreshPreview();
}

ErrorCode DeleteSelectedColours(DialogRef palette, bool skipConfirmation) {
  const ListRef rows = RowsOf(palette);
  if (rows == nullptr || suites::List()->NumberOfSelectedEntries(rows) == 0) return kNoError;
  if (!skipConfirmation) {
    const int32_t answer = suites::Dialog()->Modal(
        gPluginRef, kConfirmDeleteDialogName, kConfirmDeleteDialogId, kDialogStyleModal, nullptr, nullptr, 0);
    if (answer != kConfirmDeleteButton) return kNoError;
  }
  // The count is fixed up front, while each pass asks again for the first selected row, since a
  // removal shifts the rows below it. With rows 1 and 3 selected, the first pass removes 1, old
  // row 3 becomes 2, and the second pass removes row and entry 2.
  for (int32_t count = suites::List()->NumberOfSelectedEntries(rows); count > 0; --count) {
    const int32_t index = suites::Entry()->GetIndex(suites::List()->IndexSelectedEntry(rows, 0));
    // Stops before a negative index could become a negative byte offset into the list.
    if (index < 0) break;
    suites::List()->RemoveEntry(rows, index);
    if (gColorList != 0) {
      if (ErrorCode error =
              DeleteBytesAt(gColorList, static_cast<int64_t>(index) * sizeof(ColorEntry), sizeof(ColorEntry)))
        return error;
    }
  }
  // A row's identifier is its index, which the rows below a deleted one lost.
  for (int32_t index = 0; index < suites::List()->NumberOfEntries(rows); ++index)
    suites::Entry()->SetID(suites::List()->IndexEntry(rows, index), index);
  EnableDelete(palette);
  suites::Dialog()->Invalidate(palette);
  return RefreshPreview();
}

ErrorCode EditColourRow(DialogRef palette, int32_t index) {
  ColorEntry entry{};
  if (ErrorCode error = GetColorEntry(gColorList, index, &entry)) return error;
  ColorEntry edited{};
  bool confirmed = false;
  if (ErrorCode error = EditColor(entry, &edited, &confirmed)) return error;
  if (!confirmed) return kNoError;
  if (ErrorCode error = SetColorEntry(gColorList, index, edited)) return error;
  // The entry keeps its index, so a redraw is enough and no row needs a new identifier.
  suites::Dialog()->Invalidate(palette);
  return RefreshPreview();
}

}  // namespace contorneum
