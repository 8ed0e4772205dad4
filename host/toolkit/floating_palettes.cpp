/*
 * Owns the floating palettes in creation order and finds them again by address or by name. Address
 * lookups compare pointers without following them, so a caller may ask about a palette that is
 * already gone. DrawListRows stands apart from the list and condenses what a row procedure draws
 * into one summary per row.
 */
#include "toolkit/floating_palettes.h"

#include <algorithm>

namespace contorneum::host {

// The vector holds pointers, so the returned reference stays valid while other palettes come and
// go, until this one is destroyed.
Dialog& FloatingPalettes::Create(const DialogDescription& description, std::string name, int32_t style,
                                 void* userData) {
  palettes_.push_back(std::make_unique<Dialog>(description, std::move(name), userData, style));
  return *palettes_.back();
}

bool FloatingPalettes::Destroy(const Dialog* palette) {
  const auto found = std::find_if(palettes_.begin(), palettes_.end(),
                                  [&](const auto& candidate) { return candidate.get() == palette; });
  if (found == palettes_.end()) return false;
  palettes_.erase(found);
  return true;
}

bool FloatingPalettes::Contains(const Dialog* palette) const {
  return std::any_of(palettes_.begin(), palettes_.end(),
                     [&](const auto& candidate) { return candidate.get() == palette; });
}

Dialog* FloatingPalettes::Find(std::string_view name) const {
  for (const auto& palette : palettes_) {
    if (palette->name() == name) return palette.get();
  }
  return nullptr;
}

std::vector<ListRowImage> DrawListRows(ListBox& list) {
  std::vector<ListRowImage> rows;
  for (int32_t index = 0; index < list.Count(); ++index) {
    const std::vector<DrawOperation> operations = list.DrawEntry(index);
    // Fetched after drawing, since the row procedure may have changed the list and left an earlier
    // pointer stale.
    const ListEntry* entry = list.At(index);
    if (entry == nullptr) break;  // the row procedure removed rows
    ListRowImage row{entry->id(), entry->selected(), false, {}, {}};
    for (const DrawOperation& operation : operations) {
      if (operation.kind == DrawKind::kFill) {
        row.hasFill = true;
        row.fill = operation.color;
      } else if (operation.kind == DrawKind::kText) {
        // Joined without a separator: texts "A" and "12" become "A12".
        row.text += operation.text;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace contorneum::host
