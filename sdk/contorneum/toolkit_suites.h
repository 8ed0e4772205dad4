/* The palette toolkit: indexed strings, the beep, modal dialogs, their items,
 * icons and toolkit notifiers. Dialogs are described by the plug-in's dialog
 * resources; items are numbered as in those descriptions. */
#ifndef CONTORNEUM_TOOLKIT_SUITES_H
#define CONTORNEUM_TOOLKIT_SUITES_H

#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "ADM Basic Suite" 2. */
typedef struct ToolkitBasicSuite {
  int32_t version;
  /* Copies string index of list listId from the plug-in's resources in the
   * host's language, cut to capacity - 1 bytes and zero-terminated. A string
   * that does not exist fails with kNotFoundError and yields "". */
  ErrorCode (*GetIndexString)(PluginRef plugin, int32_t listId, int32_t index, char* buffer, int32_t capacity);
  void (*Beep)(void);
} ToolkitBasicSuite;

/* Called once when a modal dialog opens, before it is shown. */
typedef ErrorCode (*DialogInitProc)(DialogRef dialog);
/* Called when an item is used; the default handling of a button closes a
 * modal dialog with the item's number as result. */
typedef void (*ItemNotifyProc)(ItemRef item, ToolkitNotifierRef notifier);

enum {
  kDialogStyleModal = 0
};

/* "ADM Dialog Suite" 3. */
typedef struct DialogSuite {
  int32_t version;
  /* Runs the modal dialog dialogId of the plug-in's resources until it closes
   * and returns the number of the item that closed it (or -1 when it could not
   * be shown). userData stays the caller's. */
  int32_t (*Modal)(PluginRef plugin, const char* name, int32_t dialogId, int32_t style,
                   DialogInitProc initProc, void* userData, int32_t options);
  void* (*GetUserData)(DialogRef dialog);
  /* The item numbered itemId, or null. Valid while the dialog is open. */
  ItemRef (*GetItem)(DialogRef dialog, int32_t itemId);
  /* Closes a modal dialog with result as Modal's return value. */
  void (*EndModal)(DialogRef dialog, int32_t result, bool cancelled);
} DialogSuite;

/* "ADM Item Suite" 4. */
typedef struct ItemSuite {
  int32_t version;
  /* The host copies the text. */
  void (*SetText)(ItemRef item, const char* text);
  void (*GetText)(ItemRef item, char* buffer, int32_t capacity);
  void (*SetPictureId)(ItemRef item, int32_t pictureId);
  /* Null restores the default handling. */
  void (*SetNotifyProc)(ItemRef item, ItemNotifyProc proc);
  /* The toolkit's own handling of the notifier for this item. */
  void (*DefaultNotify)(ItemRef item, ToolkitNotifierRef notifier);
  DialogRef (*GetDialog)(ItemRef item);
} ItemSuite;

/* "ADM Icon Suite" 1. */
typedef struct IconSuite {
  int32_t version;
  /* The icon resource iconId + index of the plug-in, or null when it has none. */
  IconRef (*GetFromResource)(PluginRef plugin, int32_t iconId, int32_t index);
} IconSuite;

#define kToolkitUserChangedNotifier "ADM User Changed Notifier"

/* "ADM Notifier Suite" 1. */
typedef struct ToolkitNotifierSuite {
  int32_t version;
  bool (*IsNotifierType)(ToolkitNotifierRef notifier, const char* type);
} ToolkitNotifierSuite;

/* Suites of the palettes; their operations come with the palettes. */
typedef struct TrackerSuite {
  int32_t version;
} TrackerSuite;
typedef struct ListSuite {
  int32_t version;
} ListSuite;
typedef struct DialogGroupSuite {
  int32_t version;
} DialogGroupSuite;
typedef struct EntrySuite {
  int32_t version;
} EntrySuite;
typedef struct DrawerSuite {
  int32_t version;
} DrawerSuite;
typedef struct ImageSuite {
  int32_t version;
} ImageSuite;

#ifdef __cplusplus
}
#endif

#endif
