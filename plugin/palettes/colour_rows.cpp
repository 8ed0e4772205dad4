/*
 * Keeps the number of list box rows equal to the number of entries in gColorList, and paints each
 * row when the toolkit asks for it. Synchronising copies no colour or name into a row; drawing
 * looks the entry up again by the row's index. A changed colour or name therefore needs only the
 * redraw requested at the end of a synchronisation, while added or removed entries need the rows
 * adjusted first.
 */
#include "palettes/colour_rows.h"

#include "colours/colour_list.h"
#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "palettes/palette_callback.h"
#include "palettes/tool_settings_palette.h"

namespace contorneum {

namespace {

constexpr int32_t kNameGap = 8;        // units between the swatch and the name
constexpr int32_t kBaselineRaise = 4;  // units from the row's bottom to the text's baseline

ListRef ColourList(DialogRef palette) {
  ItemRef item = suites::Dialog()->GetItem(palette, kColourListItem);
  return item != nullptr ? suites::Item()->GetList(item) : nullptr;
}

}  // namespace

ErrorCode SynchroniseColourRows() {
  if (gGlobals == nullptr || gGlobals->toolSettingsPalette == nullptr) return kNoError;
  const DialogRef palette = gGlobals->toolSettingsPalette;
  if (gGlobals->currentTool != kExtractColorsTool || gGlobals->ShowOptions == 0) return kNoError;
  if (!suites::Dialog()->IsVisible(palette)) return kNoError;
  const ListRef list = ColourList(palette);
  if (list == nullptr) return kNoError;

  int32_t entries = 0;
  if (ErrorCode error = CountColorEntries(gColorList, &entries)) return error;
  const ListSuite& rows = *suites::List();
  // Going from the end leaves the identifiers of the remaining rows equal to their indexes: with 5
  // rows and 3 entries, rows 4 and 3 go.
  for (int32_t count = rows.NumberOfEntries(list); count > entries; --count)
    rows.RemoveEntry(list, count - 1);
  rows.SetUserData(list, &gColorList);
  for (int32_t count = rows.NumberOfEntries(list); count < entries; ++count) {
    EntryRef row = rows.InsertEntry(list, -1);
    // Rows added before the failure stay, and the next call continues from the count reached.
    if (row == nullptr) return kOutOfMemoryError;
    suites::Entry()->SetID(row, count);
  }
  suites::Dialog()->Invalidate(palette);
  return kNoError;
}

void DrawColourRow(EntryRef entry, DrawerRef drawer) {
  const PaletteCallbackScope scope;
  if (!scope.ok() || entry == nullptr || drawer == nullptr) return;
  const DrawerSuite& draw = *suites::Drawer();
  const bool selected = suites::Entry()->IsSelected(entry);
  ViewRect bounds{};
  draw.GetBoundsRect(drawer, &bounds);
  // Painted before the entry lookup, so a selected row without an entry still shows the selection
  // colour.
  if (selected) {
    draw.SetToolkitColor(drawer, kToolkitColorHilite);
    draw.FillRect(drawer, &bounds);
  }

  // A row without an entry (the list changed under the rows) draws as empty.
  ColorEntry colour{};
  if (GetColorEntry(gColorList, suites::Entry()->GetIndex(entry), &colour) != kNoError) return;

  // For a row 18 units high with its top-left at 0, side is 16, the frame spans 1 to 17, the
  // colour fills 2 to 16 and the name starts at 25.
  const int32_t side = (bounds.bottom - bounds.top) - 2;
  const ViewRect swatch{bounds.left + 1, bounds.top + 1, bounds.left + 1 + side, bounds.top + 1 + side};
  draw.SetToolkitColor(drawer, kToolkitColorBlack);
  draw.FrameRect(drawer, &swatch);
  PixelColor pixel{};
  // A colour that cannot be converted leaves the frame unfilled, and the name is still drawn.
  if (ColorToPixelColor(colour.color, &pixel) == kNoError) {
    const ViewRect inside{swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1};
    draw.SetRgbColor(drawer, &pixel);
    draw.FillRect(drawer, &inside);
  }
  if (colour.name[0] != '\0') {
    // Ends the local copy within its array, so drawing cannot read past it.
    colour.name[kColorNameSize - 1] = '\0';
    const ViewPoint at{swatch.right + kNameGap, bounds.bottom - kBaselineRaise};
    draw.SetToolkitColor(drawer, selected ? kToolkitColorHiliteText : kToolkitColorText);
    draw.DrawText(drawer, colour.name, &at);
  }
}

}  // namespace contorneum
