/* The one entry point and the records the host passes to it.
 *
 * The host calls PluginMain(caller, selector, message) on its user-interface
 * thread, one call at a time. The message belongs to the host and is valid only
 * for the duration of the call; the plug-in writes nothing in it except the
 * saved-globals slot.
 */
#ifndef CONTORNEUM_MESSAGE_H
#define CONTORNEUM_MESSAGE_H

#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host's basic services, reachable from every message. */
typedef struct BasicSuite {
  /* Fills *suite with the host's table for (name, version); the table stays
   * valid until the matching ReleaseSuite. Unknown or missing suites fail with
   * kSuiteNotFoundError and leave *suite null. */
  ErrorCode (*AcquireSuite)(const char* name, int32_t version, const void** suite);
  /* Ends one acquisition of (name, version). */
  ErrorCode (*ReleaseSuite)(const char* name, int32_t version);
  /* True when the two C strings are equal. */
  bool (*IsEqual)(const char* a, const char* b);
} BasicSuite;

/* Common head of every message. */
typedef struct HostMessage {
  int32_t checkWord;       /* host's marker; not read */
  PluginRef plugin;        /* this plug-in, for every registration */
  void* savedGlobals;      /* kept by the host while the plug-in is unloaded */
  const BasicSuite* basic; /* basic services */
} HostMessage;

/* "AI Menu": the subject is the menu item chosen. */
typedef struct MenuMessage {
  HostMessage d;
  MenuItemRef menuItem;
} MenuMessage;

/* "AI Notifier": the subject is the notifier that fired. */
typedef struct NotifierMessage {
  HostMessage d;
  NotifierRef notifier;
  const char* type; /* notifier type, one of the kNotifier... strings */
  void* notifyData; /* type-specific; may be null */
} NotifierMessage;

/* "AI Tool": the subject is the tool; the cursor is in document space. */
typedef struct ToolMessage {
  HostMessage d;
  ToolRef tool;
  RealPoint cursor;
  uint32_t modifiers; /* kModifier... bits */
} ToolMessage;

enum { kModifierShift = 0x200, kModifierAlt = 0x800 };

/* "AI Annotation": the subject is the annotator; drawing gets the view and a
 * drawing context (null when the host has none). */
typedef struct AnnotatorMessage {
  HostMessage d;
  AnnotatorRef annotator;
  DocumentViewRef view;
  void* drawContext;
  ViewRect invalidRect;
} AnnotatorMessage;

/* "Action Manager" / "Do Action": the subject word must be zero for the action
 * to run; the parameter block is the third caller-specific field and belongs
 * to the host. */
typedef struct ActionMessage {
  HostMessage d;
  intptr_t subject;
  int32_t showDialog;
  ParamValueRef parameters;
} ActionMessage;

/* The only export of the module. */
typedef ErrorCode (*PluginMainProc)(const char* caller, const char* selector, void* message);

#ifdef __cplusplus
}
#endif

/* Callers and selectors. */
#define kCallerAccess "SP Access"
#define kSelectorUnload "Unload"
#define kSelectorReload "Reload"
#define kCallerInterface "SP Interface"
#define kSelectorStartup "Startup"
#define kSelectorAbout "About"
#define kSelectorShutdown "Shutdown"
#define kCallerMenu "AI Menu"
#define kSelectorMenuGo "AI Go"
#define kSelectorMenuUpdate "AI Update"
#define kCallerTool "AI Tool"
#define kSelectorToolEditOptions "AI Edit Options"
#define kSelectorToolTrackCursor "AI Track Cursor"
#define kSelectorToolMouseDown "AI Mouse Down"
#define kSelectorToolMouseDrag "AI Mouse Drag"
#define kSelectorToolMouseUp "AI Mouse Up"
#define kSelectorToolSelect "AI Select"
#define kSelectorToolDeselect "AI Deselect"
#define kCallerAnnotation "AI Annotation"
#define kSelectorAnnotationDraw "AI Draw"
#define kSelectorAnnotationInvalidate "AI Invalidate"
#define kCallerNotifier "AI Notifier"
#define kSelectorNotify "AI Notify"
#define kCallerActionManager "Action Manager"
#define kSelectorDoAction "Do Action"

/* Notifier types. */
#define kNotifierApplicationStarted "AI Application Started Notifier"
#define kNotifierArtSelectionChanged "AI Art Selection Changed Notifier"
#define kNotifierDocumentViewChanged "AI Document View Changed Notifier"

/* Property list of a loadable module. */
#define kPluginKind "SPEA"
#define kPluginInterfaceVersion 2
#define kPluginEntryPoint "PluginMain"

#endif
