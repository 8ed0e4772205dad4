/*
 * Gzip data is recognised, expanded and produced in memory through zlib's streaming calls. Both
 * directions run the same loop: hand zlib the next slice once it has used up the last, grow the
 * output vector by a chunk, let zlib fill it, and cut the vector back to what was written. Running
 * out of memory for the output is reported as a failed Status, not thrown to the caller.
 */
#include "formats/svgz_file.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <string>

namespace contorneum::host {
namespace {

// zlib counts in unsigned int: larger inputs go in slices.
constexpr size_t kSlice = size_t{1} << 30;

// Ends the stream on every path.
class InflateStream {
 public:
  InflateStream() = default;
  // zlib's internal state points back to its z_stream, so a copy would not work, and both
  // destructors would free the same state.
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
  ~InflateStream() {
    if (open_) inflateEnd(&stream_);
  }
  bool Open() {
    // 15 + 32: a zlib or gzip header, detected.
    open_ = inflateInit2(&stream_, 15 + 32) == Z_OK;
    return open_;
  }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool open_ = false;
};

class DeflateStream {
 public:
  DeflateStream() = default;
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;
  ~DeflateStream() {
    if (open_) deflateEnd(&stream_);
  }
  bool Open() {
    // 15 + 16: a gzip header and trailer.
    open_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    return open_;
  }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool open_ = false;
};

}  // namespace

// The size is tested first, so empty and one-byte inputs give false without being indexed.
bool IsGzip(std::span<const uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
}

StatusOr<std::vector<uint8_t>> GunzipBytes(std::span<const uint8_t> bytes, std::string_view name) {
  const std::string prefix = std::string(name) + ": ";
  try {
    std::vector<uint8_t> out;
    // Start of the current member. Empty input skips the loop and gives an empty result, not a
    // failure.
    size_t offset = 0;
    // A gzip file may hold several members back to back; each is inflated
    // in turn. Trailing zero padding, which some tools add, ends the file.
    while (offset < bytes.size()) {
      if (!IsGzip(bytes.subspan(offset))) {
        // Padding counts only once something has been decompressed, so a file of nothing but zeros
        // is refused for lacking a header.
        if (!out.empty() && std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end(),
                                        [](uint8_t b) { return b == 0; }))
          break;
        return Status::Failure(prefix + "the compressed data is damaged (no gzip header)");
      }
      InflateStream inflater;
      if (!inflater.Open()) return Status::Failure(prefix + "cannot start decompressing");
      z_stream& stream = inflater.stream();
      size_t consumed = offset;
      int result = Z_OK;
      while (result != Z_STREAM_END) {
        if (stream.avail_in == 0 && consumed < bytes.size()) {
          const size_t slice = std::min(kSlice, bytes.size() - consumed);
          stream.next_in = const_cast<Bytef*>(bytes.data() + consumed);
          stream.avail_in = static_cast<uInt>(slice);
          consumed += slice;
        }
        // Tested before growing, and out is shared by the members, so the limit covers their sum.
        // With 255.5 MiB held, the next chunk is 0.5 MiB instead of 1 MiB.
        if (out.size() >= kMaxSvgzExpandedBytes)
          return Status::Failure(prefix + "it expands to more than " +
                                 std::to_string(kMaxSvgzExpandedBytes >> 20) + " MiB, which is not read");
        const size_t chunk = std::min<size_t>(size_t{1} << 20, kMaxSvgzExpandedBytes - out.size());
        const size_t before = out.size();
        out.resize(before + chunk);
        // Set anew each turn because resize may have moved the vector's storage.
        stream.next_out = out.data() + before;
        stream.avail_out = static_cast<uInt>(chunk);
        const uInt inBefore = stream.avail_in;
        result = inflate(&stream, Z_NO_FLUSH);
        // avail_out is the room left unused: if 1,048,000 of 1,048,576 bytes remain, 576 are kept.
        // Trimming comes before the result is examined, so the last chunk is also cut to size.
        out.resize(before + chunk - stream.avail_out);
        if (result == Z_STREAM_END) break;
        if (result == Z_BUF_ERROR && stream.avail_in == 0 && consumed >= bytes.size())
          return Status::Failure(prefix + "the compressed data ends too early");
        // Z_BUF_ERROR means that no progress was possible, which zlib does not treat as fatal, so
        // it is kept apart from real damage.
        if (result != Z_OK && result != Z_BUF_ERROR)
          return Status::Failure(prefix + "the compressed data is damaged");
        if (result == Z_BUF_ERROR && stream.avail_in == inBefore && stream.avail_out != 0)
          return Status::Failure(prefix + "the compressed data ends too early");
      }
      // consumed counts bytes handed to zlib, including those it left unread after the member's
      // trailer. If a 1000-byte input starts with a 600-byte member, consumed is 1000 and avail_in
      // 400, so the next member starts at 600.
      offset = consumed - stream.avail_in;
    }
    return out;
  } catch (const std::bad_alloc&) {
    return Status::Failure(prefix + "not enough memory to decompress it");
  }
}

StatusOr<std::vector<uint8_t>> GzipBytes(std::span<const uint8_t> bytes) {
  try {
    DeflateStream deflater;
    if (!deflater.Open()) return Status::Failure("cannot start compressing");
    z_stream& stream = deflater.stream();
    std::vector<uint8_t> out;
    size_t consumed = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
      if (stream.avail_in == 0 && consumed < bytes.size()) {
        const size_t slice = std::min(kSlice, bytes.size() - consumed);
        stream.next_in = const_cast<Bytef*>(bytes.data() + consumed);
        stream.avail_in = static_cast<uInt>(slice);
        consumed += slice;
      }
      // Z_FINISH starts once the last slice is handed over and stays on, as zlib requires, until
      // Z_STREAM_END. Empty input gets it at once and still yields a complete gzip member.
      const int flush = consumed >= bytes.size() ? Z_FINISH : Z_NO_FLUSH;
      const size_t before = out.size();
      const size_t chunk = size_t{1} << 18;
      out.resize(before + chunk);
      stream.next_out = out.data() + before;
      stream.avail_out = static_cast<uInt>(chunk);
      result = deflate(&stream, flush);
      out.resize(before + chunk - stream.avail_out);
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
        return Status::Failure("cannot compress the document");
    }
    return out;
  } catch (const std::bad_alloc&) {
    return Status::Failure("not enough memory to compress the document");
  }
}

}  // namespace contorneum::host
