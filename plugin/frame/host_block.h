// A fixed block from the host's blocks service, freed when the guard ends.
#pragma once

#include <cstddef>

#include "frame/host_suites.h"

namespace contorneum {

class HostBlock {
 public:
  HostBlock() = default;
  HostBlock(const HostBlock&) = delete;
  HostBlock& operator=(const HostBlock&) = delete;
  ~HostBlock() { Reset(); }

  [[nodiscard]] ErrorCode Allocate(size_t size, const char* debugName) {
    Reset();
    return suites::Blocks()->AllocateBlock(size, debugName, &data_);
  }

  void Reset() {
    if (data_ != nullptr) (void)suites::Blocks()->FreeBlock(data_);
    data_ = nullptr;
  }

  void* Data() const { return data_; }

 private:
  void* data_ = nullptr;
};

}  // namespace contorneum
