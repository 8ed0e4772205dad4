/*
 * Shifts a text by one byte within its own buffer to add or drop a leading length byte.
 */
#include "frame/length_prefixed_text.h"

#include <cstring>

namespace contorneum {

bool CToLengthPrefixed(char* text) {
  const size_t length = std::strlen(text);
  if (length >= kTextBufferSize) return false;
  // For "abc" the c lands on the old terminating zero, so the result has none.
  std::memmove(text + 1, text, length);
  text[0] = static_cast<char>(static_cast<unsigned char>(length));
  return true;
}

void LengthPrefixedToC(char* text) {
  const size_t length = static_cast<unsigned char>(text[0]);
  std::memmove(text, text + 1, length);
  text[length] = '\0';
}

}  // namespace contorneum
