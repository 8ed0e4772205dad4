/*
 * Ties a set of test controls to its host by handing the host a plain pointer to them, and passes
 * suite and allocation faults on to the host's own services.
 */
#include "application/host_test_controls.h"

#include <stdexcept>

#include "application/host.h"

namespace contorneum::host {

HostTestControls::HostTestControls(Host& host) : host_(host) {
  // Checked before attaching: a constructor that throws runs no destructor, so the earlier
  // controls stay attached.
  if (host.testControls() != nullptr)
    throw std::logic_error("a host takes one set of test controls at a time");
  host.AttachTestControls(this);
}

HostTestControls::~HostTestControls() {
  host_.AttachTestControls(nullptr);
}

void HostTestControls::MakeSuiteMissing(std::string_view name) {
  host_.suites().MakeMissing(name);
}

void HostTestControls::RestoreSuite(std::string_view name) {
  host_.suites().Restore(name);
}

void HostTestControls::FailAllocation(int64_t nth, bool everyFromThen) {
  host_.memory().FailAllocation(nth, everyFromThen);
}

void HostTestControls::ClearAllocationFault() {
  host_.memory().ClearAllocationFault();
}

}  // namespace contorneum::host
