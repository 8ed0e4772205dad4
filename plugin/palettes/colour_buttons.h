// The colour list's buttons and rows on the Extract Colors page: New color
// (item 19), Delete color (item 18, enabled only while rows are selected, with
// its confirmation), and a double click on a row, which edits its colour.
#pragma once

#include <cstdint>

#include "contorneum/toolkit_suites.h"

namespace contorneum {

inline constexpr int32_t kDeleteColourItem = 18;
inline constexpr int32_t kNewColourItem = 19;
inline constexpr int32_t kConfirmDeleteDialogId = 16030;
inline constexpr char kConfirmDeleteDialogName[] = "Confirm Del Colors Dialog";
inline constexpr int32_t kConfirmDeleteButton = 1;

// Installs the procedures of items 17 to 19; Delete color starts disabled.
void InstallColourButtons(DialogRef palette);

// Creates the list if needed and opens the colour picker on the document's
// current fill colour (black when the fill is not painted); a confirmed
// colour is appended, named, and the rows and preview follow.
[[nodiscard]] ErrorCode NewColour(DialogRef palette);

// Unless skipConfirmation, asks "Delete Colors"; on "Delete" removes every
// selected row with its entry, disables Delete color and refreshes the
// preview. The rows keep their indexes as identifiers.
[[nodiscard]] ErrorCode DeleteSelectedColours(DialogRef palette, bool skipConfirmation);

// Edits the colour of the entry at row index with the colour picker; a
// confirmed colour is stored, its row drawn again and the preview refreshed.
[[nodiscard]] ErrorCode EditColourRow(DialogRef palette, int32_t index);

}  // namespace contorneum
