// The command line's way of showing a dialog: one line of text, then the
// default button (there is nobody to click anything else).
#ifndef CONTORNEUM_HOST_TOOLKIT_COMMAND_LINE_PRESENTER_H
#define CONTORNEUM_HOST_TOOLKIT_COMMAND_LINE_PRESENTER_H

#include <ostream>
#include <set>

#include "toolkit/dialog_presenter.h"

namespace contorneum::host {

// "<title>: <first text item> (<second text item>)", or "<title>: <text>" for a
// dialog with one text item, or "<title>" alone. The error dialog reads
// "Contorneum Error: <message> (<code>)".
std::string FormatDialogLine(const Dialog& dialog);

class CommandLinePresenter : public DialogPresenter {
 public:
  // Lines go to errors (normally stderr); dialogs named by SendToOutput go to
  // output instead, for a command whose result is that dialog.
  CommandLinePresenter(std::ostream& errors, std::ostream& output) : errors_(errors), output_(output) {}

  void SendToOutput(int32_t dialogId) { toOutput_.insert(dialogId); }
  void Present(Dialog& dialog) override;
  // Dialogs shown so far, so that a caller knows whether a failure was reported.
  int32_t shownCount() const { return shownCount_; }

 private:
  std::ostream& errors_;
  std::ostream& output_;
  std::set<int32_t> toOutput_;
  int32_t shownCount_ = 0;
};

}  // namespace contorneum::host

#endif
