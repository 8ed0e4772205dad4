// The palette toolkit's suites: "ADM Basic Suite" 2 (indexed strings, beep),
// "ADM Dialog Suite" 3 (modal dialogs and floating palettes), "ADM Item Suite"
// 4, "ADM List Suite" 1, "ADM Entry Suite" 2, "ADM Drawer Suite" 3 and "ADM
// Notifier Suite" 1 over the toolkit model, "ADM Icon Suite" 1, and the
// palette suites whose operations come later.
#include <algorithm>
#include <cstring>

#include "suites/suite_call.h"
#include "suites/suite_tables.h"
#include "toolkit/modal_dialog.h"
#include "toolkit/toolkit_image.h"
#include "toolkit/utf8_text.h"

namespace contorneum::host {
namespace {

// Puts plain functions over the toolkit's C++ objects: a reference goes through FromRef to its
// object, a member does the work, and the answer returns as a reference, a value or a filled
// buffer. Functions that need the host's resources, language or palettes go through SuiteCall or
// SuiteQuery; the others work on the reference alone and have to stop exceptions themselves. A
// modal dialog runs to its end inside DialogModal, while DialogCreate leaves a palette in the
// host's collection until DialogDestroy. Drawing calls go through Record to a drawer that keeps
// them. The tables at the end collect the functions by suite.
bool IsOurPlugin(const Host& host, PluginRef plugin) {
  return plugin != nullptr && plugin == host.plugin();
}

// What a drawer records can only fail by running out of memory; the drawing
// is then incomplete, as on a screen that could not be painted.
template <typename Draw>
void Record(DrawerRef drawer, Draw draw) {
  // The null test sits here so that the drawing functions need to check only their own arguments.
  if (drawer == nullptr) return;
  try {
    draw(*RecordingDrawer::FromRef(drawer));
  } catch (...) {
  }
}

extern "C" {

// Copies one indexed string in the host's current language into the caller's buffer, cut to
// capacity if it is longer. An unknown list or index gives kNotFoundError.
static ErrorCode BasicGetIndexString(PluginRef plugin, int32_t listId, int32_t index, char* buffer,
                                     int32_t capacity) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (buffer == nullptr || capacity <= 0) return kBadParameterError;
    // Written before the remaining checks, so the buffer holds an empty string after a refused
    // plug-in or a missing text. This needs a capacity of at least 1, which the line above
    // ensures.
    buffer[0] = '\0';
    if (!IsOurPlugin(host, plugin)) return kBadParameterError;
    const std::string* text = host.resources()->FindString(host.language(), listId, index);
    if (text == nullptr) return kNotFoundError;
    CopyTruncated(*text, buffer, static_cast<size_t>(capacity));
    return kNoError;
  });
}

// SuiteQuery needs a result, so the work returns a 0 that nobody reads. Without a host the call
// does nothing.
static void BasicBeep() {
  SuiteQuery(0, [](Host& host) {
    host.Beep();
    return 0;
  });
}

// Returns only when the dialog has ended. A foreign plug-in, an unknown dialog id, a missing host
// and an exception on the way all come back as -1.
static int32_t DialogModal(PluginRef plugin, const char* name, int32_t dialogId, int32_t /*style*/,
                           DialogInitProc initProc, void* userData, int32_t /*options*/) {
  return SuiteQuery(-1, [&](Host& host) -> int32_t {
    if (!IsOurPlugin(host, plugin)) return -1;
    // The description depends on the host's language as well as on the id, so the same id can give
    // a different layout or text in another language.
    const DialogDescription* description = host.resources()->FindDialog(host.language(), dialogId);
    if (description == nullptr) return -1;
    // A null name becomes empty text here, since the dialog takes it as a string.
    return RunModalDialog(*description, name != nullptr ? name : "", initProc, userData,
                          host.dialogPresenter());
  });
}

static void* DialogGetUserData(DialogRef dialog) {
  return dialog != nullptr ? Dialog::FromRef(dialog)->userData() : nullptr;
}

static ItemRef DialogGetItem(DialogRef dialog, int32_t itemId) {
  if (dialog == nullptr) return nullptr;
  // An id that the dialog does not have comes back as null, so callers can probe for an item.
  DialogItem* item = Dialog::FromRef(dialog)->Item(itemId);
  return item != nullptr ? item->ref() : nullptr;
}

// Meant to be called from within the dialog's own callbacks, while DialogModal is still on the
// stack and waits for the result.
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

// A null item is read as empty text, so the buffer is still filled and the caller does not see its
// old contents.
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

// Passes on only the notification's type; the tracking flags of the notifier do not reach the
// item's default handling.
static void ItemDefaultNotify(ItemRef item, ToolkitNotifierRef notifier) {
  if (item == nullptr || notifier == nullptr) return;
  DialogItem::FromRef(item)->DefaultNotify(ToolkitNotifier::FromRef(notifier)->type.c_str());
}

static DialogRef ItemGetDialog(ItemRef item) {
  return item != nullptr ? DialogItem::FromRef(item)->dialog().ref() : nullptr;
}

// Creates a palette that outlives the call. The host's palette collection owns it, and the plug-in
// holds just a reference to it.
static DialogRef DialogCreate(PluginRef plugin, const char* name, int32_t dialogId, int32_t style,
                              DialogInitProc initProc, void* userData, int32_t /*options*/) {
  return SuiteQuery(static_cast<DialogRef>(nullptr), [&](Host& host) -> DialogRef {
    if (!IsOurPlugin(host, plugin)) return nullptr;
    const DialogDescription* description = host.resources()->FindDialog(host.language(), dialogId);
    if (description == nullptr) return nullptr;
    // A palette cannot run as a modal dialog, so that style is turned into the floating one; other
    // styles pass unchanged.
    const int32_t floatingStyle = style == kDialogStyleModal ? kDialogStyleFloating : style;
    Dialog& palette =
        host.palettes().Create(*description, name != nullptr ? name : "", floatingStyle, userData);
    // The initialiser runs on a palette that is already in the collection, so it can look up items
    // and set procedures through the normal functions. If it reports an error the palette is taken
    // out again and the caller gets null.
    if (initProc != nullptr && initProc(palette.ref()) != kNoError) {
      (void)host.palettes().Destroy(&palette);
      return nullptr;
    }
    return palette.ref();
  });
}

static void DialogDestroy(DialogRef dialog) {
  // Destruction goes through the collection because it owns the palettes. Whether one was
  // destroyed is dropped, as this function has no result. The plug-in must not use the reference,
  // or those of the palette's items, afterwards.
  SuiteQuery(false, [&](Host& host) { return host.palettes().Destroy(Dialog::FromRef(dialog)); });
}

static void DialogShow(DialogRef dialog, bool show) {
  if (dialog != nullptr) Dialog::FromRef(dialog)->Show(show);
}

// A null dialog counts as not visible, so callers need no check of their own.
static bool DialogIsVisible(DialogRef dialog) {
  return dialog != nullptr && Dialog::FromRef(dialog)->visible();
}

static void DialogSetNotifyProc(DialogRef dialog, DialogNotifyProc proc) {
  if (dialog != nullptr) Dialog::FromRef(dialog)->SetNotifyProc(proc);
}

// The toolkit does nothing of its own when a palette is shown or hidden.
static void DialogDefaultNotify(DialogRef /*dialog*/, ToolkitNotifierRef /*notifier*/) {}

static void DialogSetDrawProc(DialogRef dialog, DialogDrawProc proc) {
  if (dialog != nullptr) Dialog::FromRef(dialog)->SetDrawProc(proc);
}

static void DialogGetSize(DialogRef dialog, ViewPoint* size) {
  // With either pointer null, *size keeps its old value; the caller should set it beforehand if it
  // cannot be sure of the dialog.
  if (dialog != nullptr && size != nullptr) *size = Dialog::FromRef(dialog)->size();
}

static void DialogSetSize(DialogRef dialog, ViewPoint size) {
  if (dialog != nullptr) Dialog::FromRef(dialog)->SetSize(size);
}

static void DialogInvalidate(DialogRef dialog) {
  if (dialog != nullptr) Dialog::FromRef(dialog)->Invalidate();
}

static void DialogSetMenuEntryText(DialogRef dialog, int32_t index, const char* text) {
  // Negative indices are stopped before the cast to size_t, where -1 would turn into the largest
  // possible index.
  if (dialog == nullptr || index < 0) return;
  try {
    // Null text is passed on as empty text. An exception from the call ends here and is not
    // reported, so the entry may keep its old text.
    Dialog::FromRef(dialog)->SetMenuEntryText(static_cast<size_t>(index), text != nullptr ? text : "");
  } catch (...) {
  }
}

static void DialogEnableMenuEntry(DialogRef dialog, int32_t index, bool enable) {
  // The same guard against negative indices as in DialogSetMenuEntryText; no try block surrounds
  // this call.
  if (dialog != nullptr && index >= 0)
    Dialog::FromRef(dialog)->EnableMenuEntry(static_cast<size_t>(index), enable);
}

static int32_t DialogGetChosenMenuEntry(DialogRef dialog) {
  // A null dialog gives -1, which cannot be a real index, since 0 is the first one the entry
  // functions accept.
  return dialog != nullptr ? Dialog::FromRef(dialog)->chosenMenuEntry() : -1;
}

static void DialogGetLocation(DialogRef dialog, ViewPoint* location) {
  if (dialog != nullptr && location != nullptr) *location = Dialog::FromRef(dialog)->location();
}

static void DialogSetLocation(DialogRef dialog, ViewPoint location) {
  if (dialog != nullptr) Dialog::FromRef(dialog)->SetLocation(location);
}

// The area belongs to the host's palette collection and not to one dialog. Without a host the
// caller gets a default ViewRect.
static void DialogGetPaletteArea(ViewRect* area) {
  if (area == nullptr) return;
  *area = SuiteQuery(ViewRect{}, [](Host& host) { return host.palettes().area(); });
}

// Reads where a palette is docked, as a group name and a code. Either output may be left out, and
// a null dialog leaves both untouched.
static void GroupGetDockInfo(DialogRef dialog, char* group, int32_t capacity, int32_t* code) {
  if (dialog == nullptr) return;
  const Dialog& palette = *Dialog::FromRef(dialog);
  // A capacity of 0 or less would become a huge or useless size_t, so the name is skipped then
  // while the code is still returned.
  if (group != nullptr && capacity > 0)
    CopyTruncated(palette.dockGroup(), group, static_cast<size_t>(capacity));
  if (code != nullptr) *code = palette.dockCode();
}

// Name and code are set in one call because together they describe one position; a null group
// stands for the empty name.
static void GroupSetDockInfo(DialogRef dialog, const char* group, int32_t code) {
  if (dialog == nullptr) return;
  try {
    Dialog::FromRef(dialog)->SetDock(group != nullptr ? group : "", code);
  } catch (...) {
  }
}

static void ItemEnableStepArrows(ItemRef item, bool enable) {
  if (item != nullptr) DialogItem::FromRef(item)->EnableStepArrows(enable);
}

// Like the other yes-or-no questions about an item, this answers false for a null item.
static bool ItemAreStepArrowsEnabled(ItemRef item) {
  return item != nullptr && DialogItem::FromRef(item)->stepArrowsEnabled();
}

static void ItemShow(ItemRef item, bool show) {
  if (item != nullptr) DialogItem::FromRef(item)->Show(show);
}

static bool ItemIsVisible(ItemRef item) {
  return item != nullptr && DialogItem::FromRef(item)->visible();
}

// Enabling and showing are separate states of an item, set by separate calls.
static void ItemEnable(ItemRef item, bool enable) {
  if (item != nullptr) DialogItem::FromRef(item)->Enable(enable);
}

static bool ItemIsEnabled(ItemRef item) {
  return item != nullptr && DialogItem::FromRef(item)->enabled();
}

static void ItemSetDrawProc(ItemRef item, ItemDrawProc proc) {
  if (item != nullptr) DialogItem::FromRef(item)->SetDrawProc(proc);
}

// The procedure is stored through the item; the notifications it receives can be asked for their
// flags with TrackerGetNotifierFlags.
static void ItemSetTrackProc(ItemRef item, ItemTrackProc proc) {
  if (item != nullptr) DialogItem::FromRef(item)->SetTrackProc(proc);
}

static void ItemInvalidate(ItemRef item) {
  if (item != nullptr) DialogItem::FromRef(item)->Invalidate();
}

// This pointer belongs to the item and is separate from the user data of its dialog and its list.
// It is passed through as a bare pointer and not freed here.
static void ItemSetUserData(ItemRef item, void* userData) {
  if (item != nullptr) DialogItem::FromRef(item)->SetUserData(userData);
}

static void* ItemGetUserData(ItemRef item) {
  return item != nullptr ? DialogItem::FromRef(item)->userData() : nullptr;
}

static void ItemGetBounds(ItemRef item, ViewRect* bounds) {
  if (item != nullptr && bounds != nullptr) *bounds = DialogItem::FromRef(item)->bounds();
}

// The rectangle is handed over by reference to its value, so a null pointer has to be stopped
// here; it does not mean "reset".
static void ItemSetBounds(ItemRef item, const ViewRect* bounds) {
  if (item != nullptr && bounds != nullptr) DialogItem::FromRef(item)->SetBounds(*bounds);
}

static ListRef ItemGetList(ItemRef item) {
  if (item == nullptr) return nullptr;
  // Not all items have a list; for the others the answer is null, which the list functions accept.
  ListBox* list = DialogItem::FromRef(item)->list();
  return list != nullptr ? list->ref() : nullptr;
}

static void ItemSetTipString(ItemRef item, const char* tip) {
  if (item == nullptr) return;
  try {
    // Null removes the tip in the sense that empty text is stored.
    DialogItem::FromRef(item)->SetTip(tip != nullptr ? tip : "");
  } catch (...) {
  }
}

// The Boolean value is the item's checked state, the same one ItemGetBooleanValue reads.
static void ItemSetBooleanValue(ItemRef item, bool value) {
  if (item != nullptr) DialogItem::FromRef(item)->SetChecked(value);
}

static bool ItemGetBooleanValue(ItemRef item) {
  return item != nullptr && DialogItem::FromRef(item)->checked();
}

static void ItemSetNumberFormat(ItemRef item, const ItemNumberFormat* format) {
  if (item != nullptr && format != nullptr) DialogItem::FromRef(item)->SetNumberFormat(*format);
}

static void ListSetEntryDrawProc(ListRef list, EntryDrawProc proc) {
  if (list != nullptr) ListBox::FromRef(list)->SetEntryDrawProc(proc);
}

// A null list counts as empty, so a loop over its entries simply does not run.
static int32_t ListNumberOfEntries(ListRef list) {
  return list != nullptr ? ListBox::FromRef(list)->Count() : 0;
}

// Returns the new row so that the caller can set its text and id. Null means that there was no
// list or that the insertion failed, for example for lack of memory.
static EntryRef ListInsertEntry(ListRef list, int32_t index) {
  if (list == nullptr) return nullptr;
  try {
    return ListBox::FromRef(list)->Insert(index).ref();
  } catch (...) {
    return nullptr;
  }
}

// The removed row's EntryRef must not be used afterwards, because the entry functions go straight
// to the object behind it.
static void ListRemoveEntry(ListRef list, int32_t index) {
  if (list != nullptr) ListBox::FromRef(list)->Remove(index);
}

// At answers null for an index without a row, and that is passed on.
static EntryRef ListIndexEntry(ListRef list, int32_t index) {
  ListEntry* entry = list != nullptr ? ListBox::FromRef(list)->At(index) : nullptr;
  return entry != nullptr ? entry->ref() : nullptr;
}

static int32_t ListNumberOfSelectedEntries(ListRef list) {
  return list != nullptr ? ListBox::FromRef(list)->SelectedCount() : 0;
}

// selectionIndex counts among the selected rows and not among all rows;
// ListNumberOfSelectedEntries gives its upper bound. Use EntryGetIndex to get the row's place in
// the whole list. Changing the selection while stepping through it shifts these numbers.
static EntryRef ListIndexSelectedEntry(ListRef list, int32_t selectionIndex) {
  ListEntry* entry = list != nullptr ? ListBox::FromRef(list)->SelectedAt(selectionIndex) : nullptr;
  return entry != nullptr ? entry->ref() : nullptr;
}

static void ListSetUserData(ListRef list, void* userData) {
  if (list != nullptr) ListBox::FromRef(list)->SetUserData(userData);
}

static void* ListGetUserData(ListRef list) {
  return list != nullptr ? ListBox::FromRef(list)->userData() : nullptr;
}

// The way back from a list to the item that holds it, the reverse of ItemGetList.
static ItemRef ListGetItem(ListRef list) {
  return list != nullptr ? ListBox::FromRef(list)->item().ref() : nullptr;
}

// A null entry gives 0, the same as an entry whose id is 0, so the result alone does not show that
// an entry exists.
static int32_t EntryGetId(EntryRef entry) {
  return entry != nullptr ? ListEntry::FromRef(entry)->id() : 0;
}

static void EntrySetId(EntryRef entry, int32_t id) {
  if (entry != nullptr) ListEntry::FromRef(entry)->SetId(id);
}

// The position is asked of the list on each call, so an index kept by the caller can be out of
// date after an insertion or removal. The id from EntryGetId is the value to keep.
static int32_t EntryGetIndex(EntryRef entry) {
  if (entry == nullptr) return -1;
  const ListEntry& row = *ListEntry::FromRef(entry);
  return row.list().IndexOf(row);
}

static bool EntryIsSelected(EntryRef entry) {
  return entry != nullptr && ListEntry::FromRef(entry)->selected();
}

static void EntrySelect(EntryRef entry, bool select) {
  if (entry != nullptr) ListEntry::FromRef(entry)->Select(select);
}

// Null text clears the row. A failed copy is swallowed, because the function has no way to report
// it.
static void EntrySetText(EntryRef entry, const char* text) {
  if (entry == nullptr) return;
  try {
    ListEntry::FromRef(entry)->SetText(text != nullptr ? text : "");
  } catch (...) {
  }
}

static ListRef EntryGetList(EntryRef entry) {
  return entry != nullptr ? ListEntry::FromRef(entry)->list().ref() : nullptr;
}

// Bounds are worked out by the list from the row's current position, so they have to be fetched
// again after rows are inserted or removed.
static void EntryGetBounds(EntryRef entry, ViewRect* bounds) {
  if (entry == nullptr || bounds == nullptr) return;
  const ListEntry& row = *ListEntry::FromRef(entry);
  *bounds = row.list().EntryBounds(row.list().IndexOf(row));
}

static void DrawerGetBoundsRect(DrawerRef drawer, ViewRect* bounds) {
  if (drawer != nullptr && bounds != nullptr) *bounds = RecordingDrawer::FromRef(drawer)->bounds();
}

// Sets a colour given by its components, while DrawerSetToolkitColor takes the number of one of
// the toolkit's own colours. Both change the drawer's state and draw nothing.
static void DrawerSetRgbColor(DrawerRef drawer, const PixelColor* color) {
  if (drawer != nullptr && color != nullptr) RecordingDrawer::FromRef(drawer)->SetColor(*color);
}

static void DrawerSetToolkitColor(DrawerRef drawer, int32_t toolkitColor) {
  if (drawer != nullptr) RecordingDrawer::FromRef(drawer)->SetToolkitColor(toolkitColor);
}

static void DrawerFillRect(DrawerRef drawer, const ViewRect* rect) {
  // The rectangle is tested before Record because the lambda reads through the pointer; Record
  // itself tests only the drawer.
  if (rect != nullptr) Record(drawer, [&](RecordingDrawer& d) { d.Fill(*rect); });
}

static void DrawerFrameRect(DrawerRef drawer, const ViewRect* rect) {
  if (rect != nullptr) Record(drawer, [&](RecordingDrawer& d) { d.Frame(*rect); });
}

static void DrawerDrawText(DrawerRef drawer, const char* text, const ViewPoint* point) {
  // Both the text and the position are required; missing text is not treated as empty here, and
  // nothing is recorded.
  if (text != nullptr && point != nullptr) Record(drawer, [&](RecordingDrawer& d) { d.Text(text, *point); });
}

// The image goes to the drawer as width, height and pixel data, not as a reference, so the drawer
// needs to know nothing of ToolkitImage.
static void DrawerDrawImage(DrawerRef drawer, ImageRef image, const ViewPoint* point) {
  if (image == nullptr || point == nullptr) return;
  const ToolkitImage& picture = *ToolkitImage::FromRef(image);
  Record(drawer,
         [&](RecordingDrawer& d) { d.Image(picture.width(), picture.height(), picture.data(), *point); });
}

static IconRef IconGetFromResource(PluginRef plugin, int32_t iconId, int32_t index) {
  return SuiteQuery(static_cast<IconRef>(nullptr), [&](Host& host) -> IconRef {
    if (!IsOurPlugin(host, plugin)) return nullptr;
    // The resource id is the sum of the two arguments: iconId 100 with index 2 loads icon 102.
    // Variants of an icon therefore have to be numbered one after another.
    Icon* icon = host.IconFromResources(iconId + index);
    return icon != nullptr ? icon->ref() : nullptr;
  });
}

// The caller owns the new image and has to hand it to ImageDispose. Null stands for a refused size
// as well as for a failed allocation.
static ImageRef ImageCreate(int32_t width, int32_t height) {
  // A preview area is at most a screen; anything far larger is a mistake.
  constexpr int64_t kMaxPixels = int64_t{1} << 26;
  // The limit is 2^26, or 67,108,864 pixels: 8192 by 8192 is just allowed, 8193 by 8192 is not.
  // The product is taken in 64 bits because 65536 by 65536 would overflow 32 bits and could slip
  // under the limit. Testing the signs first keeps two negative sides from giving a positive
  // product.
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPixels) return nullptr;
  try {
    // The object leaves as a bare reference, and no list in this code keeps it.
    return (new ToolkitImage(width, height))->ref();
  } catch (...) {
    return nullptr;
  }
}

static void ImageDispose(ImageRef image) {
  // Ends the life of an image from ImageCreate. Its reference and any address from
  // ImageGetBaseAddress are invalid from here on, and a second call with the same reference would
  // delete it twice.
  delete ToolkitImage::FromRef(image);
}

static int32_t ImageGetWidth(ImageRef image) {
  return image != nullptr ? ToolkitImage::FromRef(image)->width() : 0;
}

static int32_t ImageGetHeight(ImageRef image) {
  return image != nullptr ? ToolkitImage::FromRef(image)->height() : 0;
}

static int32_t ImageGetBitsPerPixel(ImageRef image) {
  // The pixel format is fixed for the class, so the answer does not depend on the image; the
  // reference only separates null from a real one.
  return image != nullptr ? 8 * ToolkitImage::kBytesPerPixel : 0;
}

// The image reports its own row width in bytes, so code that walks the pixels should use this
// value and not work out one from width and depth.
static int32_t ImageGetByteWidth(ImageRef image) {
  return image != nullptr ? ToolkitImage::FromRef(image)->byteWidth() : 0;
}

// Gives direct access to the pixels for reading and writing. The address is good only while the
// image exists.
static uint8_t* ImageGetBaseAddress(ImageRef image) {
  return image != nullptr ? ToolkitImage::FromRef(image)->data() : nullptr;
}

// A null notifier gives 0, which reads as no flag set.
static uint32_t TrackerGetNotifierFlags(ToolkitNotifierRef notifier) {
  return notifier != nullptr ? ToolkitNotifier::FromRef(notifier)->trackerFlags : 0;
}

static bool NotifierIsType(ToolkitNotifierRef notifier, const char* type) {
  // type in the notifier is a string, so this compares characters and not addresses; the plug-in
  // may pass its own copy of the name. The null test is needed because a string must not be
  // compared with a null pointer.
  return notifier != nullptr && type != nullptr && ToolkitNotifier::FromRef(notifier)->type == type;
}

static void SizeBoxEnable(DialogRef dialog, bool enable) {
  if (dialog != nullptr) Dialog::FromRef(dialog)->EnableSizeBox(enable);
}

static bool SizeBoxIsEnabled(DialogRef dialog) {
  return dialog != nullptr && Dialog::FromRef(dialog)->sizeBoxEnabled();
}

// Both limits are set together, so changing one means passing the other again.
static void SizeBoxSetConstraints(DialogRef dialog, ViewPoint minimum, ViewPoint maximum) {
  if (dialog != nullptr) Dialog::FromRef(dialog)->SetSizeConstraints(minimum, maximum);
}

// A false answer from the dialog becomes kBadParameterError, the same code as for null arguments,
// so the caller cannot tell these cases apart.
static ErrorCode DropRegister(DialogRef dialog, const DropTargetProcs* procs, void* target) {
  if (dialog == nullptr || procs == nullptr) return kBadParameterError;
  return Dialog::FromRef(dialog)->RegisterDropTarget(*procs, target) ? kNoError : kBadParameterError;
}

static void DropRevoke(DialogRef dialog) {
  if (dialog != nullptr) Dialog::FromRef(dialog)->RevokeDropTarget();
}

// Lets a target decide about a drag without copying any data; DropGetData does the copying.
static bool DropHasFormat(DropDataRef data, int32_t format) {
  return data != nullptr && DragData::FromRef(data)->formats.contains(format);
}

// Copies the dragged bytes of one format. The usual way is two calls: one with a null buffer and
// capacity 0 to learn the size, then one with a buffer of that size. An unknown format gives
// kNotFoundError and leaves *size alone.
static ErrorCode DropGetData(DropDataRef data, int32_t format, void* buffer, int32_t capacity,
                             int32_t* size) {
  if (data == nullptr || (buffer == nullptr && capacity > 0) || capacity < 0) return kBadParameterError;
  const auto& formats = DragData::FromRef(data)->formats;
  const auto found = formats.find(format);
  if (found == formats.end()) return kNotFoundError;
  const std::string& bytes = found->second;
  // This is the full size, not the number of bytes copied. With 12 bytes of data and a capacity of
  // 8, *size becomes 12, 8 bytes are copied and the result is kNoError, so the caller finds a cut
  // by comparing the two.
  if (size != nullptr) *size = static_cast<int32_t>(bytes.size());
  // Skipped for capacity 0, where buffer may be null, which memcpy does not allow even for a
  // length of 0. No terminating zero is added, so text has to be ended by the caller.
  if (capacity > 0) std::memcpy(buffer, bytes.data(), std::min(bytes.size(), static_cast<size_t>(capacity)));
  return kNoError;
}

// frame and marker are passed on as pointers without a check, so it is the dialog that deals with
// a null one.
static void DropSetFeedback(DialogRef dialog, const ViewRect* frame, const ViewRect* marker) {
  if (dialog != nullptr) Dialog::FromRef(dialog)->SetDragFeedback(frame, marker);
}

}  // extern "C"

constexpr ToolkitBasicSuite kToolkitBasicSuite{kToolkitBasicSuiteVersion, BasicGetIndexString, BasicBeep};
// The entries follow the order of the struct members, which is not the order of the functions
// above. A new function has to be put where the struct has it.
constexpr DialogSuite kDialogSuite{kDialogSuiteVersion,   DialogModal,
                                   DialogGetUserData,     DialogGetItem,
                                   DialogEndModal,        DialogCreate,
                                   DialogDestroy,         DialogShow,
                                   DialogIsVisible,       DialogSetNotifyProc,
                                   DialogDefaultNotify,   DialogSetDrawProc,
                                   DialogGetSize,         DialogSetSize,
                                   DialogInvalidate,      DialogSetMenuEntryText,
                                   DialogEnableMenuEntry, DialogGetChosenMenuEntry,
                                   DialogGetLocation,     DialogSetLocation,
                                   DialogGetPaletteArea};
// Several neighbours here share a signature, such as ItemShow and ItemEnable, so a swapped pair
// would compile and only show up when a palette is used.
constexpr ItemSuite kItemSuite{kItemSuiteVersion,
                               ItemSetText,
                               ItemGetText,
                               ItemSetPictureId,
                               ItemSetNotifyProc,
                               ItemDefaultNotify,
                               ItemGetDialog,
                               ItemShow,
                               ItemIsVisible,
                               ItemEnable,
                               ItemIsEnabled,
                               ItemSetDrawProc,
                               ItemSetUserData,
                               ItemGetUserData,
                               ItemGetBounds,
                               ItemSetBounds,
                               ItemGetList,
                               ItemSetTipString,
                               ItemSetBooleanValue,
                               ItemGetBooleanValue,
                               ItemSetNumberFormat,
                               ItemEnableStepArrows,
                               ItemAreStepArrowsEnabled,
                               ItemSetTrackProc,
                               ItemInvalidate};
constexpr IconSuite kIconSuite{kIconSuiteVersion, IconGetFromResource};
constexpr ToolkitNotifierSuite kToolkitNotifierSuite{kToolkitNotifierSuiteVersion, NotifierIsType};
constexpr TrackerSuite kTrackerSuite{kTrackerSuiteVersion, TrackerGetNotifierFlags};
// The version comes first, as in the other tables, followed by the functions.
constexpr ListSuite kListSuite{
    kListSuiteVersion, ListSetEntryDrawProc,        ListNumberOfEntries,    ListInsertEntry, ListRemoveEntry,
    ListIndexEntry,    ListNumberOfSelectedEntries, ListIndexSelectedEntry, ListSetUserData, ListGetUserData,
    ListGetItem};
constexpr DialogGroupSuite kDialogGroupSuite{kDialogGroupSuiteVersion, GroupGetDockInfo, GroupSetDockInfo};
constexpr EntrySuite kEntrySuite{kEntrySuiteVersion, EntryGetId,      EntrySetId,
                                 EntryGetIndex,      EntryIsSelected, EntrySelect,
                                 EntrySetText,       EntryGetList,    EntryGetBounds};
constexpr DrawerSuite kDrawerSuite{kDrawerSuiteVersion,   DrawerGetBoundsRect, DrawerSetRgbColor,
                                   DrawerSetToolkitColor, DrawerFillRect,      DrawerFrameRect,
                                   DrawerDrawText,        DrawerDrawImage};
// ImageGetWidth, ImageGetHeight, ImageGetBitsPerPixel and ImageGetByteWidth have the same type, so
// only their position tells them apart.
constexpr ImageSuite kImageSuite{kImageSuiteVersion, ImageCreate,        ImageDispose,
                                 ImageGetWidth,      ImageGetHeight,     ImageGetBitsPerPixel,
                                 ImageGetByteWidth,  ImageGetBaseAddress};

constexpr SizeBoxSuite kSizeBoxSuite{kSizeBoxSuiteVersion, SizeBoxEnable, SizeBoxIsEnabled,
                                     SizeBoxSetConstraints};
constexpr DropTargetSuite kDropTargetSuite{kDropTargetSuiteVersion, DropRegister, DropRevoke,
                                           DropHasFormat,           DropGetData,  DropSetFeedback};

}  // namespace

// Hands out the address of a constant in static storage: repeated calls return the same pointer,
// and nobody has to free it.
const SizeBoxSuite* SizeBoxSuiteTable() {
  return &kSizeBoxSuite;
}
const DropTargetSuite* DropTargetSuiteTable() {
  return &kDropTargetSuite;
}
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
