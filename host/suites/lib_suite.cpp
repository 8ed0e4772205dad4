// "AS Lib Suite" 1: byte operations and formatted printing. None of these
// needs the host's state.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

extern "C" {

// Carries out the suite's byte fills, overlapping byte moves and printf-style formatting on the
// caller's own memory, keeping nothing between calls. A null pointer or a zero count turns a fill
// or a move into no operation.
static void LibFillBytes(void* destination, size_t count, uint8_t value) {
  if (destination != nullptr && count > 0) std::memset(destination, value, count);
}

static void LibMoveBytes(const void* source, void* destination, size_t count) {
  if (source != nullptr && destination != nullptr && count > 0) std::memmove(destination, source, count);
}

static int32_t LibFormatString(char* buffer, size_t capacity, const char* format, ...) {
  if (format == nullptr) return -1;
  va_list arguments;
  va_start(arguments, format);
  // Room for the text needs both a buffer and a capacity; lacking either, vsnprintf gets null and
  // 0 and just measures. The result is the full length without the terminator, so "hello" into 3
  // bytes stores "he" and returns 5.
  const int length =
      std::vsnprintf(capacity > 0 ? buffer : nullptr, buffer != nullptr ? capacity : 0, format, arguments);
  va_end(arguments);
  return length;
}

}  // extern "C"

constexpr LibSuite kLibSuite{kLibSuiteVersion, LibFillBytes, LibMoveBytes, LibFormatString};

}  // namespace

const LibSuite* LibSuiteTable() {
  return &kLibSuite;
}

}  // namespace contorneum::host
