// Arbitrary bytes as a preferences file. Besides not crashing, whatever the
// parser accepts must write out and read back to the same values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/preferences_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace contorneum::host;
  const ParsedPreferences parsed =
      ParsePreferences(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.ok) return 0;
  std::string written;
  if (!SerializePreferences(parsed.values, written).ok) __builtin_trap();
  const ParsedPreferences again = ParsePreferences(written);
  if (!again.ok || again.values != parsed.values || !again.warnings.empty()) __builtin_trap();
  return 0;
}
