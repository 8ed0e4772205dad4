// Copying texts into the plug-in's fixed buffers.
#ifndef CONTORNEUM_HOST_TOOLKIT_UTF8_TEXT_H
#define CONTORNEUM_HOST_TOOLKIT_UTF8_TEXT_H

#include <cstddef>
#include <string_view>

namespace contorneum::host {

// The longest prefix of text that fits in maxBytes without splitting a UTF-8
// sequence.
std::string_view Utf8Prefix(std::string_view text, size_t maxBytes);

// Copies at most capacity - 1 bytes of text, whole UTF-8 sequences only, and a
// terminating zero. Nothing is written when capacity is 0.
void CopyTruncated(std::string_view text, char* buffer, size_t capacity);

}  // namespace contorneum::host

#endif
