#include "toolkit/modal_dialog.h"

namespace contorneum::host {

int32_t RunModalDialog(const DialogDescription& description, std::string name, DialogInitProc initProc,
                       void* userData, DialogPresenter& presenter) {
  Dialog dialog(description, std::move(name), userData);
  if (initProc != nullptr && initProc(dialog.ref()) != kNoError) return -1;
  presenter.Present(dialog);
  // A notify procedure may swallow the click; the dialog must still end.
  if (dialog.isOpen()) dialog.PressDefault();
  if (dialog.isOpen()) {
    const DialogItem* fallback = dialog.DefaultItem();
    dialog.EndModal(fallback != nullptr ? fallback->id() : -1, false);
  }
  return dialog.result();
}

}  // namespace contorneum::host
