/*
 * Keeps one slot per host suite and fills or clears them all when the nesting count leaves or
 * returns to 0. The suite table is expanded in slot order, so a slot number serves as index into
 * both arrays. A null slot means that the suite is not held, which lets a release follow an
 * acquisition that stopped halfway.
 */
#include "frame/suite_table.h"

namespace contorneum {

const void* gSuiteSlots[static_cast<int>(SuiteSlot::kCount)] = {};

namespace {

struct SuiteTableEntry {
  const char* name;
  int32_t version;
};

constexpr SuiteTableEntry kSuiteTable[] = {
#define CONTORNEUM_SUITE_ENTRY(accessor, type, name, version) {name, version},
    CONTORNEUM_SUITE_TABLE(CONTORNEUM_SUITE_ENTRY)
#undef CONTORNEUM_SUITE_ENTRY
};
static_assert(sizeof(kSuiteTable) / sizeof(kSuiteTable[0]) == static_cast<int>(SuiteSlot::kCount));

int16_t gSuiteNestingCount = 0;

}  // namespace

ErrorCode AcquireOneSuite(const BasicSuite* basic, SuiteSlot slot) {
  const SuiteTableEntry& entry = kSuiteTable[static_cast<int>(slot)];
  const void* table = nullptr;
  const ErrorCode error = basic->AcquireSuite(entry.name, entry.version, &table);
  if (error == kNoError) gSuiteSlots[static_cast<int>(slot)] = table;
  return error;
}

ErrorCode ReleaseOneSuite(const BasicSuite* basic, SuiteSlot slot) {
  const SuiteTableEntry& entry = kSuiteTable[static_cast<int>(slot)];
  const ErrorCode error = basic->ReleaseSuite(entry.name, entry.version);
  if (error == kNoError) gSuiteSlots[static_cast<int>(slot)] = nullptr;
  return error;
}

ErrorCode AcquireSuites(const BasicSuite* basic) {
  ErrorCode error = kNoError;
  if (gSuiteNestingCount == 0) {
    for (int slot = 0; slot < static_cast<int>(SuiteSlot::kCount) && error == kNoError; ++slot) {
      error = AcquireOneSuite(basic, static_cast<SuiteSlot>(slot));
    }
  }
  // The count rises after a failure too, so a failed call still needs its ReleaseSuites, which
  // gives back the suites acquired before the failure.
  ++gSuiteNestingCount;
  return error;
}

ErrorCode ReleaseSuites(const BasicSuite* basic) {
  ErrorCode error = kNoError;
  if (gSuiteNestingCount == 1) {
    for (int slot = 0; slot < static_cast<int>(SuiteSlot::kCount) && error == kNoError; ++slot) {
      // A suite whose acquisition failed was never held; it has nothing to release.
      if (gSuiteSlots[slot] == nullptr) continue;
      error = ReleaseOneSuite(basic, static_cast<SuiteSlot>(slot));
    }
  }
  // Runs at every depth: with a count of 2 the host is not called and the count just drops to 1.
  --gSuiteNestingCount;
  return error;
}

int16_t SuiteNestingCount() {
  return gSuiteNestingCount;
}
void SetSuiteNestingCount(int16_t count) {
  gSuiteNestingCount = count;
}

}  // namespace contorneum
