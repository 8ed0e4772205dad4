#include "toolkit/utf8_text.h"

#include <cstring>

namespace contorneum::host {

std::string_view Utf8Prefix(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t cut = maxBytes;
  // Back up over continuation bytes (10xxxxxx) to the start of the sequence
  // that the cut would split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

void CopyTruncated(std::string_view text, char* buffer, size_t capacity) {
  if (buffer == nullptr || capacity == 0) return;
  const std::string_view prefix = Utf8Prefix(text, capacity - 1);
  std::memcpy(buffer, prefix.data(), prefix.size());
  buffer[prefix.size()] = '\0';
}

}  // namespace contorneum::host
