/* Menus, notifiers, tools and annotators that the plug-in adds at start-up.
 * Every reference handed out stays valid until the host shuts the plug-in
 * down; the plug-in never disposes of one. */
#ifndef CONTORNEUM_REGISTRATION_SUITES_H
#define CONTORNEUM_REGISTRATION_SUITES_H

#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "AI Menu Suite" 5. Item texts are length-prefixed (first byte the length). */
typedef struct MenuSuite {
  int32_t version;
  /* Creates the group next to the host's group nearGroup; *group is null when
   * the host could not place it. */
  ErrorCode (*AddMenuGroup)(const char* name, int32_t options, const char* nearGroup, MenuGroupRef* group);
  ErrorCode (*AddMenuItem)(PluginRef plugin, const char* name, const char* groupName,
                           const unsigned char* text, int32_t options, MenuItemRef* item);
  ErrorCode (*SetItemText)(MenuItemRef item, const unsigned char* text);
  /* Copies the length-prefixed text into a 256-byte buffer. */
  ErrorCode (*GetItemText)(MenuItemRef item, unsigned char* text);
} MenuSuite;

/* "AI Notifier Suite" 2: the host sends "AI Notifier"/"AI Notify" with the
 * notifier as subject whenever an event of the type happens. */
typedef struct NotifierSuite {
  int32_t version;
  ErrorCode (*AddNotifier)(PluginRef plugin, const char* name, const char* type, NotifierRef* notifier);
} NotifierSuite;

/* "AI Tool Suite" 8. */
typedef struct ToolData {
  const char* title;
  const char* tooltip;
  IconRef icon;
  ToolRef sameGroupAs;    /* null: the tool starts a new group */
  ToolRef sameToolsetAs;  /* null: the tool starts a new toolset */
} ToolData;

enum {
  kToolWantsCursorTracking = 1 << 0, /* option bit 0: send "AI Track Cursor" */
  kToolOptionBit2 = 1 << 2
};

typedef struct ToolSuite {
  int32_t version;
  /* Copies what data points to; the strings need not outlive the call. */
  ErrorCode (*AddTool)(PluginRef plugin, const char* name, const ToolData* data, int32_t options, ToolRef* tool);
  ErrorCode (*GetToolOptions)(ToolRef tool, int32_t* options);
  ErrorCode (*SetToolOptions)(ToolRef tool, int32_t options);
} ToolSuite;

/* "AI Annotator Suite" 3: an active annotator receives "AI Annotation"
 * messages when a view is drawn. */
typedef struct AnnotatorSuite {
  int32_t version;
  ErrorCode (*AddAnnotator)(PluginRef plugin, const char* name, AnnotatorRef* annotator);
  ErrorCode (*GetAnnotatorActive)(AnnotatorRef annotator, bool* active);
  ErrorCode (*SetAnnotatorActive)(AnnotatorRef annotator, bool active);
  /* Asks the host to redraw the annotations within rect (view pixels). */
  ErrorCode (*InvalidAnnotationRect)(DocumentViewRef view, const ViewRect* rect);
} AnnotatorSuite;

#ifdef __cplusplus
}
#endif

#endif
