// "AI Preference Suite" 2 over the host's preference store.
#include <cmath>

#include "suites/suite_call.h"
#include "suites/suite_tables.h"
#include "toolkit/utf8_text.h"

namespace contorneum::host {
namespace {

// Saves and reads typed preferences under a prefix and key, through C entry points gathered in one
// constant table. The entry points are thin: they go through Put or Get, which reach the host's
// store inside SuiteCall. The C++ type of the value selects the alternative of the stored variant,
// while strings and points are converted between the caller's form and the stored one at the edge.
// A read that fails leaves the caller's output as it was.
ErrorCode Put(const char* prefix, const char* key, PreferenceValue value) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (prefix == nullptr || key == nullptr) return kBadParameterError;
    const HostTestControls* controls = host.testControls();
    // Asked before the store is touched, so a refused put keeps the earlier value.
    if (controls != nullptr && controls->PreferencePutRefused(key)) return kBadParameterError;
    host.preferences().Put(prefix, key, std::move(value));
    return kNoError;
  });
}

// Reads the stored value as T. A real key that holds an integer is read as a
// real, and an integer key that holds a whole real as an integer, so that a
// value survives a change of its key's type; anything else is absent.
template <typename T>
ErrorCode Get(const char* prefix, const char* key, T* value) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (prefix == nullptr || key == nullptr || value == nullptr) return kBadParameterError;
    const PreferenceValue* stored = host.preferences().Find(prefix, key);
    if (stored == nullptr) return kNotFoundError;
    if (const T* exact = std::get_if<T>(stored)) {
      *value = *exact;
      return kNoError;
    }
    // Widening is exact, since a double holds each int32_t value.
    if constexpr (std::is_same_v<T, double>) {
      if (const int32_t* integer = std::get_if<int32_t>(stored)) {
        *value = *integer;
        return kNoError;
      }
    }
    if constexpr (std::is_same_v<T, int32_t>) {
      // 3.0 reads as 3, while 3.5 fails the trunc test and 2147483648.0 the range test; NaN fails
      // too, being unequal to itself. The range must hold before the cast, which is undefined for
      // a value that does not fit.
      if (const double* real = std::get_if<double>(stored);
          real != nullptr && std::trunc(*real) == *real && *real >= INT32_MIN && *real <= INT32_MAX) {
        *value = static_cast<int32_t>(*real);
        return kNoError;
      }
    }
    // A value of another type gives the same error as a missing key; a boolean read of a stored
    // integer 1 ends here.
    return kNotFoundError;
  });
}

extern "C" {

static ErrorCode PreferenceGetBoolean(const char* prefix, const char* key, bool* value) {
  return Get(prefix, key, value);
}
static ErrorCode PreferencePutBoolean(const char* prefix, const char* key, bool value) {
  return Put(prefix, key, value);
}
static ErrorCode PreferenceGetInteger(const char* prefix, const char* key, int32_t* value) {
  return Get(prefix, key, value);
}
static ErrorCode PreferencePutInteger(const char* prefix, const char* key, int32_t value) {
  return Put(prefix, key, value);
}
static ErrorCode PreferenceGetReal(const char* prefix, const char* key, double* value) {
  return Get(prefix, key, value);
}
static ErrorCode PreferencePutReal(const char* prefix, const char* key, double value) {
  return Put(prefix, key, value);
}
static ErrorCode PreferenceGetString(const char* prefix, const char* key, char* value, size_t capacity) {
  // Get sees only the address of the local string, so its own null check cannot catch a null
  // buffer from the caller.
  if (value == nullptr || capacity == 0) return kBadParameterError;
  std::string stored;
  const ErrorCode result = Get(prefix, key, &stored);
  if (result == kNoError) CopyTruncated(stored, value, capacity);
  return result;
}
static ErrorCode PreferencePutString(const char* prefix, const char* key, const char* value) {
  if (value == nullptr) return kBadParameterError;
  // The outer SuiteCall covers building the std::string, which allocates and can throw before Put
  // enters its own.
  return SuiteCall([&](Host&) -> ErrorCode { return Put(prefix, key, std::string(value)); });
}
static ErrorCode PreferenceGetPoint(const char* prefix, const char* key, ViewPoint* value) {
  if (value == nullptr) return kBadParameterError;
  PreferencePoint point;
  const ErrorCode result = Get(prefix, key, &point);
  if (result == kNoError) *value = ViewPoint{point.h, point.v};
  return result;
}
static ErrorCode PreferencePutPoint(const char* prefix, const char* key, ViewPoint value) {
  return Put(prefix, key, PreferencePoint{value.h, value.v});
}

}  // extern "C"

// Filled by position, so the order here must follow the members of PreferenceSuite.
constexpr PreferenceSuite kPreferenceSuite{
    kPreferenceSuiteVersion, PreferenceGetBoolean, PreferencePutBoolean, PreferenceGetInteger,
    PreferencePutInteger,    PreferenceGetReal,    PreferencePutReal,    PreferenceGetString,
    PreferencePutString,     PreferenceGetPoint,   PreferencePutPoint,
};

}  // namespace

const PreferenceSuite* PreferenceSuiteTable() {
  return &kPreferenceSuite;
}

}  // namespace contorneum::host
