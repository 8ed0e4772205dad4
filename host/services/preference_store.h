// The host's preferences in memory: typed values under (prefix, key), the
// same map the preferences file (formats/preferences_file.h) loads and saves.
#ifndef CONTORNEUM_HOST_SERVICES_PREFERENCE_STORE_H
#define CONTORNEUM_HOST_SERVICES_PREFERENCE_STORE_H

#include <string_view>

#include "services/preference_values.h"

namespace contorneum::host {

// Prefix -> key -> value, as the store holds them.
using PreferenceValues = PreferenceMap;

class PreferenceStore {
 public:
  // Null when the key was never stored under prefix.
  const PreferenceValue* Find(std::string_view prefix, std::string_view key) const;
  void Put(std::string_view prefix, std::string_view key, PreferenceValue value);

  const PreferenceMap& values() const { return values_; }
  void Replace(PreferenceMap values);
  // True once a Put happened since construction or the last Replace.
  bool modified() const { return modified_; }

 private:
  PreferenceMap values_;
  bool modified_ = false;
};

}  // namespace contorneum::host

#endif
