// The rows of the colour list box (item 17 of the tool-settings palette): one
// row per entry of the colour list, in list order, each row's identifier its
// index, drawn by the plug-in as a swatch of the entry's colour and its name.
#pragma once

#include "contorneum/toolkit_suites.h"

namespace contorneum {

// Brings the rows up to the colour list: rows are removed from the end while
// there are more than entries, then added at the end until the counts match,
// and the palette is drawn again. Only while the Extract Colors page shows its
// options and the palette is visible; nothing otherwise. kOutOfMemoryError
// when the toolkit cannot add a row.
[[nodiscard]] ErrorCode SynchroniseColourRows();

// The row procedure: the selection colour behind a selected row; a square
// swatch at the left, its side the row height minus 2, framed in black and
// filled with the entry's colour; the name 8 units right of the swatch.
void DrawColourRow(EntryRef entry, DrawerRef drawer);

}  // namespace contorneum
