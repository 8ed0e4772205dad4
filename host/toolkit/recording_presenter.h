// A presenter for tests: keeps what each dialog showed and plays a scripted
// user action (by default, the default button).
#ifndef CONTORNEUM_HOST_TOOLKIT_RECORDING_PRESENTER_H
#define CONTORNEUM_HOST_TOOLKIT_RECORDING_PRESENTER_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "toolkit/dialog_presenter.h"

namespace contorneum::host {

struct PresentedDialog {
  int32_t dialogId = 0;
  std::string name;
  std::string title;
  std::map<int32_t, std::string> itemTexts;  // item number -> text when the dialog closed
  std::map<int32_t, int32_t> itemPictures;   // item number -> picture id when it closed
  int32_t result = -1;                       // item that closed it; -1 if the script left it open
  std::string line;                          // what the command line would have printed
};

class RecordingPresenter : public DialogPresenter {
 public:
  using Script = std::function<void(Dialog&)>;

  void Present(Dialog& dialog) override;

  // The action for the next dialogs; null restores pressing the default button.
  void SetScript(Script script) { script_ = std::move(script); }
  // A script that clicks one item.
  static Script ClickItem(int32_t itemId);

  const std::vector<PresentedDialog>& dialogs() const { return dialogs_; }
  void Clear() { dialogs_.clear(); }

 private:
  Script script_;
  std::vector<PresentedDialog> dialogs_;
};

}  // namespace contorneum::host

#endif
