// The palette toolkit's suites: "ADM Basic Suite" 2 (indexed strings, beep),
// "ADM Dialog Suite" 3, "ADM Item Suite" 4 and "ADM Notifier Suite" 1 over the
// toolkit model, "ADM Icon Suite" 1, and the palette suites whose operations
// come with the palettes.
#include <cstring>

#include "suites/suite_call.h"
#include "suites/suite_tables.h"
#include "toolkit/modal_dialog.h"
#include "toolkit/utf8_text.h"

namespace contorneum::host {
namespace {

bool IsOurPlugin(const Host& host, PluginRef plugin) {
  return plugin != nullptr && plugin == host.plugin();
}

extern "C" {

static ErrorCode BasicGetIndexString(PluginRef plugin, int32_t listId, int32_t index, char* buffer,
                                     int32_t capacity) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (buffer == nullptr || capacity <= 0) return kBadParameterError;
    buffer[0] = '\0';
    if (!IsOurPlugin(host, plugin)) return kBadParameterError;
    const std::string* text = host.resources()->FindString(host.language(), listId, index);
    if (text == nullptr) return kNotFoundError;
    CopyTruncated(*text, buffer, static_cast<size_t>(capacity));
    return kNoError;
  });
}

static void BasicBeep() {
  SuiteQuery(0, [](Host& host) {
    host.Beep();
    return 0;
  });
}

static int32_t DialogModal(PluginRef plugin, const char* name, int32_t dialogId, int32_t /*style*/,
                           DialogInitProc initProc, void* userData, int32_t /*options*/) {
  return SuiteQuery(-1, [&](Host& host) -> int32_t {
    if (!IsOurPlugin(host, plugin)) return -1;
    const DialogDescription* description = host.resources()->FindDialog(host.language(), dialogId);
    if (description == nullptr) return -1;
    return RunModalDialog(*description, name != nullptr ? name : "", initProc, userData,
                          host.dialogPresenter());
  });
}

static void* DialogGetUserData(DialogRef dialog) {
  return dialog != nullptr ? Dialog::FromRef(dialog)->userData() : nullptr;
}

static ItemRef DialogGetItem(DialogRef dialog, int32_t itemId) {
  if (dialog == nullptr) return nullptr;
  DialogItem* item = Dialog::FromRef(dialog)->Item(itemId);
  return item != nullptr ? item->ref() : nullptr;
}

static void DialogEndModal(DialogRef dialog, int32_t result, bool cancelled) {
  if (dialog != nullptr) Dialog::FromRef(dialog)->EndModal(result, cancelled);
}

static void ItemSetText(ItemRef item, const char* text) {
  if (item == nullptr) return;
  // Items belong to the dialog, not to the host; only the copy can fail.
  try {
    DialogItem::FromRef(item)->SetText(text != nullptr ? text : "");
  } catch (...) {
  }
}

static void ItemGetText(ItemRef item, char* buffer, int32_t capacity) {
  if (buffer == nullptr || capacity <= 0) return;
  CopyTruncated(item != nullptr ? std::string_view(DialogItem::FromRef(item)->text()) : std::string_view(),
                buffer, static_cast<size_t>(capacity));
}

static void ItemSetPictureId(ItemRef item, int32_t pictureId) {
  if (item != nullptr) DialogItem::FromRef(item)->SetPictureId(pictureId);
}

static void ItemSetNotifyProc(ItemRef item, ItemNotifyProc proc) {
  if (item != nullptr) DialogItem::FromRef(item)->SetNotifyProc(proc);
}

static void ItemDefaultNotify(ItemRef item, ToolkitNotifierRef notifier) {
  if (item == nullptr || notifier == nullptr) return;
  DialogItem::FromRef(item)->DefaultNotify(ToolkitNotifier::FromRef(notifier)->type.c_str());
}

static DialogRef ItemGetDialog(ItemRef item) {
  return item != nullptr ? DialogItem::FromRef(item)->dialog().ref() : nullptr;
}

static IconRef IconGetFromResource(PluginRef plugin, int32_t iconId, int32_t index) {
  return SuiteQuery(static_cast<IconRef>(nullptr), [&](Host& host) -> IconRef {
    if (!IsOurPlugin(host, plugin)) return nullptr;
    Icon* icon = host.IconFromResources(iconId + index);
    return icon != nullptr ? icon->ref() : nullptr;
  });
}

static bool NotifierIsType(ToolkitNotifierRef notifier, const char* type) {
  return notifier != nullptr && type != nullptr && ToolkitNotifier::FromRef(notifier)->type == type;
}

}  // extern "C"

constexpr ToolkitBasicSuite kToolkitBasicSuite{kToolkitBasicSuiteVersion, BasicGetIndexString, BasicBeep};
constexpr DialogSuite kDialogSuite{kDialogSuiteVersion, DialogModal, DialogGetUserData, DialogGetItem,
                                   DialogEndModal};
constexpr ItemSuite kItemSuite{kItemSuiteVersion, ItemSetText,       ItemGetText,  ItemSetPictureId,
                               ItemSetNotifyProc, ItemDefaultNotify, ItemGetDialog};
constexpr IconSuite kIconSuite{kIconSuiteVersion, IconGetFromResource};
constexpr ToolkitNotifierSuite kToolkitNotifierSuite{kToolkitNotifierSuiteVersion, NotifierIsType};
constexpr TrackerSuite kTrackerSuite{kTrackerSuiteVersion};
constexpr ListSuite kListSuite{kListSuiteVersion};
constexpr DialogGroupSuite kDialogGroupSuite{kDialogGroupSuiteVersion};
constexpr EntrySuite kEntrySuite{kEntrySuiteVersion};
constexpr DrawerSuite kDrawerSuite{kDrawerSuiteVersion};
constexpr ImageSuite kImageSuite{kImageSuiteVersion};

}  // namespace

const ToolkitBasicSuite* ToolkitBasicSuiteTable() {
  return &kToolkitBasicSuite;
}
const DialogSuite* DialogSuiteTable() {
  return &kDialogSuite;
}
const ItemSuite* ItemSuiteTable() {
  return &kItemSuite;
}
const IconSuite* IconSuiteTable() {
  return &kIconSuite;
}
const ToolkitNotifierSuite* ToolkitNotifierSuiteTable() {
  return &kToolkitNotifierSuite;
}
const TrackerSuite* TrackerSuiteTable() {
  return &kTrackerSuite;
}
const ListSuite* ListSuiteTable() {
  return &kListSuite;
}
const DialogGroupSuite* DialogGroupSuiteTable() {
  return &kDialogGroupSuite;
}
const EntrySuite* EntrySuiteTable() {
  return &kEntrySuite;
}
const DrawerSuite* DrawerSuiteTable() {
  return &kDrawerSuite;
}
const ImageSuite* ImageSuiteTable() {
  return &kImageSuite;
}

}  // namespace contorneum::host
