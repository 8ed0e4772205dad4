// The list of a list box item: rows in display order, each with an identifier,
// a selected flag and a text, drawn by the plug-in's row procedure. EntryRef
// and ListRef handed to the plug-in point at these objects; a row's reference
// is valid until it is removed, the list's until its dialog is destroyed.
#ifndef CONTORNEUM_HOST_TOOLKIT_LIST_BOX_H
#define CONTORNEUM_HOST_TOOLKIT_LIST_BOX_H

#include <memory>
#include <string>
#include <vector>

#include "contorneum/toolkit_suites.h"
#include "toolkit/recording_drawer.h"

namespace contorneum::host {

class DialogItem;
class ListBox;

class ListEntry {
 public:
  explicit ListEntry(ListBox& list) : list_(list) {}

  ListBox& list() const { return list_; }
  int32_t id() const { return id_; }
  void SetId(int32_t id) { id_ = id; }
  bool selected() const { return selected_; }
  void Select(bool selected) { selected_ = selected; }
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  EntryRef ref() { return reinterpret_cast<EntryRef>(this); }
  static ListEntry* FromRef(EntryRef entry) { return reinterpret_cast<ListEntry*>(entry); }

 private:
  ListBox& list_;
  int32_t id_ = 0;
  bool selected_ = false;
  std::string text_;
};

class ListBox {
 public:
  // Every row has this height, in dialog units.
  static constexpr int32_t kRowHeight = 16;

  explicit ListBox(DialogItem& item) : item_(item) {}
  ListBox(const ListBox&) = delete;
  ListBox& operator=(const ListBox&) = delete;

  DialogItem& item() const { return item_; }
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // A new row at index, clamped to 0..Count(); -1 appends.
  ListEntry& Insert(int32_t index);
  // Nothing outside 0..Count()-1.
  void Remove(int32_t index);
  // Null outside 0..Count()-1.
  ListEntry* At(int32_t index) const;
  // -1 when entry is not one of this list's rows.
  int32_t IndexOf(const ListEntry& entry) const;
  int32_t SelectedCount() const;
  // The n-th selected row, or null.
  ListEntry* SelectedAt(int32_t n) const;

  EntryDrawProc entryDrawProc() const { return entryDrawProc_; }
  void SetEntryDrawProc(EntryDrawProc proc) { entryDrawProc_ = proc; }
  void* userData() const { return userData_; }
  void SetUserData(void* userData) { userData_ = userData; }

  // The user double-clicks row index: it becomes the only selected row and
  // the list box item is used with kTrackerFlagDoubleClick. False outside the
  // list.
  bool DoubleClick(int32_t index);

  // Row index's rectangle within the list box: the box's width, kRowHeight high.
  ViewRect EntryBounds(int32_t index) const;
  // Draws row index as the user would see it (the row procedure, else the
  // row's text) and returns what was drawn; nothing outside the list.
  std::vector<DrawOperation> DrawEntry(int32_t index);

  ListRef ref() { return reinterpret_cast<ListRef>(this); }
  static ListBox* FromRef(ListRef list) { return reinterpret_cast<ListBox*>(list); }

 private:
  DialogItem& item_;
  std::vector<std::unique_ptr<ListEntry>> entries_;
  EntryDrawProc entryDrawProc_ = nullptr;
  void* userData_ = nullptr;
};

}  // namespace contorneum::host

#endif
