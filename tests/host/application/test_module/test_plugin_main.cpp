// The entry point of the modules the host's loader is tested on. It answers
// "About" with dialog 16050 and, when built to fail, start-up with the error
// dialog 16051 showing "Test failure." and "!sel", as the real plug-in's
// reporter would. Built without an entry point, it tests the loader's lookup.
#include <cstring>

#include "contorneum/suites.h"

#ifndef CONTORNEUM_TEST_MODULE_NO_ENTRY

namespace {

const DialogSuite* gDialogs = nullptr;
const ItemSuite* gItems = nullptr;

[[maybe_unused]] ErrorCode SetErrorTexts(DialogRef dialog) {
  gItems->SetText(gDialogs->GetItem(dialog, 2), "Test failure.");
  gItems->SetText(gDialogs->GetItem(dialog, 3), "!sel");
  return kNoError;
}

// Shows dialogId with init; false when the toolkit is missing.
bool ShowDialog(const HostMessage* message, int32_t dialogId, DialogInitProc init) {
  const BasicSuite* basic = message->basic;
  const void* dialogs = nullptr;
  const void* items = nullptr;
  if (basic->AcquireSuite(kDialogSuiteName, kDialogSuiteVersion, &dialogs) != kNoError) return false;
  if (basic->AcquireSuite(kItemSuiteName, kItemSuiteVersion, &items) != kNoError) {
    (void)basic->ReleaseSuite(kDialogSuiteName, kDialogSuiteVersion);
    return false;
  }
  gDialogs = static_cast<const DialogSuite*>(dialogs);
  gItems = static_cast<const ItemSuite*>(items);
  gDialogs->Modal(message->plugin, "", dialogId, kDialogStyleModal, init, nullptr, 0);
  gDialogs = nullptr;
  gItems = nullptr;
  (void)basic->ReleaseSuite(kItemSuiteName, kItemSuiteVersion);
  (void)basic->ReleaseSuite(kDialogSuiteName, kDialogSuiteVersion);
  return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ErrorCode PluginMain(const char* caller,
                                                                       const char* selector, void* message) {
  const auto* head = static_cast<const HostMessage*>(message);
  if (std::strcmp(caller, kCallerInterface) != 0) return kNoError;
  if (std::strcmp(selector, kSelectorAbout) == 0) {
    ShowDialog(head, 16050, nullptr);
    return kNoError;
  }
#ifdef CONTORNEUM_TEST_MODULE_FAILS_STARTUP
  if (std::strcmp(selector, kSelectorStartup) == 0) {
    ShowDialog(head, 16051, SetErrorTexts);
    return kNoSelectionError;
  }
#endif
  return kNoError;
}
#endif
