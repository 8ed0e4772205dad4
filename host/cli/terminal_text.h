// Text bound for a terminal. A file name may hold any byte but '/' and NUL,
// and a name holding escape sequences would drive the terminal it is printed
// on; every message goes through ControlCharactersEscaped, and file names
// written into documents through ValidUtf8.
#ifndef CONTORNEUM_HOST_CLI_TERMINAL_TEXT_H
#define CONTORNEUM_HOST_CLI_TERMINAL_TEXT_H

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace contorneum::host {

// text with every control character but newline and tab (C0, DEL, and the C1
// characters U+0080 to U+009F as UTF-8) written as \xHH.
std::string ControlCharactersEscaped(std::string_view text);

// text with every byte that does not belong to a well-formed UTF-8 sequence
// replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

// Makes stream escape control characters (as above) in all it writes from
// now on, until the returned guard goes, which puts the stream's own buffer
// back.
class EscapedStream {
 public:
  explicit EscapedStream(std::ostream& stream);
  ~EscapedStream();
  EscapedStream(const EscapedStream&) = delete;
  EscapedStream& operator=(const EscapedStream&) = delete;

 private:
  class Buffer;
  std::ostream& stream_;
  std::streambuf* original_;
  std::unique_ptr<Buffer> buffer_;
};

}  // namespace contorneum::host

#endif
