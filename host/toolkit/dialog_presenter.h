// Shows an open modal dialog to someone. The presenter decides what the user
// does: it clicks items (Dialog::Click) until the dialog ends; a presenter that
// leaves it open gets its default button pressed for it.
#ifndef CONTORNEUM_HOST_TOOLKIT_DIALOG_PRESENTER_H
#define CONTORNEUM_HOST_TOOLKIT_DIALOG_PRESENTER_H

#include "toolkit/dialog.h"

namespace contorneum::host {

class DialogPresenter {
 public:
  virtual ~DialogPresenter() = default;
  virtual void Present(Dialog& dialog) = 0;
};

}  // namespace contorneum::host

#endif
