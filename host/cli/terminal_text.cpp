/*
 * Rewrites text so that control characters reach a terminal as visible \xNN text, and repairs
 * malformed UTF-8. ControlCharactersEscaped escapes whole strings; EscapedStream swaps a buffer
 * into an existing stream and runs what is written through that function. ValidUtf8 is separate
 * and replaces what Utf8SequenceLength rejects. The escaping works on bytes and does not check
 * that they are UTF-8.
 */
#include "cli/terminal_text.h"

namespace contorneum::host {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

void AppendEscaped(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 15];
}

// Newline and tab pass through; a carriage return does not, and becomes \x0d.
bool IsC0OrDelete(unsigned char byte) {
  return (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F;
}

// The length of the well-formed UTF-8 sequence at text[at], 0 when there is none.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  // Bounds for the second byte only; later bytes may use the full 0x80 to 0xBF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Must precede byte(1), which would otherwise read past the end of a cut-off sequence.
  if (text.size() - at < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string ControlCharactersEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (IsC0OrDelete(byte)) {
      AppendEscaped(out, byte);
    } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      AppendEscaped(out, byte);
      AppendEscaped(out, static_cast<unsigned char>(text[++i]));
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      out += kReplacementCharacter;
      // Moves on by one byte, so a good character after a bad one survives: E2 82 41 gives two
      // replacement characters and "A".
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

// Escapes byte by byte as it forwards; a C1 lead byte (0xC2) waits for the
// next byte, so that a sequence split between two writes is still seen.
class EscapedStream::Buffer : public std::streambuf {
 public:
  explicit Buffer(std::streambuf* target) : target_(target) {}
  ~Buffer() override { FlushPending(); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

  std::streamsize xsputn(const char* data, std::streamsize count) override {
    std::string text;
    if (pendingLead_) text += '\xC2';
    text.append(data, static_cast<size_t>(count));
    // A final C2 is held back: writing C2 and then 9B forwards nothing first and the escaped pair
    // second.
    pendingLead_ = !text.empty() && text.back() == '\xC2';
    if (pendingLead_) text.pop_back();
    const std::string escaped = ControlCharactersEscaped(text);
    const auto size = static_cast<std::streamsize>(escaped.size());
    // Reports the caller's count, not that of the escaped text, since a stream takes any other
    // number for a failed write.
    return target_->sputn(escaped.data(), size) == size ? count : 0;
  }

  // A lead byte still waits: it belongs with the next write.
  int sync() override { return target_->pubsync(); }

 private:
  void FlushPending() {
    // No second byte can come any more, so the lead goes out as it is.
    if (pendingLead_) target_->sputc('\xC2');
    pendingLead_ = false;
  }

  std::streambuf* target_;
  bool pendingLead_ = false;
};

EscapedStream::EscapedStream(std::ostream& stream)
    : stream_(stream), original_(stream.rdbuf()), buffer_(std::make_unique<Buffer>(original_)) {
  stream_.rdbuf(buffer_.get());
}

EscapedStream::~EscapedStream() {
  // Puts the old buffer back before buffer_ is destroyed, so that stream_ is not left pointing at
  // a dead one. The stream must outlive this object.
  stream_.rdbuf(original_);
}

}  // namespace contorneum::host
