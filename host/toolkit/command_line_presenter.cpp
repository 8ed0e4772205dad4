/*
 * Writes a dialog as one line to one of two streams, then answers it with its default button.
 */
#include "toolkit/command_line_presenter.h"

#include <vector>

namespace contorneum::host {

std::string FormatDialogLine(const Dialog& dialog) {
  std::vector<const std::string*> texts;
  for (const auto& item : dialog.items()) {
    if (item->kind() == ItemKind::kText) texts.push_back(&item->text());
  }
  std::string line = dialog.title();
  if (!texts.empty()) line += ": " + *texts[0];
  if (texts.size() >= 2) line += " (" + *texts[1] + ")";
  return line;
}

void CommandLinePresenter::Present(Dialog& dialog) {
  ++shownCount_;
  std::ostream& stream = toOutput_.contains(dialog.id()) ? output_ : errors_;
  // Written before the button is pressed, since the click can run a notify procedure that changes
  // the texts.
  stream << FormatDialogLine(dialog) << '\n' << std::flush;
  dialog.PressDefault();
}

}  // namespace contorneum::host
