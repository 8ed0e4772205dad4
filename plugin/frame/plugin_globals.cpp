#include "frame/plugin_globals.h"

namespace contorneum {

PluginGlobals* gGlobals = nullptr;
bool gTemporaryArtFlag = false;

}  // namespace contorneum
