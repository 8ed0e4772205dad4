// Every suite the host offers, by name and version, with the number of
// acquisitions each one has outstanding. The host object owns the registry;
// the suites themselves sit above it (they work on the host through
// Host::Current()), so the list of tables and the basic suite are defined
// there, in suites/offered_suites.cpp, and reach the host at link time only.
#ifndef CONTORNEUM_HOST_APPLICATION_SUITE_REGISTRY_H
#define CONTORNEUM_HOST_APPLICATION_SUITE_REGISTRY_H

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "contorneum/message.h"

namespace contorneum::host {

class SuiteRegistry {
 public:
  struct Entry {
    const char* name;
    int32_t version;
    const void* table;
    int64_t outstanding = 0;  // acquisitions not yet released
    int64_t total = 0;        // acquisitions ever made
  };

  // Every suite of suites/, none acquired.
  SuiteRegistry();

  // The table for exactly (name, version); kSuiteNotFoundError and a null
  // *suite for an unknown name, another version or a suite made missing.
  [[nodiscard]] ErrorCode Acquire(const char* name, int32_t version, const void** suite);
  // kSuiteNotFoundError for an unknown suite, kBadParameterError when nothing
  // is outstanding.
  [[nodiscard]] ErrorCode Release(const char* name, int32_t version);

  const std::vector<Entry>& entries() const { return entries_; }
  int64_t Outstanding(std::string_view name) const;
  int64_t TotalAcquisitions(std::string_view name) const;
  // The sum over every suite: zero once the plug-in has released all it took.
  int64_t Outstanding() const;

  void MakeMissing(std::string_view name) { missing_.emplace(name); }
  void Restore(std::string_view name);

  // The host's basic suite, whose functions go to Host::Current().
  static const BasicSuite* Basic();

 private:
  Entry* Find(const char* name, int32_t version);
  const Entry* FindByName(std::string_view name) const;

  std::vector<Entry> entries_;
  std::set<std::string, std::less<>> missing_;
};

}  // namespace contorneum::host

#endif
