// What the plug-in registers with the host at start-up. The opaque references
// handed out (MenuItemRef, ToolRef, ...) point at these records, which the host
// keeps at stable addresses until the plug-in is detached.
#ifndef CONTORNEUM_HOST_SERVICES_REGISTRATIONS_H
#define CONTORNEUM_HOST_SERVICES_REGISTRATIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contorneum/registration_suites.h"
#include "contorneum/types.h"

namespace contorneum::host {

struct MenuGroup {
  std::string name;
  int32_t options = 0;
  std::string nearGroup;  // empty for the host's own groups
  MenuGroupRef ref() { return reinterpret_cast<MenuGroupRef>(this); }
};

struct MenuItem {
  PluginRef plugin = nullptr;
  std::string name;
  std::string groupName;
  std::string text;  // without its length byte
  int32_t options = 0;
  MenuItemRef ref() { return reinterpret_cast<MenuItemRef>(this); }
};

struct Notifier {
  PluginRef plugin = nullptr;
  std::string name;
  std::string type;
  NotifierRef ref() { return reinterpret_cast<NotifierRef>(this); }
};

struct Tool {
  PluginRef plugin = nullptr;
  std::string name;
  std::string title;
  std::string tooltip;
  IconRef icon = nullptr;
  int32_t group = 0;    // tools with the same number share a group
  int32_t toolset = 0;  // likewise for toolsets
  int32_t options = 0;
  ToolRef ref() { return reinterpret_cast<ToolRef>(this); }
};

struct Annotator {
  PluginRef plugin = nullptr;
  std::string name;
  bool active = true;
  AnnotatorRef ref() { return reinterpret_cast<AnnotatorRef>(this); }
};

// One outline an annotator stroked in a view, as the view shows it: in the
// view's pixels when it was drawn and in document space (v up), which stays
// right when the view scrolls or zooms.
struct AnnotationMark {
  const Annotator* annotator = nullptr;
  ViewRect viewRect{};
  RealRect documentRect{};  // left, top (the larger v), right, bottom
  AnnotationPen pen{};
  bool exclusiveOr = false;  // drawn with kAnnotationMixXor
};

// A view of the current document: it shows bounds (document space, v up) at
// zoom, its top-left corner at view point (0, 0).
struct DocumentView {
  std::optional<RealRect> bounds;  // null: the document's artboard
  float zoom = 1;
  std::vector<ViewRect> invalidatedRects;  // every InvalidAnnotationRect, in order
  // What the annotators show in the view. Copied strokes last until the next
  // annotation pass redraws the view; exclusive-or strokes until the
  // annotator draws them again (which erases them) or becomes inactive.
  std::vector<AnnotationMark> annotationMarks;
  // The union of the rectangles invalidated since the last annotation pass.
  std::optional<ViewRect> pendingAnnotationRect;
  DocumentViewRef ref() { return reinterpret_cast<DocumentViewRef>(this); }
};

// The drawing context of one "AI Draw" message: the view and annotator being
// drawn, and the mix and pen of the next strokes.
struct AnnotationCanvas {
  DocumentView* view = nullptr;
  const Annotator* annotator = nullptr;
  int32_t mix = kAnnotationMixCopy;
  AnnotationPen pen{kAnnotationPenSolid, 0, 0, 0, 0};
};

// An icon of the plug-in's resources ("icons/<id>.svg").
struct Icon {
  int32_t id = 0;
  IconRef ref() { return reinterpret_cast<IconRef>(this); }
};

struct ProgressState {
  bool open = false;
  std::string text;
  int32_t current = 0;
  int32_t maximum = 0;
  int32_t updateCount = 0;
  int32_t closeCount = 0;
};

// One host message's undo transaction.
struct UndoTransaction {
  std::string caller;
  std::string selector;
  std::string undoText;
  std::string redoText;
};

}  // namespace contorneum::host

#endif
