/*
 * Carries what the user does to a dialog through to the plug-in's procedures. Choosing an item's
 * menu entry or stepping a number changes the text and then ends in DialogItem::Click, which runs
 * the item's notify procedure or, without one, DefaultNotify; for a button of a modal dialog that
 * leads to Dialog::EndModal. Showing, resizing and the palette menu report through NotifyDialog. A
 * drag runs from DragEnter through DragOver to DragLeave or Drop, and dragEntered_ decides whether
 * the target still hears of it.
 */
#include "toolkit/dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace contorneum::host {

DialogItem::DialogItem(Dialog& dialog, const ItemDescription& description)
    : dialog_(dialog),
      id_(description.id),
      kind_(description.kind),
      isDefault_(description.isDefault),
      text_(description.text),
      pictureId_(description.pictureId),
      bounds_{description.bounds[0], description.bounds[1], description.bounds[2], description.bounds[3]},
      menu_(description.menu) {
  if (kind_ == ItemKind::kListBox) list_ = std::make_unique<ListBox>(*this);
}

DialogItem::~DialogItem() = default;

// The checked state changes before the notify procedure runs, so the procedure reads the new one.
// A notify procedure replaces the default handling: a button that has one does not close the
// dialog from here.
void DialogItem::Click(uint32_t trackerFlags) {
  if (!visible_ || !enabled_) return;
  if (kind_ == ItemKind::kCheckBox || kind_ == ItemKind::kPictureCheckBox) checked_ = !checked_;
  if (kind_ == ItemKind::kPictureRadio) checked_ = true;
  // Lives on the stack, so the ref passed on is valid only during the call.
  ToolkitNotifier notifier{kToolkitUserChangedNotifier, trackerFlags};
  if (notifyProc_ != nullptr) {
    notifyProc_(ref(), notifier.ref());
  } else {
    DefaultNotify(notifier.type.c_str());
  }
}

bool DialogItem::Track(int32_t action, ViewPoint point) {
  if (trackProc_ == nullptr || !visible_ || !enabled_) return false;
  trackProc_(ref(), action, &point);
  return true;
}

bool DialogItem::ChooseMenuEntry(size_t index) {
  if (index >= menu_.size() || !visible_ || !enabled_ || menu_[index] == "-") return false;
  text_ = menu_[index];
  Click();
  return true;
}

bool DialogItem::Step(int32_t steps, bool large) {
  if (!hasNumberFormat_ || !stepArrowsEnabled_ || !visible_ || !enabled_) return false;
  // A text that is not a number steps from the bottom of the range.
  char* end = nullptr;
  // Trailing text is ignored, so "12 pt" counts as 12.
  double value = std::strtod(text_.c_str(), &end);
  if (end == text_.c_str() || !std::isfinite(value)) value = numberFormat_.minimum;
  value += steps * (large ? numberFormat_.largeStep : numberFormat_.smallStep);
  // With a range of 0 to 10 and a small step of 1, one step up from "9.5" gives 10.5, which
  // becomes 10. std::clamp needs a minimum no greater than the maximum.
  value = std::clamp(value, numberFormat_.minimum, numberFormat_.maximum);
  char text[32];
  // Keeps six significant digits: 1234.567 is stored as "1234.57".
  std::snprintf(text, sizeof text, "%.6g", value);
  text_ = text;
  Click();
  return true;
}

void DialogItem::DefaultNotify(const char* notifierType) {
  if (notifierType == nullptr || std::strcmp(notifierType, kToolkitUserChangedNotifier) != 0) return;
  if (dialog_.floating()) return;  // a palette's buttons only notify
  // Whichever button it is, cancelled is false; a Cancel button is told apart by its id in the
  // result.
  if (kind_ == ItemKind::kButton || kind_ == ItemKind::kPictureButton) dialog_.EndModal(id_, false);
}

Dialog::Dialog(const DialogDescription& description, std::string name, void* userData, int32_t style)
    : id_(description.id),
      name_(std::move(name)),
      title_(description.title),
      userData_(userData),
      style_(style),
      size_{description.width, description.height} {
  if (name_.empty()) name_ = description.name;
  for (const ItemDescription& item : description.items)
    items_.push_back(std::make_unique<DialogItem>(*this, item));
  for (const std::string& entry : description.menu) menu_.push_back(DialogMenuEntry{entry, true});
}

void Dialog::SetMenuEntryText(size_t index, std::string text) {
  if (index < menu_.size()) menu_[index].text = std::move(text);
}

void Dialog::EnableMenuEntry(size_t index, bool enable) {
  if (index < menu_.size()) menu_[index].enabled = enable;
}

void Dialog::NotifyDialog(const char* type) {
  if (notifyProc_ == nullptr) return;  // the default handling does nothing
  ToolkitNotifier notifier{type};
  notifyProc_(ref(), notifier.ref());
}

void Dialog::OpenMenu() {
  if (!menu_.empty()) NotifyDialog(kToolkitMenuOpenNotifier);
}

bool Dialog::ChooseMenuEntry(size_t index) {
  // Checked before the menu opens, so an index outside it sends no notifier.
  if (index >= menu_.size()) return false;
  OpenMenu();
  // The procedure may have changed the entries while the menu opened.
  if (index >= menu_.size() || menu_[index].separator() || !menu_[index].enabled) return false;
  // Set before the notifier, so that the procedure can read which entry was chosen.
  chosenMenuEntry_ = static_cast<int32_t>(index);
  NotifyDialog(kToolkitMenuChosenNotifier);
  return true;
}

DialogItem* Dialog::Item(int32_t itemId) const {
  // If two items share an id, the first in the description's order is found.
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

// The first call decides: once the dialog is closed, later calls leave its result and cancelled
// flag alone.
void Dialog::EndModal(int32_t result, bool cancelled) {
  if (!open_) return;
  open_ = false;
  result_ = result;
  cancelled_ = cancelled;
}

void Dialog::Show(bool show) {
  if (visible_ == show) return;
  // Changed before notifying, so the procedure sees the new state; asking for the current state
  // again sends nothing.
  visible_ = show;
  NotifyDialog(show ? kToolkitShowWindowNotifier : kToolkitHideWindowNotifier);
}

bool Dialog::UserResize(ViewPoint size) {
  if (!sizeBoxEnabled_) return false;
  // The inner max keeps the range valid when the maximum is below the minimum: with 100 and 80,
  // every width becomes 100.
  size.h = std::clamp(size.h, minimumSize_.h, std::max(minimumSize_.h, maximumSize_.h));
  size.v = std::clamp(size.v, minimumSize_.v, std::max(minimumSize_.v, maximumSize_.v));
  size_ = size;
  NotifyDialog(kToolkitBoundsChangedNotifier);
  return true;
}

// Takes one reference on the target through AddRef, which RevokeDropTarget gives back through
// Release. A second target is refused, not swapped in.
bool Dialog::RegisterDropTarget(const DropTargetProcs& procs, void* target) {
  if (dropTarget_ != nullptr) return false;
  dropTarget_ = std::make_unique<DropTarget>(DropTarget{procs, target});
  if (procs.AddRef != nullptr) procs.AddRef(target);
  return true;
}

void Dialog::RevokeDropTarget() {
  if (dropTarget_ == nullptr) return;
  // Must come first: Leave can reach the target only while dropTarget_ still holds it.
  EndDrag();
  // Emptied before Release runs, so a call back into RevokeDropTarget finds nothing to release
  // twice.
  const std::unique_ptr<DropTarget> target = std::move(dropTarget_);
  if (target->procs.Release != nullptr) target->procs.Release(target->target);
}

// Copies the rectangles; null clears one, and the effect is left as it was.
void Dialog::SetDragFeedback(const ViewRect* frame, const ViewRect* marker) {
  dragFeedback_.frame = frame != nullptr ? std::optional<ViewRect>(*frame) : std::nullopt;
  dragFeedback_.marker = marker != nullptr ? std::optional<ViewRect>(*marker) : std::nullopt;
}

void Dialog::EndDrag() {
  if (dragEntered_ && dropTarget_ != nullptr && dropTarget_->procs.Leave != nullptr)
    dropTarget_->procs.Leave(dropTarget_->target);
  dragEntered_ = false;
  // Reset after Leave, so feedback the target sets from inside Leave is dropped too.
  dragFeedback_ = DragFeedback{};
}

DragFeedback Dialog::DragEnter(DragData& data, ViewPoint point) {
  // A drag that was never left gets its Leave before the new one enters.
  EndDrag();
  if (dropTarget_ == nullptr || dropTarget_->procs.Enter == nullptr) return dragFeedback_;
  int32_t effect = kDropEffectNone;
  const ErrorCode result = dropTarget_->procs.Enter(dropTarget_->target, ref(), data.ref(), point, &effect);
  // Set even when Enter failed, so that the EndDrag below sends Leave to that target as well.
  dragEntered_ = true;
  if (result != kNoError) {
    EndDrag();
    return dragFeedback_;
  }
  // Stands as the answer when the target has no Over procedure; otherwise DragOver replaces it at
  // once.
  dragFeedback_.effect = effect;
  return DragOver(point);
}

DragFeedback Dialog::DragOver(ViewPoint point) {
  if (!dragEntered_ || dropTarget_->procs.Over == nullptr) return dragFeedback_;
  int32_t effect = kDropEffectNone;
  const ErrorCode result = dropTarget_->procs.Over(dropTarget_->target, point, &effect);
  // A failing Over shows no effect but does not end the drag, so the next move asks the target
  // again.
  dragFeedback_.effect = result == kNoError ? effect : kDropEffectNone;
  return dragFeedback_;
}

void Dialog::DragLeave() {
  EndDrag();
}

// Without a Drop procedure an entered target gets Leave instead, and the answer is kNoError with
// no effect.
ErrorCode Dialog::Drop(DragData& data, ViewPoint point, DragFeedback* feedback) {
  ErrorCode result = kNoError;
  int32_t effect = kDropEffectNone;
  if (dragEntered_ && dropTarget_->procs.Drop != nullptr) {
    result = dropTarget_->procs.Drop(dropTarget_->target, data.ref(), point, &effect);
    // The drop ended the drag: no Leave follows.
    dragEntered_ = false;
  } else {
    EndDrag();
  }
  dragFeedback_ = DragFeedback{};
  if (feedback != nullptr) {
    *feedback = dragFeedback_;
    // The effect goes only into the caller's copy; the dialog's own feedback stays cleared.
    feedback->effect = result == kNoError ? effect : kDropEffectNone;
  }
  return result;
}

// True means that the item exists and the dialog was open; a hidden or disabled item still ignores
// the click.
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
