/*
 * Keeps a list box's rows in display order and answers questions about position and selection. The
 * selection is stored in the entries themselves, so counts and lookups scan the rows each time.
 * Drawing goes through a recorder, using the plug-in's row procedure when one is set and plain
 * text otherwise.
 */
#include "toolkit/list_box.h"

#include <algorithm>

#include "toolkit/dialog.h"

namespace contorneum::host {

// An index outside 0 to count appends: with three rows, both -1 and 7 insert at 3. Entries are
// held by pointer, so existing ones keep their address when rows shift.
ListEntry& ListBox::Insert(int32_t index) {
  const int32_t count = Count();
  const int32_t at = index < 0 || index > count ? count : index;
  auto inserted = entries_.insert(entries_.begin() + at, std::make_unique<ListEntry>(*this));
  return **inserted;
}

void ListBox::Remove(int32_t index) {
  if (index < 0 || index >= Count()) return;
  entries_.erase(entries_.begin() + index);
}

ListEntry* ListBox::At(int32_t index) const {
  return index >= 0 && index < Count() ? entries_[static_cast<size_t>(index)].get() : nullptr;
}

int32_t ListBox::IndexOf(const ListEntry& entry) const {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const auto& candidate) { return candidate.get() == &entry; });
  return found == entries_.end() ? -1 : static_cast<int32_t>(found - entries_.begin());
}

int32_t ListBox::SelectedCount() const {
  return static_cast<int32_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto& entry) { return entry->selected(); }));
}

ListEntry* ListBox::SelectedAt(int32_t n) const {
  for (const auto& entry : entries_) {
    // The countdown runs on selected rows alone: with rows 1 and 4 selected, n = 1 passes row 1
    // and returns row 4.
    if (entry->selected() && n-- == 0) return entry.get();
  }
  return nullptr;
}

bool ListBox::DoubleClick(int32_t index) {
  if (At(index) == nullptr) return false;
  // The selection is settled before the click, so whatever the click triggers sees just this row
  // selected.
  for (const auto& entry : entries_) entry->Select(false);
  At(index)->Select(true);
  item_.Click(kTrackerFlagDoubleClick);
  return true;
}

// Relative to the box's top left corner, not the dialog: row 2 runs from 2 to 3 times kRowHeight.
ViewRect ListBox::EntryBounds(int32_t index) const {
  const ViewRect& box = item_.bounds();
  return ViewRect{0, index * kRowHeight, box.right - box.left, (index + 1) * kRowHeight};
}

std::vector<DrawOperation> ListBox::DrawEntry(int32_t index) {
  ListEntry* entry = At(index);
  if (entry == nullptr) return {};
  RecordingDrawer drawer(EntryBounds(index));
  if (entryDrawProc_ != nullptr) {
    entryDrawProc_(entry->ref(), drawer.ref());
  } else {
    const ViewRect& bounds = drawer.bounds();
    drawer.SetToolkitColor(entry->selected() ? kToolkitColorHiliteText : kToolkitColorText);
    drawer.Text(entry->text(), ViewPoint{bounds.left + 2, bounds.bottom - 4});
  }
  // Taken from the drawer and not from entry, which the row procedure may have removed.
  return drawer.operations();
}

}  // namespace contorneum::host
