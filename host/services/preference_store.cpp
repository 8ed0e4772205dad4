/*
 * Keeps typed values in a map of maps: Put makes a prefix's inner map when it is first needed and
 * marks the store modified, which Replace undoes.
 */
#include "services/preference_store.h"

#include <string>

namespace contorneum::host {

const PreferenceValue* PreferenceStore::Find(std::string_view prefix, std::string_view key) const {
  const auto keys = values_.find(prefix);
  if (keys == values_.end()) return nullptr;
  const auto value = keys->second.find(key);
  return value == keys->second.end() ? nullptr : &value->second;
}

void PreferenceStore::Put(std::string_view prefix, std::string_view key, PreferenceValue value) {
  auto keys = values_.find(prefix);
  if (keys == values_.end()) keys = values_.emplace(std::string(prefix), PreferenceKeyMap()).first;
  keys->second.insert_or_assign(std::string(key), std::move(value));
  modified_ = true;
}

// The new map is the baseline that later Puts are measured against.
void PreferenceStore::Replace(PreferenceMap values) {
  values_ = std::move(values);
  modified_ = false;
}

}  // namespace contorneum::host
