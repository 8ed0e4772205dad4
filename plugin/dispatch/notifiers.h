// The three host notifications the plug-in follows: the application has
// started, the art selection changed, a document view changed.
#pragma once

#include "frame/plugin_globals.h"

namespace contorneum {

[[nodiscard]] ErrorCode AddNotifiers(PluginRef plugin, PluginGlobals& globals);

// Routes a notification by its notifier; the result is always 0.
[[nodiscard]] ErrorCode HandleNotification(const NotifierMessage& message);

}  // namespace contorneum
