// "SP Access Suite" 3, "SP Interface Suite" 2, "AI Plugin Suite" 3 and
// "AI Context Suite" 2: the plug-in's own standing with the host.
#include "suites/suite_call.h"
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

// Accesses and contexts carry no data of their own; the host counts them and
// hands out a recognisable token. A context pushed outside any message is the
// undo transaction of a palette callback (Host::PushAppContext).
int gAccessToken;
int gContextToken;

extern "C" {

static ErrorCode AccessAcquire(PluginRef plugin, AccessRef* access) {
  return SuiteCall([&](Host& host) {
    if (access == nullptr) return kBadParameterError;
    *access = nullptr;
    if (plugin == nullptr || plugin != host.plugin()) return kBadParameterError;
    host.AddAccess(1);
    *access = reinterpret_cast<AccessRef>(&gAccessToken);
    return kNoError;
  });
}

static ErrorCode AccessRelease(AccessRef access) {
  return SuiteCall([&](Host& host) {
    if (access != reinterpret_cast<AccessRef>(&gAccessToken) || host.accessCount() == 0)
      return kBadParameterError;
    host.AddAccess(-1);
    return kNoError;
  });
}

static ErrorCode PluginGetOptions(PluginRef plugin, int32_t* options) {
  return SuiteCall([&](Host& host) {
    if (options == nullptr || plugin == nullptr || plugin != host.plugin()) return kBadParameterError;
    *options = host.pluginOptions();
    return kNoError;
  });
}

static ErrorCode PluginSetOptions(PluginRef plugin, int32_t options) {
  return SuiteCall([&](Host& host) {
    if (plugin == nullptr || plugin != host.plugin()) return kBadParameterError;
    host.SetPluginOptions(options);
    return kNoError;
  });
}

static ErrorCode ContextPush(PluginRef plugin, AppContextRef* context) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (context == nullptr) return kBadParameterError;
    *context = nullptr;
    if (plugin == nullptr || plugin != host.plugin()) return kBadParameterError;
    if (const ErrorCode error = host.PushAppContext()) return error;
    *context = reinterpret_cast<AppContextRef>(&gContextToken);
    return kNoError;
  });
}

static ErrorCode ContextPop(AppContextRef context) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (context != reinterpret_cast<AppContextRef>(&gContextToken) || host.contextDepth() == 0) {
      return kBadParameterError;
    }
    return host.PopAppContext();
  });
}

}  // extern "C"

constexpr AccessSuite kAccessSuite{kAccessSuiteVersion, AccessAcquire, AccessRelease};
constexpr InterfaceSuite kInterfaceSuite{kInterfaceSuiteVersion};
constexpr PluginSuite kPluginSuite{kPluginSuiteVersion, PluginGetOptions, PluginSetOptions};
constexpr ContextSuite kContextSuite{kContextSuiteVersion, ContextPush, ContextPop};

}  // namespace

const AccessSuite* AccessSuiteTable() {
  return &kAccessSuite;
}
const InterfaceSuite* InterfaceSuiteTable() {
  return &kInterfaceSuite;
}
const PluginSuite* PluginSuiteTable() {
  return &kPluginSuite;
}
const ContextSuite* ContextSuiteTable() {
  return &kContextSuite;
}

}  // namespace contorneum::host
