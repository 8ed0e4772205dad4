/*
 * Defines the process-wide pointers and flag, empty until start-up fills them.
 */
#include "frame/plugin_globals.h"

namespace contorneum {

PluginGlobals* gGlobals = nullptr;
PluginRef gPluginRef = nullptr;
bool gTemporaryArtFlag = false;

}  // namespace contorneum
