/* "AI Action Manager Suite" 1: recorded actions, their parameter types (keys
 * with display names and value types) and parameter values (key to value). */
#ifndef CONTORNEUM_ACTION_SUITE_H
#define CONTORNEUM_ACTION_SUITE_H

#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Value types, four-character codes. */
enum {
  kActionTypeEnum = CONTORNEUM_FOUR_CHAR('e', 'n', 'u', 'm'),
  kActionTypeReal = CONTORNEUM_FOUR_CHAR('r', 'e', 'a', 'l'),
  kActionTypeLong = CONTORNEUM_FOUR_CHAR('l', 'o', 'n', 'g'),
  kActionTypeBool = CONTORNEUM_FOUR_CHAR('b', 'o', 'o', 'l'),
  kActionTypeString = CONTORNEUM_FOUR_CHAR('s', 't', 'r', 'g')
};

/* A callback of an action's own; null lets the host deliver "Do Action" to
 * PluginMain instead. */
typedef ErrorCode (*ActionCallbackProc)(void* userData, ParamValueRef parameters);

typedef struct ActionManagerSuite {
  int32_t version;
  /* A new, empty parameter type owned by the caller until DisposeParamType; the
   * host copies it when an action is registered with it. */
  ErrorCode (*NewParamType)(ParamTypeRef* type);
  ErrorCode (*DisposeParamType)(ParamTypeRef type);
  ErrorCode (*AddTypeKey)(ParamTypeRef type, uint32_t key, const char* displayName, uint32_t valueType,
                          bool show);
  ErrorCode (*RegisterAction)(PluginRef plugin, const char* name, const char* displayName, int32_t version,
                              int32_t flags, ActionCallbackProc callback, void* userData, ParamTypeRef type);
  /* True while the user records actions. */
  ErrorCode (*InRecordMode)(bool* recording);
  /* Appends one event of the named action with a copy of the values. */
  ErrorCode (*RecordActionEvent)(const char* name, int32_t dialogMode, ParamValueRef values);

  /* Parameter values: owned by the caller until DisposeParamValue, except the
   * block of a "Do Action" message, which belongs to the host. Getters of an
   * absent key, or of a key of another type, fail with kNotFoundError. */
  ErrorCode (*NewParamValue)(ParamValueRef* values);
  ErrorCode (*DisposeParamValue)(ParamValueRef values);
  ErrorCode (*GetInteger)(ParamValueRef values, uint32_t key, int32_t* value);
  ErrorCode (*SetInteger)(ParamValueRef values, uint32_t key, int32_t value);
  ErrorCode (*GetReal)(ParamValueRef values, uint32_t key, double* value);
  ErrorCode (*SetReal)(ParamValueRef values, uint32_t key, double value);
  /* A real with its unit, a four-character text such as "#Pxl". */
  ErrorCode (*GetRealWithUnit)(ParamValueRef values, uint32_t key, double* value, char unit[5]);
  ErrorCode (*SetRealWithUnit)(ParamValueRef values, uint32_t key, double value, const char* unit);
  ErrorCode (*GetBoolean)(ParamValueRef values, uint32_t key, bool* value);
  ErrorCode (*SetBoolean)(ParamValueRef values, uint32_t key, bool value);
  /* An enumerated value: a number and the display name the user sees. */
  ErrorCode (*GetEnumerated)(ParamValueRef values, uint32_t key, char* displayName, size_t capacity,
                             int32_t* value);
  ErrorCode (*SetEnumerated)(ParamValueRef values, uint32_t key, const char* displayName, int32_t value);
  ErrorCode (*GetString)(ParamValueRef values, uint32_t key, char* value, size_t capacity);
  ErrorCode (*SetString)(ParamValueRef values, uint32_t key, const char* value);
} ActionManagerSuite;

#ifdef __cplusplus
}
#endif

#endif
