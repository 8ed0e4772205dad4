// "AI Action Manager Suite" 1: parameter types, registered actions, recording,
// and typed parameter values.
#include <cstring>

#include "suites/suite_call.h"
#include "suites/suite_tables.h"
#include "toolkit/utf8_text.h"

namespace contorneum::host {
namespace {

// The null test comes first so that a null plugin is refused even when host.plugin() is itself
// null and the two would compare equal.
bool IsOurPlugin(const Host& host, PluginRef plugin) {
  return plugin != nullptr && plugin == host.plugin();
}

// Shared write path of the typed setters. The entry is replaced as a whole, including its type:
// setting integer 5 and then boolean true under one key leaves only the boolean, and
// ActionGetInteger then gives kNotFoundError.
ErrorCode Store(ParamValueRef values, uint32_t key, ParamEntry entry) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    ParamValues* found = host.actionParameters().FindValues(values);
    if (found == nullptr) return kBadParameterError;
    found->entries[key] = std::move(entry);
    return kNoError;
  });
}

// Hands the entry of type T under key to read; kNotFoundError when the key is
// absent or holds another type.
template <typename T, typename Read>
ErrorCode Fetch(ParamValueRef values, uint32_t key, Read&& read) {
  // The read callback runs inside this SuiteCall, while the entry it refers to is still in place.
  // It must copy out what it needs and not keep the reference. On an error return it is not run,
  // so the caller's outputs stay as they were.
  return SuiteCall([&](Host& host) -> ErrorCode {
    ParamValues* found = host.actionParameters().FindValues(values);
    if (found == nullptr) return kBadParameterError;
    const auto entry = found->entries.find(key);
    if (entry == found->entries.end()) return kNotFoundError;
    // The match is by exact type, with no numeric conversion: an entry stored as int32_t 3 is not
    // found by ActionGetReal.
    const T* typed = std::get_if<T>(&entry->second);
    if (typed == nullptr) return kNotFoundError;
    return read(*typed);
  });
}

extern "C" {

static ErrorCode ActionNewParamType(ParamTypeRef* type) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    // Checked before NewType, so no type is created whose reference could not be handed back.
    if (type == nullptr) return kBadParameterError;
    *type = host.actionParameters().NewType();
    return kNoError;
  });
}

static ErrorCode ActionDisposeParamType(ParamTypeRef type) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    return host.actionParameters().DisposeType(type) ? kNoError : kBadParameterError;
  });
}

static ErrorCode ActionAddTypeKey(ParamTypeRef type, uint32_t key, const char* displayName,
                                  uint32_t valueType, bool show) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    ParamType* found = host.actionParameters().FindType(type);
    if (found == nullptr || displayName == nullptr) return kBadParameterError;
    // Keys are kept in the order of the calls. Add them before ActionRegister, which copies the
    // type as it stands at that moment.
    found->keys.push_back(ParamTypeKey{key, displayName, valueType, show});
    return kNoError;
  });
}

static ErrorCode ActionRegister(PluginRef plugin, const char* name, const char* displayName, int32_t version,
                                int32_t flags, ActionCallbackProc callback, void* userData,
                                ParamTypeRef type) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (!IsOurPlugin(host, plugin) || name == nullptr || displayName == nullptr) return kBadParameterError;
    const ParamType* foundType = host.actionParameters().FindType(type);
    // A null type passes, for an action without declared parameters; a non-null one has to
    // resolve.
    if (type != nullptr && foundType == nullptr) return kBadParameterError;
    // Action names are unique: a second registration under a name fails and leaves the first as it
    // was.
    if (host.registrations().FindAction(name) != nullptr) return kBadParameterError;
    auto action = std::make_unique<RegisteredAction>();
    action->plugin = plugin;
    action->name = name;
    action->displayName = displayName;
    action->version = version;
    action->flags = flags;
    action->callback = callback;
    action->userData = userData;
    // The action gets its own copy, so later changes to the type, or its disposal, do not reach an
    // action already registered.
    if (foundType != nullptr) action->type = *foundType;
    // Added last, after all checks and assignments, so a refused call leaves the list unchanged.
    // Held by unique_ptr, the action keeps its address as the list grows.
    host.registrations().actions.push_back(std::move(action));
    return kNoError;
  });
}

static ErrorCode ActionInRecordMode(bool* recording) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (recording == nullptr) return kBadParameterError;
    *recording = host.recording();
    return kNoError;
  });
}

static ErrorCode ActionRecordEvent(const char* name, int32_t dialogMode, ParamValueRef values) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const ParamValues* found = host.actionParameters().FindValues(values);
    // An event without parameters still needs a values reference that resolves, such as an empty
    // one from ActionNewParamValue.
    if (name == nullptr || found == nullptr) return kBadParameterError;
    // The event takes the contents of the values, not the reference, so the caller may change or
    // dispose of them afterwards.
    host.registrations().recordedEvents.push_back(RecordedActionEvent{name, dialogMode, *found});
    return kNoError;
  });
}

static ErrorCode ActionNewParamValue(ParamValueRef* values) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (values == nullptr) return kBadParameterError;
    *values = host.actionParameters().NewValues();
    return kNoError;
  });
}

static ErrorCode ActionDisposeParamValue(ParamValueRef values) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    return host.actionParameters().DisposeValues(values) ? kNoError : kBadParameterError;
  });
}

static ErrorCode ActionGetInteger(ParamValueRef values, uint32_t key, int32_t* value) {
  if (value == nullptr) return kBadParameterError;
  return Fetch<int32_t>(values, key, [&](int32_t stored) -> ErrorCode {
    *value = stored;
    return kNoError;
  });
}

static ErrorCode ActionSetInteger(ParamValueRef values, uint32_t key, int32_t value) {
  return Store(values, key, value);
}

static ErrorCode ActionGetReal(ParamValueRef values, uint32_t key, double* value) {
  if (value == nullptr) return kBadParameterError;
  // Reads entries from both real setters, since both store a RealParam; the unit is simply not
  // reported.
  return Fetch<RealParam>(values, key, [&](const RealParam& stored) -> ErrorCode {
    *value = stored.value;
    return kNoError;
  });
}

static ErrorCode ActionSetReal(ParamValueRef values, uint32_t key, double value) {
  // The whole RealParam is replaced, so a unit stored earlier under this key does not survive.
  return Store(values, key, RealParam{value, ""});
}

static ErrorCode ActionGetRealWithUnit(ParamValueRef values, uint32_t key, double* value, char unit[5]) {
  if (value == nullptr || unit == nullptr) return kBadParameterError;
  return Fetch<RealParam>(values, key, [&](const RealParam& stored) -> ErrorCode {
    *value = stored.value;
    // Clearing all five bytes and copying at most four keeps the last byte zero, so unit is always
    // terminated: "mm" gives two letters and three zeros.
    std::memset(unit, 0, 5);
    std::memcpy(unit, stored.unit.data(), std::min<size_t>(stored.unit.size(), 4));
    return kNoError;
  });
}

static ErrorCode ActionSetRealWithUnit(ParamValueRef values, uint32_t key, double value, const char* unit) {
  if (unit == nullptr) return kBadParameterError;
  return SuiteCall([&](Host&) -> ErrorCode {
    // strnlen stops after four bytes, so a four-byte unit needs no terminator and "abcde" is
    // stored as "abcd", which fits the getter's buffer. Store enters SuiteCall again inside this
    // one, so SuiteCall has to allow nesting.
    return Store(values, key, RealParam{value, std::string(unit, strnlen(unit, 4))});
  });
}

static ErrorCode ActionGetBoolean(ParamValueRef values, uint32_t key, bool* value) {
  if (value == nullptr) return kBadParameterError;
  return Fetch<bool>(values, key, [&](bool stored) -> ErrorCode {
    *value = stored;
    return kNoError;
  });
}

static ErrorCode ActionSetBoolean(ParamValueRef values, uint32_t key, bool value) {
  return Store(values, key, value);
}

static ErrorCode ActionGetEnumerated(ParamValueRef values, uint32_t key, char* displayName, size_t capacity,
                                     int32_t* value) {
  if (value == nullptr) return kBadParameterError;
  return Fetch<EnumParam>(values, key, [&](const EnumParam& stored) -> ErrorCode {
    *value = stored.value;
    CopyTruncated(stored.displayName, displayName, capacity);
    return kNoError;
  });
}

static ErrorCode ActionSetEnumerated(ParamValueRef values, uint32_t key, const char* displayName,
                                     int32_t value) {
  return SuiteCall([&](Host&) -> ErrorCode {
    // A null name is stored as an empty one; building a std::string from a null pointer would be
    // undefined.
    return Store(values, key, EnumParam{value, displayName != nullptr ? displayName : ""});
  });
}

static ErrorCode ActionGetString(ParamValueRef values, uint32_t key, char* value, size_t capacity) {
  // A capacity of 0 is refused because it leaves no room even for the terminator.
  if (value == nullptr || capacity == 0) return kBadParameterError;
  return Fetch<std::string>(values, key, [&](const std::string& stored) -> ErrorCode {
    // A shortened copy is not reported: the caller gets kNoError either way.
    CopyTruncated(stored, value, capacity);
    return kNoError;
  });
}

static ErrorCode ActionSetString(ParamValueRef values, uint32_t key, const char* value) {
  if (value == nullptr) return kBadParameterError;
  // The explicit std::string picks the text alternative of the entry; a bare char pointer could
  // convert to bool under older C++ rules.
  return SuiteCall([&](Host&) -> ErrorCode { return Store(values, key, std::string(value)); });
}

}  // extern "C"

// Filled by position, so the order here must follow the fields of ActionManagerSuite exactly,
// version first.
constexpr ActionManagerSuite kActionManagerSuite{
    kActionManagerSuiteVersion,
    ActionNewParamType,
    ActionDisposeParamType,
    ActionAddTypeKey,
    ActionRegister,
    ActionInRecordMode,
    ActionRecordEvent,
    ActionNewParamValue,
    ActionDisposeParamValue,
    ActionGetInteger,
    ActionSetInteger,
    ActionGetReal,
    ActionSetReal,
    ActionGetRealWithUnit,
    ActionSetRealWithUnit,
    ActionGetBoolean,
    ActionSetBoolean,
    ActionGetEnumerated,
    ActionSetEnumerated,
    ActionGetString,
    ActionSetString,
};

}  // namespace

// The table has static storage, so the pointer stays valid for the whole run and the caller must
// not free it.
const ActionManagerSuite* ActionManagerSuiteTable() {
  return &kActionManagerSuite;
}

}  // namespace contorneum::host
