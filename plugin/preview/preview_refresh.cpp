#include "preview/preview_refresh.h"

#include "frame/plugin_globals.h"

namespace contorneum {

ErrorCode RefreshPreview() {
  if (gGlobals == nullptr || gGlobals->previewPalette == nullptr) return kNoError;
  return kNoError;
}

}  // namespace contorneum
