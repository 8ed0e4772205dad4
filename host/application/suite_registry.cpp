/*
 * Finds suites by a linear scan of the entries and keeps two counters on each: an acquisition
 * raises both, a release lowers only outstanding. A missing mark is consulted by Acquire alone.
 * Acquisitions made before the mark can therefore still be released, and they stay in the counts.
 */
#include "application/suite_registry.h"

#include <cstring>

namespace contorneum::host {

SuiteRegistry::Entry* SuiteRegistry::Find(const char* name, int32_t version) {
  if (name == nullptr) return nullptr;
  for (Entry& entry : entries_) {
    if (entry.version == version && std::strcmp(entry.name, name) == 0) return &entry;
  }
  return nullptr;
}

// The version is not compared: if a name is listed in several versions, the first entry answers
// for it.
const SuiteRegistry::Entry* SuiteRegistry::FindByName(std::string_view name) const {
  for (const Entry& entry : entries_) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

ErrorCode SuiteRegistry::Acquire(const char* name, int32_t version, const void** suite) {
  if (suite == nullptr) return kBadParameterError;
  *suite = nullptr;
  Entry* entry = Find(name, version);
  if (entry == nullptr || missing_.contains(std::string_view(entry->name))) return kSuiteNotFoundError;
  ++entry->outstanding;
  ++entry->total;
  *suite = entry->table;
  return kNoError;
}

ErrorCode SuiteRegistry::Release(const char* name, int32_t version) {
  Entry* entry = Find(name, version);
  if (entry == nullptr) return kSuiteNotFoundError;
  // Keeps the count from going negative, which would cancel another suite's acquisition in the
  // sum.
  if (entry->outstanding == 0) return kBadParameterError;
  --entry->outstanding;
  return kNoError;
}

int64_t SuiteRegistry::Outstanding(std::string_view name) const {
  const Entry* entry = FindByName(name);
  return entry != nullptr ? entry->outstanding : 0;
}

int64_t SuiteRegistry::TotalAcquisitions(std::string_view name) const {
  const Entry* entry = FindByName(name);
  return entry != nullptr ? entry->total : 0;
}

int64_t SuiteRegistry::Outstanding() const {
  int64_t sum = 0;
  for (const Entry& entry : entries_) sum += entry.outstanding;
  return sum;
}

void SuiteRegistry::Restore(std::string_view name) {
  if (const auto found = missing_.find(name); found != missing_.end()) missing_.erase(found);
}

}  // namespace contorneum::host
