// The values the host keeps for plug-ins between runs: typed values stored
// under (prefix, key), as the preference suite reads and writes them.
#ifndef CONTORNEUM_HOST_SERVICES_PREFERENCE_VALUES_H
#define CONTORNEUM_HOST_SERVICES_PREFERENCE_VALUES_H

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace contorneum::host {

// A point in view space (integer pixels), as the suite's ViewPoint.
struct PreferencePoint {
  int32_t h = 0;
  int32_t v = 0;
  friend bool operator==(const PreferencePoint&, const PreferencePoint&) = default;
};

// The alternative held is the value's type: an integer 8 and a real 8.0 are
// different values and stay different through the file.
using PreferenceValue = std::variant<bool, int32_t, double, std::string, PreferencePoint>;

// Key to value, for one prefix.
using PreferenceKeyMap = std::map<std::string, PreferenceValue, std::less<>>;

// Prefix to its keys.
using PreferenceMap = std::map<std::string, PreferenceKeyMap, std::less<>>;

}  // namespace contorneum::host

#endif
