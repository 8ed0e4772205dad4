/*
 * Snapshots a dialog around one simulated user action: identity, title and formatted line are
 * taken before the action runs, item texts and pictures after it, so changes the action makes show
 * up only in the latter.
 */
#include "toolkit/recording_presenter.h"

#include "toolkit/command_line_presenter.h"

namespace contorneum::host {

void RecordingPresenter::Present(Dialog& dialog) {
  PresentedDialog record;
  record.dialogId = dialog.id();
  record.name = dialog.name();
  record.title = dialog.title();
  record.line = FormatDialogLine(dialog);
  if (script_) {
    script_(dialog);
  } else {
    dialog.PressDefault();
  }
  for (const auto& item : dialog.items()) {
    record.itemTexts[item->id()] = item->text();
    if (item->pictureId() != 0) record.itemPictures[item->id()] = item->pictureId();
  }
  if (!dialog.isOpen()) record.result = dialog.result();
  dialogs_.push_back(std::move(record));
}

// The id is captured by value, so the script can outlive this call.
RecordingPresenter::Script RecordingPresenter::ClickItem(int32_t itemId) {
  return [itemId](Dialog& dialog) { dialog.Click(itemId); };
}

}  // namespace contorneum::host
