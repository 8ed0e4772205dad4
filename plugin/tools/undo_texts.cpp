#include "tools/undo_texts.h"

namespace contorneum {

ErrorCode SetUndoTexts() { return kNoError; }

}  // namespace contorneum
