/* The palette toolkit: indexed strings, the beep, modal dialogs and floating
 * palettes, their items, list boxes and their rows, drawers, icons and toolkit
 * notifiers. Dialogs are described by the plug-in's dialog resources; items are
 * numbered as in those descriptions. Every procedure the plug-in installs is
 * called on the host's thread, possibly outside any message (then the suites
 * are those the plug-in holds itself). */
#ifndef CONTORNEUM_TOOLKIT_SUITES_H
#define CONTORNEUM_TOOLKIT_SUITES_H

#include "contorneum/colour_types.h"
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
  ErrorCode (*GetIndexString)(PluginRef plugin, int32_t listId, int32_t index, char* buffer,
                              int32_t capacity);
  void (*Beep)(void);
} ToolkitBasicSuite;

/* A list box of a dialog, a row of a list box, and what a drawing procedure
 * draws with. A list is valid while its item is; a row until it is removed; a
 * drawer only during the drawing procedure it is passed to. */
typedef struct ListOpaque* ListRef;
typedef struct EntryOpaque* EntryRef;
typedef struct DrawerOpaque* DrawerRef;
/* An offscreen picture of the image suite (below). */
typedef struct ImageOpaque* ImageRef;

/* Called once when a modal dialog opens or a floating palette is created,
 * before it is shown. */
typedef ErrorCode (*DialogInitProc)(DialogRef dialog);
/* Called when an item is used; the default handling of a button closes a
 * modal dialog with the item's number as result. */
typedef void (*ItemNotifyProc)(ItemRef item, ToolkitNotifierRef notifier);
/* Called for the dialog's own events (shown, hidden). */
typedef void (*DialogNotifyProc)(DialogRef dialog, ToolkitNotifierRef notifier);
/* Called when the dialog, an item or a list row is drawn; the drawer's bounds
 * are those of what is drawn. */
typedef void (*DialogDrawProc)(DialogRef dialog, DrawerRef drawer);
typedef void (*ItemDrawProc)(ItemRef item, DrawerRef drawer);
typedef void (*EntryDrawProc)(EntryRef entry, DrawerRef drawer);

/* What the mouse did on an item with a track procedure. */
enum { kToolkitTrackDown = 0, kToolkitTrackDrag = 1, kToolkitTrackUp = 2 };
/* Called for each press, move while pressed and release of the mouse on the
 * item; point is in the item's coordinates (dialog units from its top-left,
 * v down). */
typedef void (*ItemTrackProc)(ItemRef item, int32_t action, const ViewPoint* point);

enum { kDialogStyleModal = 0, kDialogStyleFloating = 5 };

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

  /* Floating palettes. Creates the floating palette dialogId of the plug-in's
   * resources, hidden, runs initProc on it and returns it; null when it has no
   * such dialog or initProc fails (nothing is left behind). The palette is the
   * plug-in's until Destroy; userData stays the caller's. */
  DialogRef (*Create)(PluginRef plugin, const char* name, int32_t dialogId, int32_t style,
                      DialogInitProc initProc, void* userData, int32_t options);
  /* Destroys a palette from Create with its items, lists and rows; every
   * reference to them is invalid afterwards. Null is accepted. */
  void (*Destroy)(DialogRef dialog);
  /* Shows or hides the palette; a change sends kToolkitShowWindowNotifier or
   * kToolkitHideWindowNotifier to the dialog's notify procedure. */
  void (*Show)(DialogRef dialog, bool show);
  bool (*IsVisible)(DialogRef dialog);
  /* Null restores the default handling, which does nothing. */
  void (*SetNotifyProc)(DialogRef dialog, DialogNotifyProc proc);
  /* The toolkit's own handling of a dialog notifier. */
  void (*DefaultNotify)(DialogRef dialog, ToolkitNotifierRef notifier);
  /* Null restores the default drawing. */
  void (*SetDrawProc)(DialogRef dialog, DialogDrawProc proc);
  /* The palette's size in dialog units; the caller's *size is filled. */
  void (*GetSize)(DialogRef dialog, ViewPoint* size);
  void (*SetSize)(DialogRef dialog, ViewPoint size);
  /* Asks the toolkit to draw the dialog and its visible items again. */
  void (*Invalidate)(DialogRef dialog);

  /* The palette's pop-up menu, its entries from the dialog's description
   * ("-" is a separator). Before the menu opens the dialog's notify procedure
   * gets kToolkitMenuOpenNotifier; when the user chooses an enabled entry, it
   * gets kToolkitMenuChosenNotifier and GetChosenMenuEntry tells which.
   * Indexes count from 0, separators included; others are ignored. The host
   * copies the text. */
  void (*SetMenuEntryText)(DialogRef dialog, int32_t index, const char* text);
  void (*EnableMenuEntry)(DialogRef dialog, int32_t index, bool enable);
  /* The entry of the last kToolkitMenuChosenNotifier, -1 before any. */
  int32_t (*GetChosenMenuEntry)(DialogRef dialog);
  /* The palette's top-left corner on the screen, in dialog units; the
   * caller's *location is filled. */
  void (*GetLocation)(DialogRef dialog, ViewPoint* location);
  void (*SetLocation)(DialogRef dialog, ViewPoint location);
  /* The screen area where palettes may lie; the caller's *area is filled. */
  void (*GetPaletteArea)(ViewRect* area);
} DialogSuite;

/* Units of a number field: plain numbers, or degrees (shown with a degree
 * sign). */
enum { kToolkitUnitNumber = 1, kToolkitUnitDegrees = 7 };

typedef struct ItemNumberFormat {
  double minimum;
  double maximum;
  double smallStep;
  double largeStep;
  int32_t units;
} ItemNumberFormat;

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

  /* A hidden item is neither drawn nor used; items start visible. */
  void (*Show)(ItemRef item, bool show);
  bool (*IsVisible)(ItemRef item);
  /* A disabled item is drawn but not used; items start enabled. */
  void (*Enable)(ItemRef item, bool enable);
  bool (*IsEnabled)(ItemRef item);
  /* Null restores the default drawing. */
  void (*SetDrawProc)(ItemRef item, ItemDrawProc proc);
  /* An opaque value kept for the caller; null until set. */
  void (*SetUserData)(ItemRef item, void* userData);
  void* (*GetUserData)(ItemRef item);
  /* The item's rectangle in dialog units, from its description until set;
   * the caller's *bounds is filled. */
  void (*GetBounds)(ItemRef item, ViewRect* bounds);
  void (*SetBounds)(ItemRef item, const ViewRect* bounds);
  /* The list of a list box item, valid while the item is; null for any other
   * kind of item. */
  ListRef (*GetList)(ItemRef item);
  /* The tip shown while the pointer rests on the item; the host copies it;
   * "" or null for none. */
  void (*SetTipString)(ItemRef item, const char* tip);
  /* The state of a check box; a check box starts off, and a click turns it
   * over before its notify procedure runs. */
  void (*SetBooleanValue)(ItemRef item, bool value);
  bool (*GetBooleanValue)(ItemRef item);
  /* What a number field (spin or text edit) offers: its range, the steps of
   * its arrows (small, and large with a modifier) and its unit. The value
   * stays the item's text; the plug-in still checks what is typed. The
   * caller's *format is copied. */
  void (*SetNumberFormat)(ItemRef item, const ItemNumberFormat* format);
  /* A number field's step arrows; disabled arrows do nothing. They start
   * enabled. */
  void (*EnableStepArrows)(ItemRef item, bool enable);
  bool (*AreStepArrowsEnabled)(ItemRef item);
  /* Null restores the default handling, which does nothing. */
  void (*SetTrackProc)(ItemRef item, ItemTrackProc proc);
  /* Asks the toolkit to draw the item again: its draw procedure runs at the
   * toolkit's next paint, outside the caller's message. */
  void (*Invalidate)(ItemRef item);
} ItemSuite;

/* "ADM Icon Suite" 1. */
typedef struct IconSuite {
  int32_t version;
  /* The icon resource iconId + index of the plug-in, or null when it has none. */
  IconRef (*GetFromResource)(PluginRef plugin, int32_t iconId, int32_t index);
} IconSuite;

#define kToolkitUserChangedNotifier "ADM User Changed Notifier"
#define kToolkitShowWindowNotifier "ADM Show Window Notifier"
#define kToolkitHideWindowNotifier "ADM Hide Window Notifier"
#define kToolkitMenuOpenNotifier "ADM Menu Open Notifier"
#define kToolkitMenuChosenNotifier "ADM Menu Chosen Notifier"

/* "ADM Notifier Suite" 1. */
typedef struct ToolkitNotifierSuite {
  int32_t version;
  bool (*IsNotifierType)(ToolkitNotifierRef notifier, const char* type);
} ToolkitNotifierSuite;

/* Flags of the mouse event behind a notifier: the modifier key that asks a
 * command to skip its confirmation (also set by a double click), and a double
 * click. */
enum { kTrackerFlagOption = 0x80, kTrackerFlagDoubleClick = 0x800 };

/* "ADM Tracker Suite". */
typedef struct TrackerSuite {
  int32_t version;
  /* The tracker flags of the mouse event that the notifier reports; 0 for a
   * notifier that no mouse event caused. */
  uint32_t (*GetNotifierFlags)(ToolkitNotifierRef notifier);
} TrackerSuite;
/* "ADM Dialog Group Suite": the dock group a palette is shown in and its
 * position code within the group. The host copies the group's name; the
 * caller's buffer receives it cut to capacity - 1 bytes. */
typedef struct DialogGroupSuite {
  int32_t version;
  void (*GetDockInfo)(DialogRef dialog, char* group, int32_t capacity, int32_t* code);
  void (*SetDockInfo)(DialogRef dialog, const char* group, int32_t code);
} DialogGroupSuite;

/* "ADM List Suite" 1: the rows of a list box, in display order. Rows belong
 * to the list; their references stay valid until they are removed or the
 * list's dialog is destroyed. */
typedef struct ListSuite {
  int32_t version;
  /* Draws every row; null restores the default drawing (the row's text). */
  void (*SetEntryDrawProc)(ListRef list, EntryDrawProc proc);
  int32_t (*NumberOfEntries)(ListRef list);
  /* A new unselected row with identifier 0 at index (clamped to 0..count;
   * -1 appends); null when the list is null or memory ran out. */
  EntryRef (*InsertEntry)(ListRef list, int32_t index);
  /* Removes the row at index; nothing outside 0..count-1. */
  void (*RemoveEntry)(ListRef list, int32_t index);
  /* The row at index, or null outside 0..count-1. */
  EntryRef (*IndexEntry)(ListRef list, int32_t index);
  int32_t (*NumberOfSelectedEntries)(ListRef list);
  /* The n-th selected row in display order, or null. */
  EntryRef (*IndexSelectedEntry)(ListRef list, int32_t selectionIndex);
  /* An opaque value kept for the caller; null until set. */
  void (*SetUserData)(ListRef list, void* userData);
  void* (*GetUserData)(ListRef list);
  /* The list box item the list belongs to. */
  ItemRef (*GetItem)(ListRef list);
} ListSuite;

/* "ADM Entry Suite" 2: one row of a list box. */
typedef struct EntrySuite {
  int32_t version;
  int32_t (*GetID)(EntryRef entry);
  void (*SetID)(EntryRef entry, int32_t id);
  /* The row's position in its list, or -1 for a null row. */
  int32_t (*GetIndex)(EntryRef entry);
  bool (*IsSelected)(EntryRef entry);
  void (*Select)(EntryRef entry, bool select);
  /* The host copies the text. */
  void (*SetText)(EntryRef entry, const char* text);
  ListRef (*GetList)(EntryRef entry);
  /* The row's rectangle within its list box, in dialog units; the caller's
   * *bounds is filled. */
  void (*GetBounds)(EntryRef entry, ViewRect* bounds);
} EntrySuite;

/* Colours of the toolkit's own scheme, for SetToolkitColor. */
enum {
  kToolkitColorBlack = 0,
  kToolkitColorWhite = 1,
  kToolkitColorBackground = 2,
  kToolkitColorText = 3,
  kToolkitColorHilite = 4,    /* background of selected rows */
  kToolkitColorHiliteText = 5 /* text of selected rows */
};

/* "ADM Drawer Suite" 3: drawing inside a drawing procedure, in the drawn
 * object's coordinates (dialog units, v down). Nothing is kept after the
 * procedure returns. */
typedef struct DrawerSuite {
  int32_t version;
  /* The rectangle being drawn; the caller's *bounds is filled. */
  void (*GetBoundsRect)(DrawerRef drawer, ViewRect* bounds);
  /* The colour of the next fills, frames and texts. */
  void (*SetRgbColor)(DrawerRef drawer, const PixelColor* color);
  void (*SetToolkitColor)(DrawerRef drawer, int32_t toolkitColor);
  void (*FillRect)(DrawerRef drawer, const ViewRect* rect);
  /* A one-unit outline just inside rect. */
  void (*FrameRect)(DrawerRef drawer, const ViewRect* rect);
  /* Text from point (its left end, on the baseline); the host copies it. */
  void (*DrawText)(DrawerRef drawer, const char* text, const ViewPoint* point);
  /* The image's pixels, one per dialog unit, with their top-left corner at
   * point and clipped to the drawer's bounds; the host copies them. */
  void (*DrawImage)(DrawerRef drawer, ImageRef image, const ViewPoint* point);
} DrawerSuite;
/* "ADM Image Suite": offscreen pictures of 32 bits per pixel, rows top down,
 * each pixel blue, green, red, unused (bytes 0 to 3). An image is the
 * plug-in's from Create to Dispose; its base address stays valid while it
 * lives. */
typedef struct ImageSuite {
  int32_t version;
  /* A white image of width x height pixels; null when either is not positive
   * or memory ran out. */
  ImageRef (*Create)(int32_t width, int32_t height);
  /* Null is accepted. */
  void (*Dispose)(ImageRef image);
  int32_t (*GetWidth)(ImageRef image);
  int32_t (*GetHeight)(ImageRef image);
  int32_t (*GetBitsPerPixel)(ImageRef image);
  int32_t (*GetByteWidth)(ImageRef image);
  uint8_t* (*GetBaseAddress)(ImageRef image);
} ImageSuite;

/* "ADM Size Box Suite" 1: a palette the user may resize with the size box in
 * its bottom-right corner. While the box is enabled the user's size stays
 * within the constraints (dialog units); after each resize the dialog's
 * notify procedure gets kToolkitBoundsChangedNotifier, with the new size
 * already in place, so that the plug-in lays its items out. A palette starts
 * without a size box. */
#define kToolkitBoundsChangedNotifier "ADM Bounds Changed Notifier"
typedef struct SizeBoxSuite {
  int32_t version;
  void (*EnableSizeBox)(DialogRef dialog, bool enable);
  bool (*IsSizeBoxEnabled)(DialogRef dialog);
  void (*SetSizeConstraints)(DialogRef dialog, ViewPoint minimum, ViewPoint maximum);
} SizeBoxSuite;

/* Data formats of a colour being dragged, as the host registers them: the
 * host's colour drag (its presence is what makes a drag a colour drag), the
 * colour record (a HostColor), and a named swatch (the swatch's name, a C
 * string), offered only when a swatch of the document is dragged. */
enum { kDropFormatColourDrag = 49166, kDropFormatColour = 49578, kDropFormatSwatch = 49580 };
enum { kDropEffectNone = 0, kDropEffectCopy = 1 };

/* What is being dragged; valid during the call it is passed to. */
typedef struct DropDataOpaque* DropDataRef;

/* A drop target the plug-in registers for a palette. The host holds one
 * reference (AddRef at Register, Release at Revoke); every procedure gets the
 * target pointer given at Register. Points are in the palette's dialog
 * units. Enter, Over and Drop set *effect; a nonzero result refuses the drag
 * (or fails the drop) and the host shows no effect. Over, Leave and Drop come
 * only after an Enter; Leave ends a drag that was not dropped. */
typedef struct DropTargetProcs {
  void (*AddRef)(void* target);
  void (*Release)(void* target);
  ErrorCode (*Enter)(void* target, DialogRef dialog, DropDataRef data, ViewPoint point, int32_t* effect);
  ErrorCode (*Over)(void* target, ViewPoint point, int32_t* effect);
  void (*Leave)(void* target);
  ErrorCode (*Drop)(void* target, DropDataRef data, ViewPoint point, int32_t* effect);
} DropTargetProcs;

/* "ADM Drop Target Suite" 1. */
typedef struct DropTargetSuite {
  int32_t version;
  /* Makes the palette's window a drop target; the host copies *procs. A
   * palette has at most one target: a second Register fails with
   * kBadParameterError. */
  ErrorCode (*Register)(DialogRef dialog, const DropTargetProcs* procs, void* target);
  /* Releases the palette's target; nothing when it has none. */
  void (*Revoke)(DialogRef dialog);
  /* Whether the dragged data can be delivered in format. */
  bool (*HasFormat)(DropDataRef data, int32_t format);
  /* Copies the data of format into buffer (at most capacity bytes) and sets
   * *size to its full size; kNotFoundError when the drag has no such data. */
  ErrorCode (*GetData)(DropDataRef data, int32_t format, void* buffer, int32_t capacity, int32_t* size);
  /* The feedback the palette shows while a drag is over it, in dialog units:
   * a dotted frame and an insertion marker, each null for none. The host
   * copies them and clears both when the drag ends. */
  void (*SetFeedback)(DialogRef dialog, const ViewRect* frame, const ViewRect* marker);
} DropTargetSuite;

#ifdef __cplusplus
}
#endif

#endif
