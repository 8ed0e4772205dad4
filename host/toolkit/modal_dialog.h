// Runs one modal dialog: builds it from its description, lets the plug-in's
// initialisation set it up, hands it to the presenter and returns the number of
// the item that closed it.
#ifndef CONTORNEUM_HOST_TOOLKIT_MODAL_DIALOG_H
#define CONTORNEUM_HOST_TOOLKIT_MODAL_DIALOG_H

#include <string>

#include "toolkit/dialog_presenter.h"

namespace contorneum::host {

// -1 when the initialisation fails (the dialog is then not shown). A dialog
// that is still open after the presenter is closed with its default item, or
// with -1 when it has none.
int32_t RunModalDialog(const DialogDescription& description, std::string name, DialogInitProc initProc,
                       void* userData, DialogPresenter& presenter);

}  // namespace contorneum::host

#endif
