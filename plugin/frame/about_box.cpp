/*
 * Runs a modal dialog whose help button opens the help's start page and then closes the dialog.
 * The button's callback finds the plug-in reference in a file-wide variable that is set just while
 * the dialog runs.
 */
#include "frame/about_box.h"

#include "frame/help_pages.h"
#include "frame/host_suites.h"
#include "frame/resource_ids.h"

namespace contorneum {

namespace {

constexpr int32_t kOkItem = 1;
constexpr int32_t kHelpItem = 2;

// A notify callback receives only its item and the notifier, so the reference has to reach it this
// way.
PluginRef gAboutPlugin = nullptr;

void HelpButtonNotify(ItemRef item, ToolkitNotifierRef notifier) {
  suites::Item()->DefaultNotify(item, notifier);
  // Notifiers of other types arrive here too and must not open the help.
  if (!suites::ToolkitNotifier()->IsNotifierType(notifier, kToolkitUserChangedNotifier)) return;
  // The dialog cannot report a failure; the help simply does not open.
  (void)OpenHelp(gAboutPlugin, 0);
  suites::Dialog()->EndModal(suites::Item()->GetDialog(item), kHelpItem, false);
}

ErrorCode InitAboutDialog(DialogRef dialog) {
  const DialogSuite* dialogs = suites::Dialog();
  const ItemSuite* items = suites::Item();
  items->SetNotifyProc(dialogs->GetItem(dialog, kOkItem), nullptr);
  ItemRef help = dialogs->GetItem(dialog, kHelpItem);
  items->SetPictureId(help, kHelpButtonPicture);
  items->SetNotifyProc(help, HelpButtonNotify);
  return kNoError;
}

}  // namespace

ErrorCode ShowAboutBox(PluginRef plugin) {
  gAboutPlugin = plugin;
  (void)suites::Dialog()->Modal(plugin, "About Dialog", kAboutDialogId, kDialogStyleModal, InitAboutDialog,
                                nullptr, 0);
  gAboutPlugin = nullptr;
  return kNoError;
}

}  // namespace contorneum
