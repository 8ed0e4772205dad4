/*
 * Keeps one shared flag, initially false, that WriteSelectionBits raises and SearchNextInPath
 * reads.
 */
#include "tools/selection_state.h"

namespace contorneum {

namespace {
bool gSelectionPending = false;
}

bool SelectionPending() {
  return gSelectionPending;
}
void SetSelectionPending(bool pending) {
  gSelectionPending = pending;
}

}  // namespace contorneum
