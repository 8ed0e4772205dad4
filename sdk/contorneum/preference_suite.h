/* "AI Preference Suite" 2: values stored between runs under (prefix, key).
 * A Get of a key that was never stored fails with kNotFoundError and leaves
 * the value untouched. */
#ifndef CONTORNEUM_PREFERENCE_SUITE_H
#define CONTORNEUM_PREFERENCE_SUITE_H

#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PreferenceSuite {
  int32_t version;
  ErrorCode (*GetBooleanPreference)(const char* prefix, const char* key, bool* value);
  ErrorCode (*PutBooleanPreference)(const char* prefix, const char* key, bool value);
  ErrorCode (*GetIntegerPreference)(const char* prefix, const char* key, int32_t* value);
  ErrorCode (*PutIntegerPreference)(const char* prefix, const char* key, int32_t value);
  ErrorCode (*GetRealPreference)(const char* prefix, const char* key, double* value);
  ErrorCode (*PutRealPreference)(const char* prefix, const char* key, double value);
  /* Copies at most capacity - 1 bytes and a terminating zero. */
  ErrorCode (*GetStringPreference)(const char* prefix, const char* key, char* value, size_t capacity);
  ErrorCode (*PutStringPreference)(const char* prefix, const char* key, const char* value);
  ErrorCode (*GetPointPreference)(const char* prefix, const char* key, ViewPoint* value);
  ErrorCode (*PutPointPreference)(const char* prefix, const char* key, ViewPoint value);
} PreferenceSuite;

#ifdef __cplusplus
}
#endif

#endif
