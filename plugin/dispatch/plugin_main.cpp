/*
 * Receives the host's calls through PluginMain, which gets the message as untyped memory and
 * learns its real type from the caller and selector strings. Access calls branch off first, to
 * unload or reload. The others run between AcquireSuites and ReleaseSuites: the call is routed to
 * its handler, an annotation refresh follows if that succeeded, and an error is reported while the
 * release is still to come. A pair that matches no route returns success.
 */
#include "dispatch/plugin_main.h"

#include <new>

#include "dispatch/lifecycle.h"
#include "dispatch/menu_commands.h"
#include "dispatch/notifiers.h"
#include "dispatch/tool_messages.h"
#include "frame/about_box.h"
#include "frame/error_reporter.h"
#include "frame/plugin_globals.h"
#include "frame/suite_table.h"
#include "tools/annotation_refresh.h"
#include "vectorize/vectorize_action.h"

namespace contorneum {

namespace {

// Holds one call's caller and selector and compares them by content through the host's IsEqual. It
// keeps the pointers without copying the text, so it must not outlive the call.
class MessageRoute {
 public:
  MessageRoute(const BasicSuite* basic, const char* caller, const char* selector)
      : basic_(basic), caller_(caller), selector_(selector) {}

  bool Is(const char* caller, const char* selector) const {
    return basic_->IsEqual(caller_, caller) && basic_->IsEqual(selector_, selector);
  }
  bool IsCaller(const char* caller) const { return basic_->IsEqual(caller_, caller); }

 private:
  const BasicSuite* basic_;
  const char* caller_;
  const char* selector_;
};

ErrorCode RouteInterface(const MessageRoute& route, HostMessage& message) {
  if (route.Is(kCallerInterface, kSelectorStartup)) return StartupPlugin(message);
  if (route.Is(kCallerInterface, kSelectorAbout)) return ShowAboutBox(message.plugin);
  if (route.Is(kCallerInterface, kSelectorShutdown)) return ShutdownPlugin(message);
  return kNoError;
}

ErrorCode RouteTool(const MessageRoute& route, void* message) {
  static constexpr const char* kToolSelectors[] = {
      kSelectorToolEditOptions, kSelectorToolTrackCursor, kSelectorToolMouseDown, kSelectorToolMouseDrag,
      kSelectorToolMouseUp,     kSelectorToolSelect,      kSelectorToolDeselect,
  };
  for (const char* selector : kToolSelectors) {
    // The table's own constant is passed on instead of the host's string, so the handler is only
    // ever given a selector listed above.
    if (route.Is(kCallerTool, selector))
      return HandleToolMessage(selector, *static_cast<ToolMessage*>(message));
  }
  return kNoError;
}

ErrorCode RouteAnnotation(const MessageRoute& route, void* message) {
  auto& annotation = *static_cast<AnnotatorMessage*>(message);
  if (route.Is(kCallerAnnotation, kSelectorAnnotationDraw)) return DrawAnnotation(annotation);
  if (route.Is(kCallerAnnotation, kSelectorAnnotationInvalidate)) return InvalidateAnnotation(annotation);
  return kNoError;
}

ErrorCode Route(const MessageRoute& route, void* message) {
  auto& head = *static_cast<HostMessage*>(message);
  if (route.IsCaller(kCallerInterface)) return RouteInterface(route, head);
  if (route.Is(kCallerMenu, kSelectorMenuGo)) return HandleMenuCommand(*static_cast<MenuMessage*>(message));
  if (route.IsCaller(kCallerTool)) return RouteTool(route, message);
  if (route.IsCaller(kCallerAnnotation)) return RouteAnnotation(route, message);
  if (route.Is(kCallerNotifier, kSelectorNotify)) {
    return HandleNotification(*static_cast<NotifierMessage*>(message));
  }
  if (route.Is(kCallerActionManager, kSelectorDoAction)) {
    const auto& action = *static_cast<ActionMessage*>(message);
    // Only subject 0 is played; an action with another subject is ignored and counts as success.
    if (action.subject != 0) return kNoError;
    return PlayVectorizeAction(action.parameters);
  }
  return kNoError;  // "AI Update" and anything unlisted
}

ErrorCode HandleAccess(const MessageRoute& route, HostMessage& message) {
  if (route.Is(kCallerAccess, kSelectorUnload)) return UnloadPlugin(message);
  if (route.Is(kCallerAccess, kSelectorReload)) return ReloadPlugin(message);
  return kNoError;
}

}  // namespace

}  // namespace contorneum

extern "C" ErrorCode PluginMain(const char* caller, const char* selector, void* message) {
  using namespace contorneum;
  // Relies on each message type beginning with the HostMessage fields; the full type is cast to
  // only once caller and selector are known.
  auto& head = *static_cast<HostMessage*>(message);
  const MessageRoute route(head.basic, caller, selector);
  // Taken from each message, so it is set again by the first call after a reload.
  gPluginRef = head.plugin;

  // Unload and reload touch no suite and report nothing.
  if (route.IsCaller(kCallerAccess)) return HandleAccess(route, head);

  // A failed acquisition skips the routing and the refresh but still reaches the report and
  // ReleaseSuites.
  ErrorCode error = AcquireSuites(head.basic);
  if (error == kNoError) {
    // Nothing may unwind into the host: an exception becomes a result code.
    try {
      error = Route(route, message);
    } catch (const std::bad_alloc&) {
      error = kOutOfMemoryError;
    } catch (...) {
      error = kUnexpectedFailureError;
    }
  }
  // Runs after the handler, so a refresh requested while handling this message, as by a view
  // change, is served before returning. An earlier error skips it and is kept as the result.
  if (error == kNoError && gGlobals != nullptr && !route.IsCaller(kCallerInterface)) {
    error = RunAnnotationRefresh();
  }
  if (error != kNoError) ReportError(head.plugin, error);
  (void)ReleaseSuites(head.basic);
  return error;
}
