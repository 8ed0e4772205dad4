// Texts whose first byte is their length (0 to 255), as several host
// operations take them (menu item texts, number and text conversion).
#pragma once

#include <cstddef>

namespace contorneum {

inline constexpr size_t kTextBufferSize = 256;

// Converts a zero-terminated text in place to the length-prefixed form. A text
// of 256 or more characters is refused and left unchanged (returns false).
// The buffer must hold the text and its terminating zero.
bool CToLengthPrefixed(char* text);

// Converts a length-prefixed text in place back to a zero-terminated one; the
// buffer must have room for length + 1 bytes.
void LengthPrefixedToC(char* text);

}  // namespace contorneum
