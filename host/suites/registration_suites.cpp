// "AI Menu Suite" 5, "AI Notifier Suite" 2, "AI Tool Suite" 8 and
// "AI Annotator Suite" 3: what the plug-in adds to the host at start-up.
#include <algorithm>

#include "suites/length_prefixed_text.h"
#include "suites/suite_call.h"
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

// Stores the menu groups, menu items, notifiers, tools and annotators that the plug-in adds in the
// host's Registrations, and hands back references that later calls look up again with Find. The
// suite functions run their work inside SuiteCall and check their arguments before they change
// anything. Order matters for menus: a group must be registered before an item can be put in it.
// The annotation functions use no registration but the canvas of the running draw message, and
// leave their result as marks in that canvas's view. The constant tables at the end carry the
// function pointers to the plug-in.
bool IsOurPlugin(const Host& host, PluginRef plugin) {
  return plugin != nullptr && plugin == host.plugin();
}

extern "C" {

// Adds a group beside nearGroup, or hands back the group already registered under name. In that
// second case the new options and nearGroup are ignored, so the first registration wins. A caller
// has to test *group as well as the result, because kNoError with a null group means that it was
// not placed.
static ErrorCode MenuAddGroup(const char* name, int32_t options, const char* nearGroup, MenuGroupRef* group) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    // The output pointer is checked on its own and cleared first, so that a call turned down by
    // the later checks leaves null and not an old reference.
    if (group == nullptr) return kBadParameterError;
    *group = nullptr;
    if (name == nullptr || nearGroup == nullptr) return kBadParameterError;
    // A host that cannot place the group answers with no group, not an error.
    Registrations& registrations = host.registrations();
    const HostTestControls* controls = host.testControls();
    // The test controls can force the refused case, which gives the same answer as an unknown
    // nearGroup.
    if (controls != nullptr && controls->menuGroupsRefused()) return kNoError;
    // The neighbour is looked up before the name, so even a group that exists already is not
    // returned when nearGroup is unknown.
    if (registrations.FindMenuGroup(nearGroup) == nullptr) return kNoError;
    if (MenuGroup* existing = registrations.FindMenuGroup(name)) {
      *group = existing->ref();
      return kNoError;
    }
    auto added = std::make_unique<MenuGroup>(MenuGroup{name, options, nearGroup});
    *group = added->ref();
    // The reference was taken before this move, because added is empty afterwards. The list holds
    // the group through a unique_ptr, so the object keeps its address when the vector grows.
    registrations.menuGroups.push_back(std::move(added));
    return kNoError;
  });
}

// Unlike MenuAddGroup, this reports a missing group as kNotFoundError. Names are not compared with
// those of existing items, so two calls with the same name give two items.
static ErrorCode MenuAddItem(PluginRef plugin, const char* name, const char* groupName,
                             const unsigned char* text, int32_t options, MenuItemRef* item) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (item == nullptr) return kBadParameterError;
    *item = nullptr;
    if (!IsOurPlugin(host, plugin) || name == nullptr || groupName == nullptr || text == nullptr) {
      return kBadParameterError;
    }
    if (host.registrations().FindMenuGroup(groupName) == nullptr) return kNotFoundError;
    // The text comes in length-prefixed and is stored unpacked; MenuGetItemText turns it back.
    auto added =
        std::make_unique<MenuItem>(MenuItem{plugin, name, groupName, FromLengthPrefixed(text), options});
    *item = added->ref();
    host.registrations().menuItems.push_back(std::move(added));
    return kNoError;
  });
}

// The reference is looked up among the registered items, so one that Find does not know is
// answered with an error and nothing is changed.
static ErrorCode MenuSetItemText(MenuItemRef item, const unsigned char* text) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    MenuItem* found = host.registrations().Find(item);
    if (found == nullptr || text == nullptr) return kBadParameterError;
    found->text = FromLengthPrefixed(text);
    return kNoError;
  });
}

// The caller passes no capacity, so its buffer must have room for the length byte and the longest
// text that such a byte can count: 1 + 255 = 256 bytes.
static ErrorCode MenuGetItemText(MenuItemRef item, unsigned char* text) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const MenuItem* found = host.registrations().Find(item);
    if (found == nullptr || text == nullptr) return kBadParameterError;
    // Texts arrive length-prefixed, so they always fit.
    return ToLengthPrefixed(found->text, text) ? kNoError : kBadParameterError;
  });
}

// Keeps the name and the type for which the plug-in wants to be notified. Repeated names or types
// are accepted and give separate notifiers.
static ErrorCode NotifierAdd(PluginRef plugin, const char* name, const char* type, NotifierRef* notifier) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (notifier == nullptr) return kBadParameterError;
    *notifier = nullptr;
    if (!IsOurPlugin(host, plugin) || name == nullptr || type == nullptr) return kBadParameterError;
    auto added = std::make_unique<Notifier>(Notifier{plugin, name, type});
    *notifier = added->ref();
    host.registrations().notifiers.push_back(std::move(added));
    return kNoError;
  });
}

// Registers a tool and decides its place in the tool panel. Group and toolset are chosen
// independently: a null sameGroupAs or sameToolsetAs asks for a new number, a known tool lends its
// own.
static ErrorCode ToolAdd(PluginRef plugin, const char* name, const ToolData* data, int32_t options,
                         ToolRef* tool) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (tool == nullptr) return kBadParameterError;
    *tool = nullptr;
    if (!IsOurPlugin(host, plugin) || name == nullptr || data == nullptr) return kBadParameterError;
    Registrations& registrations = host.registrations();
    // Null here can mean "not asked for" or "asked for but unknown". The test below tells the two
    // apart by looking at the data fields again, so that a wrong reference does not quietly start
    // a new group.
    const Tool* groupOf = data->sameGroupAs != nullptr ? registrations.Find(data->sameGroupAs) : nullptr;
    const Tool* toolsetOf =
        data->sameToolsetAs != nullptr ? registrations.Find(data->sameToolsetAs) : nullptr;
    if ((data->sameGroupAs != nullptr && groupOf == nullptr) ||
        (data->sameToolsetAs != nullptr && toolsetOf == nullptr)) {
      return kBadParameterError;
    }
    // A new group or toolset takes the next number after every one in use.
    int32_t nextGroup = 0;
    int32_t nextToolset = 0;
    // With tools in (group, toolset) pairs (0, 0), (0, 1) and (1, 2), the loop ends with nextGroup
    // 2 and nextToolset 3. With no tools both stay 0, which the first tool then gets.
    for (const auto& existing : registrations.tools) {
      nextGroup = std::max(nextGroup, existing->group + 1);
      nextToolset = std::max(nextToolset, existing->toolset + 1);
    }
    auto added = std::make_unique<Tool>();
    added->plugin = plugin;
    added->name = name;
    // Title and tooltip are optional and become empty text when null; a string cannot be assigned
    // from a null pointer.
    added->title = data->title != nullptr ? data->title : "";
    added->tooltip = data->tooltip != nullptr ? data->tooltip : "";
    added->icon = data->icon;
    // Continuing the example, a tool that names the pair (0, 1) as sameGroupAs and leaves
    // sameToolsetAs null gets group 0 and toolset 3.
    added->group = groupOf != nullptr ? groupOf->group : nextGroup;
    added->toolset = toolsetOf != nullptr ? toolsetOf->toolset : nextToolset;
    added->options = options;
    *tool = added->ref();
    registrations.tools.push_back(std::move(added));
    return kNoError;
  });
}

// On a bad reference *options is left as it was, so the caller must look at the result before
// using it.
static ErrorCode ToolGetOptions(ToolRef tool, int32_t* options) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const Tool* found = host.registrations().Find(tool);
    if (found == nullptr || options == nullptr) return kBadParameterError;
    *options = found->options;
    return kNoError;
  });
}

// Replaces the whole options value; a caller that wants to change one bit has to read it with
// ToolGetOptions first.
static ErrorCode ToolSetOptions(ToolRef tool, int32_t options) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    Tool* found = host.registrations().Find(tool);
    if (found == nullptr) return kBadParameterError;
    found->options = options;
    return kNoError;
  });
}

static ErrorCode ToolSetCursorFromResource(PluginRef plugin, int32_t cursorId) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (!IsOurPlugin(host, plugin)) return kBadParameterError;
    // The image is looked up before the switch, so an unknown id leaves the current cursor in
    // place.
    if (host.CursorImage(cursorId) == nullptr) return kNotFoundError;
    host.SetCurrentCursor(cursorId);
    return kNoError;
  });
}

// The annotator is created active, so the plug-in need not call AnnotatorSetActive before its
// first drawing.
static ErrorCode AnnotatorAdd(PluginRef plugin, const char* name, AnnotatorRef* annotator) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (annotator == nullptr) return kBadParameterError;
    *annotator = nullptr;
    if (!IsOurPlugin(host, plugin) || name == nullptr) return kBadParameterError;
    auto added = std::make_unique<Annotator>(Annotator{plugin, name, true});
    *annotator = added->ref();
    host.registrations().annotators.push_back(std::move(added));
    return kNoError;
  });
}

static ErrorCode AnnotatorGetActive(AnnotatorRef annotator, bool* active) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const Annotator* found = host.registrations().Find(annotator);
    if (found == nullptr || active == nullptr) return kBadParameterError;
    *active = found->active;
    return kNoError;
  });
}

// Switching off also removes the annotator's marks from the host's views. Switching on only sets
// the flag: the marks come back when the plug-in draws them again.
static ErrorCode AnnotatorSetActive(AnnotatorRef annotator, bool active) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    Annotator* found = host.registrations().Find(annotator);
    if (found == nullptr) return kBadParameterError;
    found->active = active;
    // The host redraws the views without what an inactive annotator drew.
    if (!active) {
      for (const auto& view : host.views()) {
        // Marks point at the annotator object itself, so comparing addresses is enough, and marks
        // of other annotators in the same view stay.
        std::erase_if(view->annotationMarks,
                      [&](const AnnotationMark& mark) { return mark.annotator == found; });
      }
    }
    return kNoError;
  });
}

// Records the request twice: invalidatedRects keeps the single rectangles in call order, while
// pendingAnnotationRect grows to one rectangle around them all.
static ErrorCode AnnotatorInvalidRect(DocumentViewRef view, const ViewRect* rect) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    DocumentView* found = host.Find(view);
    if (found == nullptr || rect == nullptr) return kBadParameterError;
    found->invalidatedRects.push_back(*rect);
    // Without a pending rectangle the union starts from *rect itself. Starting from zeros would
    // stretch the area to the view's origin.
    ViewRect& pending = found->pendingAnnotationRect.emplace(found->pendingAnnotationRect.value_or(*rect));
    // A pending (10, 10, 50, 40) joined with (30, 5, 80, 20), in the order left, top, right,
    // bottom, gives (10, 5, 80, 40).
    pending = ViewRect{std::min(pending.left, rect->left), std::min(pending.top, rect->top),
                       std::max(pending.right, rect->right), std::max(pending.bottom, rect->bottom)};
    return kNoError;
  });
}

// The running draw message's canvas, or null when context is not it.
static AnnotationCanvas* CanvasOf(const Host& host, void* context) {
  AnnotationCanvas* canvas = host.annotationCanvas();
  // The null test keeps a null context from matching when there is no canvas. The context is only
  // compared here, not read through.
  return context != nullptr && context == canvas ? canvas : nullptr;
}

// Compares style, width and colour exactly; AnnotationFrameRect uses it to recognise a stroke made
// before.
static bool SamePen(const AnnotationPen& a, const AnnotationPen& b) {
  return a.style == b.style && a.width == b.width && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Hands out the old mix before setting the new one, so that the plug-in can put it back after
// drawing. previous may be null; a mix other than the two known ones changes nothing.
static ErrorCode AnnotationSetMix(void* context, int32_t mix, int32_t* previous) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    AnnotationCanvas* canvas = CanvasOf(host, context);
    if (canvas == nullptr || (mix != kAnnotationMixCopy && mix != kAnnotationMixXor))
      return kBadParameterError;
    if (previous != nullptr) *previous = canvas->mix;
    canvas->mix = mix;
    return kNoError;
  });
}

static ErrorCode AnnotationSetPen(void* context, const AnnotationPen* pen, AnnotationPen* previous) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    AnnotationCanvas* canvas = CanvasOf(host, context);
    // A width of 0 is accepted and only negative ones are refused. The checks come before the
    // assignment, so the canvas keeps its old pen on an error.
    if (canvas == nullptr || pen == nullptr || pen->width < 0 ||
        (pen->style != kAnnotationPenSolid && pen->style != kAnnotationPenDotted)) {
      return kBadParameterError;
    }
    if (previous != nullptr) *previous = canvas->pen;
    canvas->pen = *pen;
    return kNoError;
  });
}

// Turns a rectangle in view coordinates into a mark that also carries its document rectangle, pen
// and mix. No pixels are drawn here; the view's mark list is the drawing.
static ErrorCode AnnotationFrameRect(void* context, const ViewRect* rect) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    AnnotationCanvas* canvas = CanvasOf(host, context);
    if (canvas == nullptr || rect == nullptr) return kBadParameterError;
    DocumentView& view = *canvas->view;
    const RealRect shown = host.ViewBounds(view);
    const double zoom = view.zoom;
    // View y grows downward and document y upward, hence the minus for top and bottom. With the
    // shown area's left at 100 and top at 700 and zoom 2, the view rectangle (20, 40, 60, 100)
    // becomes (110, 680, 130, 650).
    AnnotationMark mark{canvas->annotator, *rect,
                        RealRect{static_cast<float>(shown.left + rect->left / zoom),
                                 static_cast<float>(shown.top - rect->top / zoom),
                                 static_cast<float>(shown.left + rect->right / zoom),
                                 static_cast<float>(shown.top - rect->bottom / zoom)},
                        canvas->pen, canvas->mix == kAnnotationMixXor};
    // A stroke counts as the same when mix, pen and view rectangle are equal. The document
    // rectangle is not compared.
    const auto same = std::find_if(
        view.annotationMarks.begin(), view.annotationMarks.end(), [&](const AnnotationMark& shownMark) {
          return shownMark.exclusiveOr == mark.exclusiveOr && SamePen(shownMark.pen, mark.pen) &&
                 shownMark.viewRect.left == rect->left && shownMark.viewRect.top == rect->top &&
                 shownMark.viewRect.right == rect->right && shownMark.viewRect.bottom == rect->bottom;
        });
    // A copy-mode stroke that is already there is not stored twice. In exclusive-or mode equal
    // strokes toggle: the first adds the mark, the second removes it, the third adds it again.
    if (same == view.annotationMarks.end()) {
      view.annotationMarks.push_back(mark);
    } else if (mark.exclusiveOr) {
      view.annotationMarks.erase(same);  // the second stroke restores the view
    }
    return kNoError;
  });
}

}  // extern "C"

// The tables are filled by position, so the order here must follow the members of the suite
// struct. Two functions with the same signature could be swapped without a compile error.
constexpr MenuSuite kMenuSuite{kMenuSuiteVersion, MenuAddGroup, MenuAddItem, MenuSetItemText,
                               MenuGetItemText};
constexpr NotifierSuite kNotifierSuite{kNotifierSuiteVersion, NotifierAdd};
constexpr ToolSuite kToolSuite{kToolSuiteVersion, ToolAdd, ToolGetOptions, ToolSetOptions,
                               ToolSetCursorFromResource};
constexpr AnnotatorSuite kAnnotatorSuite{kAnnotatorSuiteVersion, AnnotatorAdd,         AnnotatorGetActive,
                                         AnnotatorSetActive,     AnnotatorInvalidRect, AnnotationSetMix,
                                         AnnotationSetPen,       AnnotationFrameRect};

}  // namespace

// The tables are constants with static storage, so the returned pointer stays valid as long as the
// program runs.
const MenuSuite* MenuSuiteTable() {
  return &kMenuSuite;
}
const NotifierSuite* NotifierSuiteTable() {
  return &kNotifierSuite;
}
const ToolSuite* ToolSuiteTable() {
  return &kToolSuite;
}
const AnnotatorSuite* AnnotatorSuiteTable() {
  return &kAnnotatorSuite;
}

}  // namespace contorneum::host
