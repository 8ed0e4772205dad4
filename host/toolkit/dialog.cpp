#include "toolkit/dialog.h"

#include <cstring>

namespace contorneum::host {

DialogItem::DialogItem(Dialog& dialog, const ItemDescription& description)
    : dialog_(dialog),
      id_(description.id),
      kind_(description.kind),
      isDefault_(description.isDefault),
      text_(description.text),
      pictureId_(description.pictureId) {}

void DialogItem::Click() {
  ToolkitNotifier notifier{kToolkitUserChangedNotifier};
  if (notifyProc_ != nullptr) {
    notifyProc_(ref(), notifier.ref());
  } else {
    DefaultNotify(notifier.type.c_str());
  }
}

void DialogItem::DefaultNotify(const char* notifierType) {
  if (notifierType == nullptr || std::strcmp(notifierType, kToolkitUserChangedNotifier) != 0) return;
  if (kind_ == ItemKind::kButton || kind_ == ItemKind::kPictureButton) dialog_.EndModal(id_, false);
}

Dialog::Dialog(const DialogDescription& description, std::string name, void* userData)
    : id_(description.id), name_(std::move(name)), title_(description.title), userData_(userData) {
  if (name_.empty()) name_ = description.name;
  for (const ItemDescription& item : description.items)
    items_.push_back(std::make_unique<DialogItem>(*this, item));
}

DialogItem* Dialog::Item(int32_t itemId) const {
  for (const auto& item : items_) {
    if (item->id() == itemId) return item.get();
  }
  return nullptr;
}

DialogItem* Dialog::DefaultItem() const {
  for (const auto& item : items_) {
    if (item->isDefault()) return item.get();
  }
  return nullptr;
}

void Dialog::EndModal(int32_t result, bool cancelled) {
  if (!open_) return;
  open_ = false;
  result_ = result;
  cancelled_ = cancelled;
}

bool Dialog::Click(int32_t itemId) {
  DialogItem* item = Item(itemId);
  if (item == nullptr || !open_) return false;
  item->Click();
  return true;
}

bool Dialog::PressDefault() {
  DialogItem* item = DefaultItem();
  return item != nullptr && Click(item->id());
}

}  // namespace contorneum::host
