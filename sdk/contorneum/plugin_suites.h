/* The plug-in's own registration with the host: options, resource access,
 * interface messages and the application context around palette callbacks. */
#ifndef CONTORNEUM_PLUGIN_SUITES_H
#define CONTORNEUM_PLUGIN_SUITES_H

#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "SP Access Suite" 3: access to the module's resources. */
typedef struct AccessSuite {
  int32_t version;
  /* Keeps the module's resources reachable until ReleasePluginAccess. */
  ErrorCode (*AcquirePluginAccess)(PluginRef plugin, AccessRef* access);
  ErrorCode (*ReleasePluginAccess)(AccessRef access);
} AccessSuite;

/* "SP Interface Suite" 2: messages between plug-ins; nothing is used yet. */
typedef struct InterfaceSuite {
  int32_t version;
} InterfaceSuite;

/* "AI Plugin Suite" 3: the plug-in's option flags. */
typedef struct PluginSuite {
  int32_t version;
  ErrorCode (*GetPluginOptions)(PluginRef plugin, int32_t* options);
  ErrorCode (*SetPluginOptions)(PluginRef plugin, int32_t options);
} PluginSuite;

/* "AI Context Suite" 2: a palette callback that runs outside any message
 * pushes the application context first and pops it before it returns. */
typedef struct ContextSuite {
  int32_t version;
  ErrorCode (*PushAppContext)(PluginRef plugin, AppContextRef* context);
  ErrorCode (*PopAppContext)(AppContextRef context);
} ContextSuite;

#ifdef __cplusplus
}
#endif

#endif
