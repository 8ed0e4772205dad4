// Recorded actions: parameter types (keys with display names and value types),
// parameter values (key -> typed value), registered actions and recorded events.
// ParamTypeRef and ParamValueRef point at objects of this file; the host keeps
// every live one so that a stale or foreign reference is refused.
#ifndef CONTORNEUM_HOST_SERVICES_ACTION_PARAMETERS_H
#define CONTORNEUM_HOST_SERVICES_ACTION_PARAMETERS_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "contorneum/action_suite.h"

namespace contorneum::host {

struct ParamTypeKey {
  uint32_t key = 0;
  std::string displayName;
  uint32_t valueType = 0;  // kActionType...
  bool show = false;
};

struct ParamType {
  std::vector<ParamTypeKey> keys;  // in the order added
};

struct RealParam {
  double value = 0;
  std::string unit;  // four characters such as "#Pxl", or empty
  bool operator==(const RealParam&) const = default;
};
struct EnumParam {
  int32_t value = 0;
  std::string displayName;
  bool operator==(const EnumParam&) const = default;
};
using ParamEntry = std::variant<int32_t, RealParam, bool, EnumParam, std::string>;

struct ParamValues {
  std::map<uint32_t, ParamEntry> entries;
  bool operator==(const ParamValues&) const = default;
};

struct RegisteredAction {
  PluginRef plugin = nullptr;
  std::string name;
  std::string displayName;
  int32_t version = 0;
  int32_t flags = 0;
  ActionCallbackProc callback = nullptr;
  void* userData = nullptr;
  ParamType type;  // a copy of the type given at registration
};

struct RecordedActionEvent {
  std::string name;
  int32_t dialogMode = 0;
  ParamValues values;  // a copy of the values given
};

// Owns the parameter types and values handed to the plug-in.
class ActionParameters {
 public:
  ParamTypeRef NewType();
  [[nodiscard]] bool DisposeType(ParamTypeRef type);
  ParamType* FindType(ParamTypeRef type);

  ParamValueRef NewValues(ParamValues initial = {});
  [[nodiscard]] bool DisposeValues(ParamValueRef values);
  ParamValues* FindValues(ParamValueRef values);

  size_t LiveTypeCount() const { return types_.size(); }
  size_t LiveValuesCount() const { return values_.size(); }

  static ParamTypeRef ToRef(ParamType* type) { return reinterpret_cast<ParamTypeRef>(type); }
  static ParamValueRef ToRef(ParamValues* values) { return reinterpret_cast<ParamValueRef>(values); }

 private:
  std::unordered_map<ParamTypeRef, std::unique_ptr<ParamType>> types_;
  std::unordered_map<ParamValueRef, std::unique_ptr<ParamValues>> values_;
};

}  // namespace contorneum::host

#endif
