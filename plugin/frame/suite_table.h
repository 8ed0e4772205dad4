// Acquisition and release of the host suites around a message.
//
// Only the outermost of nested acquisitions touches the host: a palette that
// exists holds the suites between messages, and the pair around each message
// then only moves the nesting count.
#pragma once

#include <cstdint>

#include "frame/host_suites.h"

namespace contorneum {

// If the nesting count is 0, acquires every suite of the table in order and
// stops at the first failure, whose code it returns (the suites acquired before
// it stay acquired). Always adds 1 to the count.
[[nodiscard]] ErrorCode AcquireSuites(const BasicSuite* basic);

// If the nesting count is exactly 1, releases every suite in order, clearing
// each slot after its release, and stops at the first failure. Always
// subtracts 1 from the count.
ErrorCode ReleaseSuites(const BasicSuite* basic);

int16_t SuiteNestingCount();
void SetSuiteNestingCount(int16_t count);

// Acquires or releases one suite into or out of its slot.
[[nodiscard]] ErrorCode AcquireOneSuite(const BasicSuite* basic, SuiteSlot slot);
ErrorCode ReleaseOneSuite(const BasicSuite* basic, SuiteSlot slot);

}  // namespace contorneum
