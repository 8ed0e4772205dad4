/*
 * Describes the vectorization action's parameters to the host and registers the action.
 * RegisterVectorizeAction creates the parameter type; DescribeAndRegister adds one key to it per
 * row of kActionKeys and then registers the action with it. The display names come from the
 * plug-in's string list.
 */
#include "frame/action_registration.h"

#include "frame/host_suites.h"
#include "frame/length_prefixed_text.h"
#include "frame/resource_ids.h"

namespace contorneum {

namespace {

struct ActionKey {
  uint32_t key;
  // An index into the kActionTextsList strings, not the text itself.
  int32_t displayNameIndex;
  uint32_t valueType;
};

constexpr ActionKey kActionKeys[] = {
    {kVectorizeMethodKey, kMethodPrompt, static_cast<uint32_t>(kActionTypeEnum)},
    {kVectorizeToleranceKey, kTolerancePrompt, static_cast<uint32_t>(kActionTypeReal)},
    {kVectorizeIgnoreDustKey, kIgnoreDustPrompt, static_cast<uint32_t>(kActionTypeLong)},
    {kVectorizeNestedAreasKey, kNestedAreasPrompt, static_cast<uint32_t>(kActionTypeEnum)},
    {kVectorizeIncludeWhiteKey, kIncludeWhitePrompt, static_cast<uint32_t>(kActionTypeBool)},
};

constexpr int32_t kActionVersion = 1;

[[nodiscard]] ErrorCode LoadActionText(PluginRef plugin, int32_t index, char* text) {
  return suites::ToolkitBasic()->GetIndexString(plugin, kActionTextsList, index, text,
                                                static_cast<int32_t>(kTextBufferSize));
}

[[nodiscard]] ErrorCode DescribeAndRegister(PluginRef plugin, ParamTypeRef type) {
  const ActionManagerSuite* actions = suites::ActionManager();
  // The first failure returns at once, so the action is registered only after every key has been
  // added.
  for (const ActionKey& key : kActionKeys) {
    char name[kTextBufferSize] = {};
    if (ErrorCode error = LoadActionText(plugin, key.displayNameIndex, name)) return error;
    if (ErrorCode error = actions->AddTypeKey(type, key.key, name, key.valueType, true)) return error;
  }
  char displayName[kTextBufferSize] = {};
  if (ErrorCode error = LoadActionText(plugin, kActionDisplayName, displayName)) return error;
  return actions->RegisterAction(plugin, kVectorizeActionName, displayName, kActionVersion, 0, nullptr,
                                 nullptr, type);
}

}  // namespace

ErrorCode RegisterVectorizeAction(PluginRef plugin) {
  const ActionManagerSuite* actions = suites::ActionManager();
  ParamTypeRef type = nullptr;
  // A null plug-in is noticed only after the type was requested, so a type that was created still
  // has to be disposed of here.
  if (actions->NewParamType(&type) != kNoError || type == nullptr || plugin == nullptr) {
    if (type != nullptr) actions->DisposeParamType(type);
    return kNoError;
  }
  // The error is held back rather than returned directly, so that the disposal below runs on
  // success and failure alike.
  const ErrorCode error = DescribeAndRegister(plugin, type);
  actions->DisposeParamType(type);
  return error;
}

}  // namespace contorneum
