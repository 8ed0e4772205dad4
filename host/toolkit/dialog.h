// A dialog of the toolkit model, modal or floating: the items of its
// description with their current texts, pictures, flags and procedures.
// DialogRef, ItemRef and ListRef handed to the plug-in point at these objects
// and are valid while a modal dialog is open, or until a floating palette is
// destroyed.
#ifndef CONTORNEUM_HOST_TOOLKIT_DIALOG_H
#define CONTORNEUM_HOST_TOOLKIT_DIALOG_H

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contorneum/toolkit_suites.h"
#include "toolkit/dialog_description.h"
#include "toolkit/list_box.h"
#include "toolkit/recording_drawer.h"

namespace contorneum::host {

class Dialog;

class DialogItem {
 public:
  DialogItem(Dialog& dialog, const ItemDescription& description);
  ~DialogItem();
  DialogItem(const DialogItem&) = delete;
  DialogItem& operator=(const DialogItem&) = delete;

  int32_t id() const { return id_; }
  ItemKind kind() const { return kind_; }
  bool isDefault() const { return isDefault_; }
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  int32_t pictureId() const { return pictureId_; }
  void SetPictureId(int32_t pictureId) { pictureId_ = pictureId; }
  ItemNotifyProc notifyProc() const { return notifyProc_; }
  void SetNotifyProc(ItemNotifyProc proc) { notifyProc_ = proc; }
  Dialog& dialog() const { return dialog_; }

  bool visible() const { return visible_; }
  void Show(bool show) { visible_ = show; }
  bool enabled() const { return enabled_; }
  void Enable(bool enable) { enabled_ = enable; }
  ItemDrawProc drawProc() const { return drawProc_; }
  void SetDrawProc(ItemDrawProc proc) {
    drawProc_ = proc;
    paintPending_ = true;
  }
  ItemTrackProc trackProc() const { return trackProc_; }
  void SetTrackProc(ItemTrackProc proc) { trackProc_ = proc; }
  // The mouse on the item (kToolkitTrackDown, Drag, Up) at point, in the
  // item's coordinates: its track procedure runs. False when it has none or
  // cannot be used.
  bool Track(int32_t action, ViewPoint point);
  // What the item's draw procedure drew at the last paint (see PaintItems),
  // and how many paints it has had; a paint is pending from Invalidate (or a
  // new draw procedure) until the next one.
  const std::vector<DrawOperation>& drawing() const { return drawing_; }
  int32_t paintCount() const { return paintCount_; }
  bool paintPending() const { return paintPending_; }
  void Invalidate() { paintPending_ = true; }
  void SetDrawing(std::vector<DrawOperation> drawing) {
    drawing_ = std::move(drawing);
    paintPending_ = false;
    ++paintCount_;
  }
  void* userData() const { return userData_; }
  void SetUserData(void* userData) { userData_ = userData; }
  // Dialog units: left, top, right, bottom.
  const ViewRect& bounds() const { return bounds_; }
  void SetBounds(const ViewRect& bounds) { bounds_ = bounds; }
  // The rows of a list box; null for any other kind.
  ListBox* list() const { return list_.get(); }
  // The tip shown while the pointer rests on the item; empty for none.
  const std::string& tip() const { return tip_; }
  void SetTip(std::string tip) { tip_ = std::move(tip); }
  // A check box's state; a click turns it over before the notify procedure.
  // A picture radio button's too: a click turns it on (its group is the
  // plug-in's to turn off).
  bool checked() const { return checked_; }
  void SetChecked(bool checked) { checked_ = checked; }
  // What a number field offers (range, arrow steps, unit); null until set.
  const ItemNumberFormat* numberFormat() const { return hasNumberFormat_ ? &numberFormat_ : nullptr; }
  void SetNumberFormat(const ItemNumberFormat& format) {
    numberFormat_ = format;
    hasNumberFormat_ = true;
  }
  // The entries of the item's pop-up menu, from its description; "-" is a
  // separator.
  const std::vector<std::string>& menu() const { return menu_; }
  // A number field's step arrows; Step does nothing while they are disabled.
  bool stepArrowsEnabled() const { return stepArrowsEnabled_; }
  void EnableStepArrows(bool enable) { stepArrowsEnabled_ = enable; }

  // The user chose entry index of the pop-up menu: its text becomes the
  // item's and the item is used. False (nothing done) outside the menu, for a
  // separator or when the item cannot be used.
  bool ChooseMenuEntry(size_t index);
  // The user pressed a number field's arrow steps times (negative: down), with
  // the large step when large: the value moves within the range and the item
  // is used. False without a number format or when the item cannot be used.
  bool Step(int32_t steps, bool large);

  // The user used the item: its notify procedure runs, or the default
  // handling. A hidden or disabled item cannot be used. trackerFlags are the
  // mouse event's (kTrackerFlagOption, kTrackerFlagDoubleClick).
  void Click(uint32_t trackerFlags = 0);
  // The toolkit's own handling: a button or picture button that the user used
  // closes its modal dialog with its number.
  void DefaultNotify(const char* notifierType);

  ItemRef ref() { return reinterpret_cast<ItemRef>(this); }
  static DialogItem* FromRef(ItemRef item) { return reinterpret_cast<DialogItem*>(item); }

 private:
  Dialog& dialog_;
  int32_t id_;
  ItemKind kind_;
  bool isDefault_;
  std::string text_;
  int32_t pictureId_;
  ItemNotifyProc notifyProc_ = nullptr;
  bool visible_ = true;
  bool enabled_ = true;
  ItemDrawProc drawProc_ = nullptr;
  ItemTrackProc trackProc_ = nullptr;
  std::vector<DrawOperation> drawing_;
  int32_t paintCount_ = 0;
  bool paintPending_ = false;
  void* userData_ = nullptr;
  ViewRect bounds_{};
  std::unique_ptr<ListBox> list_;
  std::string tip_;
  bool checked_ = false;
  bool hasNumberFormat_ = false;
  ItemNumberFormat numberFormat_{};
  std::vector<std::string> menu_;
  bool stepArrowsEnabled_ = true;
};

// One entry of a palette's pop-up menu.
struct DialogMenuEntry {
  std::string text;
  bool enabled = true;
  bool separator() const { return text == "-"; }
};

// What an item's notify procedure receives.
struct ToolkitNotifier {
  std::string type;
  uint32_t trackerFlags = 0;
  ToolkitNotifierRef ref() { return reinterpret_cast<ToolkitNotifierRef>(this); }
  static ToolkitNotifier* FromRef(ToolkitNotifierRef notifier) {
    return reinterpret_cast<ToolkitNotifier*>(notifier);
  }
};

// What the user drags over a palette: its data in each format offered
// (kDropFormatColourDrag, kDropFormatColour, kDropFormatSwatch), as bytes.
struct DragData {
  std::map<int32_t, std::string> formats;
  DropDataRef ref() { return reinterpret_cast<DropDataRef>(this); }
  static DragData* FromRef(DropDataRef data) { return reinterpret_cast<DragData*>(data); }
};

// A drag's progress over a palette as the user sees it: the effect the target
// answered (kDropEffectNone when refused) and the feedback it asked for.
struct DragFeedback {
  int32_t effect = kDropEffectNone;
  std::optional<ViewRect> frame;
  std::optional<ViewRect> marker;
};

class Dialog {
 public:
  Dialog(const DialogDescription& description, std::string name, void* userData,
         int32_t style = kDialogStyleModal);
  // A target still registered is released with the palette.
  ~Dialog() { RevokeDropTarget(); }
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  int32_t id() const { return id_; }
  const std::string& name() const { return name_; }
  const std::string& title() const { return title_; }
  void* userData() const { return userData_; }
  const std::vector<std::unique_ptr<DialogItem>>& items() const { return items_; }
  DialogItem* Item(int32_t itemId) const;
  // The item marked default, or null.
  DialogItem* DefaultItem() const;

  int32_t style() const { return style_; }
  bool floating() const { return style_ != kDialogStyleModal; }

  // Floating palettes: shown or hidden; a change notifies the dialog with
  // kToolkitShowWindowNotifier or kToolkitHideWindowNotifier.
  bool visible() const { return visible_; }
  void Show(bool show);
  DialogNotifyProc notifyProc() const { return notifyProc_; }
  void SetNotifyProc(DialogNotifyProc proc) { notifyProc_ = proc; }
  DialogDrawProc drawProc() const { return drawProc_; }
  void SetDrawProc(DialogDrawProc proc) { drawProc_ = proc; }
  // Dialog units; from the description until set.
  ViewPoint size() const { return size_; }
  void SetSize(ViewPoint size) { size_ = size; }
  // A palette's place on the screen (dialog units) and in its dock group.
  ViewPoint location() const { return location_; }
  void SetLocation(ViewPoint location) { location_ = location; }
  const std::string& dockGroup() const { return dockGroup_; }
  int32_t dockCode() const { return dockCode_; }
  void SetDock(std::string group, int32_t code) {
    dockGroup_ = std::move(group);
    dockCode_ = code;
  }

  // The palette's pop-up menu, from its description; empty for none.
  const std::vector<DialogMenuEntry>& menu() const { return menu_; }
  void SetMenuEntryText(size_t index, std::string text);
  void EnableMenuEntry(size_t index, bool enable);
  // The user opens the menu: the notify procedure gets
  // kToolkitMenuOpenNotifier, so that the entries are up to date.
  void OpenMenu();
  // The user opens the menu and chooses entry index: when the entry is an
  // enabled one (not a separator) it becomes chosenMenuEntry() and the notify
  // procedure gets kToolkitMenuChosenNotifier. False when nothing was chosen.
  bool ChooseMenuEntry(size_t index);
  int32_t chosenMenuEntry() const { return chosenMenuEntry_; }

  // The size box: while enabled the user may resize the palette within the
  // constraints. UserResize clamps size to them, takes it and notifies the
  // dialog with kToolkitBoundsChangedNotifier; false (nothing done) while the
  // box is disabled.
  bool sizeBoxEnabled() const { return sizeBoxEnabled_; }
  void EnableSizeBox(bool enable) { sizeBoxEnabled_ = enable; }
  ViewPoint minimumSize() const { return minimumSize_; }
  ViewPoint maximumSize() const { return maximumSize_; }
  void SetSizeConstraints(ViewPoint minimum, ViewPoint maximum) {
    minimumSize_ = minimum;
    maximumSize_ = maximum;
  }
  bool UserResize(ViewPoint size);

  // The palette's drop target, from the plug-in; false when it has one.
  bool RegisterDropTarget(const DropTargetProcs& procs, void* target);
  void RevokeDropTarget();
  bool hasDropTarget() const { return dropTarget_ != nullptr; }
  // A drag over the palette, at point (dialog units): entered, moved, left or
  // dropped. Without a target, or after a refused entry, the drag shows no
  // effect and a drop does nothing. Drop answers the target's result.
  DragFeedback DragEnter(DragData& data, ViewPoint point);
  DragFeedback DragOver(ViewPoint point);
  void DragLeave();
  ErrorCode Drop(DragData& data, ViewPoint point, DragFeedback* feedback);
  // What the target asked to show while the drag is over the palette.
  const DragFeedback& dragFeedback() const { return dragFeedback_; }
  void SetDragFeedback(const ViewRect* frame, const ViewRect* marker);

  // Times the plug-in asked for the dialog to be drawn again.
  int32_t invalidateCount() const { return invalidateCount_; }
  void Invalidate() { ++invalidateCount_; }

  bool isOpen() const { return open_; }
  int32_t result() const { return result_; }
  bool cancelled() const { return cancelled_; }
  void EndModal(int32_t result, bool cancelled);

  // Clicks item itemId if it exists and the dialog is still open; false otherwise.
  bool Click(int32_t itemId);
  // Clicks the default item, the way Return would.
  bool PressDefault();

  DialogRef ref() { return reinterpret_cast<DialogRef>(this); }
  static Dialog* FromRef(DialogRef dialog) { return reinterpret_cast<Dialog*>(dialog); }

 private:
  int32_t id_;
  std::string name_;
  std::string title_;
  void* userData_;
  std::vector<std::unique_ptr<DialogItem>> items_;
  bool open_ = true;
  int32_t result_ = -1;
  bool cancelled_ = false;
  int32_t style_;
  bool visible_ = false;
  DialogNotifyProc notifyProc_ = nullptr;
  DialogDrawProc drawProc_ = nullptr;
  ViewPoint size_{};
  int32_t invalidateCount_ = 0;
  std::vector<DialogMenuEntry> menu_;
  int32_t chosenMenuEntry_ = -1;
  ViewPoint location_{};
  std::string dockGroup_;
  int32_t dockCode_ = 0;
  bool sizeBoxEnabled_ = false;
  ViewPoint minimumSize_{};
  ViewPoint maximumSize_{};
  struct DropTarget {
    DropTargetProcs procs;
    void* target;
  };
  std::unique_ptr<DropTarget> dropTarget_;
  bool dragEntered_ = false;
  DragFeedback dragFeedback_;

  void NotifyDialog(const char* type);
  void EndDrag();
};

}  // namespace contorneum::host

#endif
