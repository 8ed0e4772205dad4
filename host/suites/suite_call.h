// What every suite function does around its work: find the current host, and
// keep C++ exceptions (an allocation failure in a container) from crossing
// into the plug-in.
#ifndef CONTORNEUM_HOST_SUITES_SUITE_CALL_H
#define CONTORNEUM_HOST_SUITES_SUITE_CALL_H

#include <new>

#include "application/host.h"

namespace contorneum::host {

// Runs work(host) for the current host; kBadParameterError without one,
// kOutOfMemoryError when work runs out of memory.
template <typename Work>
ErrorCode SuiteCall(Work&& work) noexcept {
  Host* host = Host::Current();
  if (host == nullptr) return kBadParameterError;
  try {
    return work(*host);
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  } catch (...) {
    return kBadParameterError;
  }
}

// The same for functions without a result code: fallback when there is no
// host or work fails.
template <typename Result, typename Work>
Result SuiteQuery(Result fallback, Work&& work) noexcept {
  Host* host = Host::Current();
  if (host == nullptr) return fallback;
  try {
    return work(*host);
  } catch (...) {
    return fallback;
  }
}

}  // namespace contorneum::host

#endif
