/*
 * Lets a colour be dragged onto the palette's colour list and inserted between its rows. A single
 * reference-counted target serves the process: InitializeDragAndDrop makes it,
 * RegisterColourDropTarget ties it to one palette, and revoking and uninitializing undo those
 * steps. During a drag, Enter decides whether the data is acceptable and notes its format, Over
 * keeps the frame and insertion marker current, and Leave or Drop clears that state. Drop acts
 * only on what Enter and the last Over recorded, then inserts the entry and its row at the same
 * index.
 */
#include "palettes/colour_drop.h"

#include <cstring>

#include "colours/colour_list.h"
#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "palettes/colour_rows.h"
#include "palettes/palette_callback.h"
#include "palettes/tool_settings_palette.h"

namespace contorneum {

namespace {

constexpr int32_t kMarkerHeight = 2;  // units of the insertion bar

// The one target of the process and the state of the drag over it.
struct ColourDropTarget {
  // The target deletes itself when this reaches zero; one reference belongs to gDropTarget from
  // creation until UninitializeDragAndDrop.
  int32_t references = 0;
  // Null while no palette is registered, which is also what allows a new registration.
  DialogRef palette = nullptr;
  bool accepted = false;
  int32_t format = 0;       // kDropFormatSwatch or kDropFormatColour once accepted
  bool frameDrawn = false;  // the pointer is over the list
  int32_t marker = -1;      // insertion index shown, -1 for none
};

ColourDropTarget* gDropTarget = nullptr;

ItemRef ListItem(DialogRef palette) {
  return suites::Dialog()->GetItem(palette, kColourListItem);
}

ViewRect Bounds(ItemRef item) {
  ViewRect bounds{};
  suites::Item()->GetBounds(item, &bounds);
  return bounds;
}

// The first row's rectangle in the list box, or a row's height of the box
// when it has no rows.
ViewRect FirstRowBounds(ListRef rows, const ViewRect& list) {
  // Relative to the list box, not the dialog, so callers add list.top or list.left. The fallback
  // height of 16 keeps an empty list from giving a zero row height.
  ViewRect row{0, 0, list.right - list.left, 16};
  if (EntryRef first = suites::List()->IndexEntry(rows, 0)) suites::Entry()->GetBounds(first, &row);
  return row;
}

// The list's rectangle narrowed to a row's width plus one.
ViewRect HotRect(DialogRef palette) {
  ItemRef item = ListItem(palette);
  const ViewRect list = Bounds(item);
  const ViewRect row = FirstRowBounds(suites::Item()->GetList(item), list);
  ViewRect hot = list;
  // Narrows the box, never widens it. With the list from 10 to 210 and a row 180 wide, the right
  // edge becomes 191, leaving out the strip beside the rows.
  if (hot.right > list.left + (row.right - row.left) + 1) hot.right = list.left + (row.right - row.left) + 1;
  return hot;
}

bool Inside(const ViewRect& rect, ViewPoint point) {
  // Right and bottom edges are outside.
  return point.h >= rect.left && point.h < rect.right && point.v >= rect.top && point.v < rect.bottom;
}

int32_t InsertionAt(DialogRef palette, ViewPoint point) {
  ItemRef item = ListItem(palette);
  const ListRef rows = suites::Item()->GetList(item);
  const ViewRect list = Bounds(item);
  const ViewRect row = FirstRowBounds(rows, list);
  return ColourInsertionIndex(point.v, list.top + row.top, row.bottom - row.top,
                              suites::List()->NumberOfEntries(rows));
}

// Shows the frame and the marker as the target's state says.
void ShowFeedback(const ColourDropTarget& target) {
  // Null rectangles clear both frame and marker, so resetting the state and then calling this
  // wipes the feedback.
  if (!target.frameDrawn) {
    suites::DropTarget()->SetFeedback(target.palette, nullptr, nullptr);
    return;
  }
  ItemRef item = ListItem(target.palette);
  const ListRef rows = suites::Item()->GetList(item);
  const ViewRect list = Bounds(item);
  const ViewRect frame{list.left + 1, list.top + 1, list.right - 1, list.bottom - 1};
  if (target.marker < 0) {
    suites::DropTarget()->SetFeedback(target.palette, &frame, nullptr);
    return;
  }
  const ViewRect first = FirstRowBounds(rows, list);
  const int32_t height = first.bottom - first.top;
  // At the top of the row at the index, or at the bottom of the last row.
  const int32_t count = suites::List()->NumberOfEntries(rows);
  const int32_t edge = list.top + first.top + height * target.marker;
  // An index equal to the row count would put the bar below the last row, so it is pulled up by
  // its own height. With 3 rows of 16 starting at 100, marker 1 is drawn at 116 and marker 3 at
  // 146, not 148. An empty list keeps its marker 0 at the top edge.
  const int32_t top = target.marker < count || count == 0 ? edge : edge - kMarkerHeight;
  const ViewRect marker{list.left + first.left, top, list.left + first.right, top + kMarkerHeight};
  suites::DropTarget()->SetFeedback(target.palette, &frame, &marker);
}

void ResetDrag(ColourDropTarget& target) {
  target.accepted = false;
  target.format = 0;
  target.frameDrawn = false;
  target.marker = -1;
}

void AddReference(void* target) {
  ++static_cast<ColourDropTarget*>(target)->references;
}

void ReleaseReference(void* target) {
  auto* drop = static_cast<ColourDropTarget*>(target);
  // While other references remain, the object and gDropTarget stay as they are; the last release
  // clears the global before deleting, so a later InitializeDragAndDrop can make a new target.
  if (--drop->references > 0) return;
  if (drop == gDropTarget) gDropTarget = nullptr;
  delete drop;
}

ErrorCode Enter(void* opaque, DialogRef dialog, DropDataRef data, ViewPoint /*point*/, int32_t* effect) {
  auto& target = *static_cast<ColourDropTarget*>(opaque);
  const PaletteCallbackScope scope;
  // Clearing comes before the checks, so a refused drag leaves accepted false and the later Over
  // and Drop calls do nothing with it.
  ResetDrag(target);
  if (effect != nullptr) *effect = kDropEffectNone;
  if (!scope.ok() || gGlobals == nullptr) return kBadParameterError;
  const PluginGlobals& globals = *gGlobals;
  // The drag is taken only while the extract colours tool is current with its options shown, and
  // only over the visible palette this target was registered for.
  if (globals.currentTool != kExtractColorsTool || globals.ShowOptions == 0 || dialog != target.palette ||
      dialog != globals.toolSettingsPalette || !suites::Dialog()->IsVisible(dialog)) {
    return kBadParameterError;
  }
  int32_t size = 0;
  // Called without a buffer: only whether the data can be had matters, and size is not used.
  if (suites::DropTarget()->GetData(data, kDropFormatColourDrag, nullptr, 0, &size) != kNoError)
    return kBadParameterError;
  // The swatch format wins when the data offers both.
  if (suites::DropTarget()->HasFormat(data, kDropFormatSwatch)) {
    target.format = kDropFormatSwatch;
  } else if (suites::DropTarget()->HasFormat(data, kDropFormatColour)) {
    target.format = kDropFormatColour;
  } else {
    return kBadParameterError;
  }
  target.accepted = true;
  if (effect != nullptr) *effect = kDropEffectCopy;
  return kNoError;
}

ErrorCode Over(void* opaque, ViewPoint point, int32_t* effect) {
  auto& target = *static_cast<ColourDropTarget*>(opaque);
  const PaletteCallbackScope scope;
  if (effect != nullptr) *effect = kDropEffectNone;
  if (!scope.ok() || !target.accepted) return kNoError;
  const bool inside = Inside(HotRect(target.palette), point);
  target.frameDrawn = inside;
  // Outside the hot rectangle the marker goes back to -1, and ShowFeedback then removes the frame
  // as well.
  target.marker = inside ? InsertionAt(target.palette, point) : -1;
  if (inside && effect != nullptr) *effect = kDropEffectCopy;
  ShowFeedback(target);
  return kNoError;
}

void Leave(void* opaque) {
  auto& target = *static_cast<ColourDropTarget*>(opaque);
  const PaletteCallbackScope scope;
  ResetDrag(target);
  if (scope.ok() && target.palette != nullptr) ShowFeedback(target);
}

ErrorCode Drop(void* opaque, DropDataRef data, ViewPoint point, int32_t* effect) {
  auto& target = *static_cast<ColourDropTarget*>(opaque);
  const PaletteCallbackScope scope;
  if (effect != nullptr) *effect = kDropEffectNone;
  // Both values are read before ResetDrag wipes them. A drop needs an accepted drag whose last
  // Over was inside the hot rectangle.
  const bool ready = target.accepted && target.frameDrawn;
  const int32_t format = target.format;
  ResetDrag(target);
  if (!scope.ok()) return kBadParameterError;
  ShowFeedback(target);
  if (!ready) return kNoError;

  const DialogRef palette = target.palette;
  // Worked out again from the drop point, as the reset has already cleared the stored marker.
  int32_t position = InsertionAt(palette, point);
  ColorEntry entry{};  // an empty name: the list names it
  int32_t size = 0;
  // The colour itself is read in the colour format for either kind of drag; a swatch drag must
  // also still supply its swatch data.
  if (suites::DropTarget()->GetData(data, kDropFormatColour, &entry.color, sizeof entry.color, &size) !=
      kNoError)
    return kBadParameterError;
  if (effect != nullptr) *effect = kDropEffectCopy;
  if (format == kDropFormatSwatch &&
      suites::DropTarget()->GetData(data, kDropFormatSwatch, nullptr, 0, &size) != kNoError)
    return kBadParameterError;

  if (ErrorCode error = EnsureColorList()) return error;
  const ListRef rows = suites::Item()->GetList(ListItem(palette));
  // Hands over the address of the global, not the handle, so the pointer stays good if gColorList
  // is later given another handle.
  suites::List()->SetUserData(rows, &gColorList);
  // Position goes in by address, and the row below is inserted at whatever value it holds
  // afterwards, so row and entry share an index.
  if (ErrorCode error = InsertColorEntry(gColorList, entry, &position)) return error;
  EntryRef row = suites::List()->InsertEntry(rows, position);
  if (row == nullptr) return kOutOfMemoryError;
  // A row's identifier is its index: the rows below the new one moved down.
  for (int32_t index = position; index < suites::List()->NumberOfEntries(rows); ++index)
    suites::Entry()->SetID(suites::List()->IndexEntry(rows, index), index);
  suites::Dialog()->Invalidate(palette);
  return kNoError;
}

constexpr DropTargetProcs kProcs = {AddReference, ReleaseReference, Enter, Over, Leave, Drop};

}  // namespace

// Picks the gap nearest to v: the upper half of a row gives its own index, the lower half the next
// one. With listTop 100, height 16 and 3 rows, v 107 gives 0 and v 108 gives 1. Above the list the
// result is 0, below it the row count, so it stays within 0 to rowCount.
int32_t ColourInsertionIndex(int32_t v, int32_t listTop, int32_t rowHeight, int32_t rowCount) {
  if (rowCount <= 0 || rowHeight <= 0) return 0;
  const int32_t offset = v - listTop;
  if (offset >= 0 && offset < rowHeight * rowCount) {
    const int32_t row = offset / rowHeight;
    // Doubling the remainder compares against half the height without losing the half unit of an
    // odd height.
    return 2 * (offset - row * rowHeight) < rowHeight ? row : row + 1;
  }
  return 2 * offset < rowHeight ? 0 : rowCount;
}

bool InitializeDragAndDrop() {
  // False means a target already exists, which is left untouched.
  if (gDropTarget != nullptr) return false;
  gDropTarget = new ColourDropTarget;
  gDropTarget->references = 1;
  return true;
}

void UninitializeDragAndDrop() {
  if (gDropTarget != nullptr) ReleaseReference(gDropTarget);
}

ErrorCode RegisterColourDropTarget(DialogRef palette) {
  // A second palette is ignored without an error while one is registered.
  if (gDropTarget == nullptr || gDropTarget->palette != nullptr) return kNoError;
  gDropTarget->palette = palette;
  if (ErrorCode error = suites::DropTarget()->Register(palette, &kProcs, gDropTarget)) {
    // Undone on failure so that a later call can try to register again.
    gDropTarget->palette = nullptr;
    return error;
  }
  return kNoError;
}

void RevokeColourDropTarget(DialogRef palette) {
  if (gDropTarget == nullptr || gDropTarget->palette != palette || palette == nullptr) return;
  ColourDropTarget* target = gDropTarget;
  // Without this extra reference, the target could be deleted during Revoke and the palette write
  // after it would touch freed memory.
  AddReference(target);  // the revoke may release the host's reference
  suites::DropTarget()->Revoke(palette);
  target->palette = nullptr;
  ReleaseReference(target);
}

}  // namespace contorneum
