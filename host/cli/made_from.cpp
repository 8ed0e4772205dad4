/*
 * Composes a text that ties an output to the program version, its input and its settings, and
 * tells whether an existing output file carries that text. OutputMadeFrom looks for the exact
 * bytes MadeFromText returns, so a change to the wording makes outputs written before it count as
 * different. Failing to open, read or unpack the file gives false, the same answer as a missing
 * text.
 */
#include "cli/made_from.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <span>
#include <vector>

#include "cli/sha256.h"
#include "formats/svgz_file.h"

namespace contorneum::host {
namespace {

// The SVG root, the EPS header and the PDF's trailing document information
// all lie within this much of an end.
constexpr size_t kEndBytes = 65536;

// Loops because pread may return fewer bytes than asked. Reaching the end of the file early, as
// when it shrinks after fstat, is a failure.
bool ReadAt(int fd, off_t offset, size_t length, std::string& into) {
  into.resize(length);
  size_t done = 0;
  while (done < length) {
    const ssize_t got = pread(fd, into.data() + done, length - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

std::string MadeFromText(std::string_view version, std::string_view inputSha256,
                         std::string_view settingsText) {
  const std::span<const uint8_t> settings(reinterpret_cast<const uint8_t*>(settingsText.data()),
                                          settingsText.size());
  return "contorneum " + std::string(version) + "; input sha256:" + std::string(inputSha256) +
         "; settings sha256:" + Sha256Hex(settings);
}

bool OutputMadeFrom(const std::filesystem::path& target, OutputFormat format, const std::string& madeFrom) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; fstat then turns it away.
  // O_NOFOLLOW makes a final symbolic link fail with ELOOP.
  const int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    // A symbolic link is followed, as the writer's rename replaces it.
    if (errno != ELOOP) return false;
    std::error_code error;
    // A dangling or circular link gives an error here, which ends the recursion.
    const std::filesystem::path resolved = std::filesystem::canonical(target, error);
    return !error && OutputMadeFrom(resolved, format, madeFrom);
  }
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const size_t size = static_cast<size_t>(status.st_size);
  std::string text;
  if (format == OutputFormat::kSvgz) {
    if (size > kMaxSvgzExpandedBytes) return false;
    std::string packed;
    if (!ReadAt(fd, 0, size, packed)) return false;
    StatusOr<std::vector<uint8_t>> unpacked = GunzipBytes(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()), "output");
    if (!unpacked.ok()) return false;
    text.assign(unpacked->begin(),
                unpacked->begin() + static_cast<std::ptrdiff_t>(std::min(unpacked->size(), kEndBytes)));
    return text.find(madeFrom) != std::string::npos;
  }
  // Up to 131072 bytes the two ends would meet or overlap, so the file is read whole. For 200000
  // bytes the tail starts at 134464.
  if (size <= 2 * kEndBytes) {
    if (!ReadAt(fd, 0, size, text)) return false;
    return text.find(madeFrom) != std::string::npos;
  }
  std::string tail;
  if (!ReadAt(fd, 0, kEndBytes, text) || !ReadAt(fd, static_cast<off_t>(size - kEndBytes), kEndBytes, tail))
    return false;
  return text.find(madeFrom) != std::string::npos || tail.find(madeFrom) != std::string::npos;
}

}  // namespace contorneum::host
