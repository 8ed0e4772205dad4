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
  ToolRef sameGroupAs;   /* null: the tool starts a new group */
  ToolRef sameToolsetAs; /* null: the tool starts a new toolset */
} ToolData;

enum {
  kToolWantsCursorTracking = 1 << 0, /* option bit 0: send "AI Track Cursor" */
  kToolOptionBit2 = 1 << 2
};

typedef struct ToolSuite {
  int32_t version;
  /* Copies what data points to; the strings need not outlive the call. */
  ErrorCode (*AddTool)(PluginRef plugin, const char* name, const ToolData* data, int32_t options,
                       ToolRef* tool);
  ErrorCode (*GetToolOptions)(ToolRef tool, int32_t* options);
  ErrorCode (*SetToolOptions)(ToolRef tool, int32_t options);
  /* Makes the cursor resource cursorId of the plug-in's module the current
   * cursor; kNotFoundError, and the cursor unchanged, when the module has no
   * such cursor. */
  ErrorCode (*SetCursorFromResource)(PluginRef plugin, int32_t cursorId);
} ToolSuite;

/* How an annotation's strokes combine with what the view already shows:
 * copied over it, or exclusive-or'ed with it, so that drawing the same
 * stroke twice leaves the view as it was. */
enum { kAnnotationMixCopy = 0, kAnnotationMixXor = 1 };

enum { kAnnotationPenSolid = 0, kAnnotationPenDotted = 1 };

/* The pen of an annotation's strokes; width 0 is the thinnest line the view
 * draws (one pixel). */
typedef struct AnnotationPen {
  int32_t style; /* kAnnotationPen... */
  int32_t width; /* view pixels */
  uint8_t red, green, blue;
} AnnotationPen;

/* "AI Annotator Suite" 3: an active annotator receives "AI Annotation"
 * messages when a view is drawn. The drawing functions take the drawing
 * context of an "AI Draw" message and are valid only during that message;
 * coordinates are the view's pixels (v down). A context starts with the copy
 * mix and a solid black pen of width 0. */
typedef struct AnnotatorSuite {
  int32_t version;
  ErrorCode (*AddAnnotator)(PluginRef plugin, const char* name, AnnotatorRef* annotator);
  ErrorCode (*GetAnnotatorActive)(AnnotatorRef annotator, bool* active);
  ErrorCode (*SetAnnotatorActive)(AnnotatorRef annotator, bool active);
  /* Asks the host to redraw the annotations within rect (view pixels). */
  ErrorCode (*InvalidAnnotationRect)(DocumentViewRef view, const ViewRect* rect);
  /* Sets the mix of the next strokes; *previous (when not null) receives the
   * one it replaces. kBadParameterError for an unknown mix or a context that
   * is not the running draw message's. */
  ErrorCode (*SetAnnotationMix)(void* drawContext, int32_t mix, int32_t* previous);
  /* Sets the pen of the next strokes; *previous (when not null) receives the
   * one it replaces. */
  ErrorCode (*SetAnnotationPen)(void* drawContext, const AnnotationPen* pen, AnnotationPen* previous);
  /* Strokes the outline of rect with the pen, in the mix; the inside is left
   * as it is. */
  ErrorCode (*FrameAnnotationRect)(void* drawContext, const ViewRect* rect);
} AnnotatorSuite;

#ifdef __cplusplus
}
#endif

#endif
