// Texts whose first byte is their length (0 to 255), as menus and number
// conversions pass them.
#ifndef CONTORNEUM_HOST_SUITES_LENGTH_PREFIXED_TEXT_H
#define CONTORNEUM_HOST_SUITES_LENGTH_PREFIXED_TEXT_H

#include <cstring>
#include <string>
#include <string_view>

namespace contorneum::host {

inline constexpr size_t kLengthPrefixedCapacity = 256;

inline std::string FromLengthPrefixed(const unsigned char* text) {
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Writes text into a 256-byte buffer; false (nothing written) when it is
// longer than 255 bytes.
inline bool ToLengthPrefixed(std::string_view text, unsigned char* buffer) {
  if (text.size() >= kLengthPrefixedCapacity) return false;
  buffer[0] = static_cast<unsigned char>(text.size());
  std::memcpy(buffer + 1, text.data(), text.size());
  return true;
}

}  // namespace contorneum::host

#endif
