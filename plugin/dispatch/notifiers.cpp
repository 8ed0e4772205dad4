/*
 * Registers three host notifiers and later tells their notifications apart by comparing the
 * message's notifier with the handles that registration stored in the globals block. The
 * application's start creates the palettes, a selection change refreshes the preview, and a view
 * change requests an annotation refresh.
 */
#include "dispatch/notifiers.h"

#include "frame/host_suites.h"
#include "palettes/palette_lifecycle.h"
#include "preview/preview_refresh.h"
#include "tools/annotation_refresh.h"
#include "tools/selection_state.h"

namespace contorneum {

ErrorCode AddNotifiers(PluginRef plugin, PluginGlobals& globals) {
  const NotifierSuite* notifiers = suites::Notifier();
  if (ErrorCode error = notifiers->AddNotifier(plugin, "App Started", kNotifierApplicationStarted,
                                               &globals.applicationStartedNotifier)) {
    return error;
  }
  if (ErrorCode error = notifiers->AddNotifier(plugin, "Art Selection Changed", kNotifierArtSelectionChanged,
                                               &globals.selectionChangedNotifier)) {
    return error;
  }
  return notifiers->AddNotifier(plugin, "View Changed", kNotifierDocumentViewChanged,
                                &globals.viewChangedNotifier);
}

ErrorCode HandleNotification(const NotifierMessage& message) {
  if (gGlobals == nullptr || message.notifier == nullptr) return kNoError;
  if (message.notifier == gGlobals->applicationStartedNotifier) {
    // The palettes report their own failures through their callbacks.
    (void)CreatePalettes(message.d.plugin);
  } else if (message.notifier == gGlobals->selectionChangedNotifier) {
    // The flag swallows one notification: the first after it is set clears it and stops here, and
    // the next one refreshes the preview again.
    if (gTemporaryArtFlag) {
      gTemporaryArtFlag = false;  // caused by the preview's own temporary art
      return kNoError;
    }
    // Zeroed before the refresh, so that the new selection's preview starts unscrolled.
    gGlobals->previewScrollOffsets[0] = 0;
    gGlobals->previewScrollOffsets[1] = 0;
    (void)RefreshPreview();
    SetSelectionPending(false);
  } else if (message.notifier == gGlobals->viewChangedNotifier) {
    RequestAnnotationRefreshForViewChange();
  }
  return kNoError;
}

}  // namespace contorneum
