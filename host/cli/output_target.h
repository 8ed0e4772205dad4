// The checks every command makes on an output file before any work: it is
// none of the inputs, and it is a regular file or nothing yet.
#ifndef CONTORNEUM_HOST_CLI_OUTPUT_TARGET_H
#define CONTORNEUM_HOST_CLI_OUTPUT_TARGET_H

#include <filesystem>
#include <span>
#include <string>

#include "services/status.h"

namespace contorneum::host {

// The same file under two names: the same device and inode (input "-" is
// whatever standard input is), or, for files that do not exist yet, the same
// resolved path.
bool SameFile(const std::filesystem::path& target, const std::string& input);

// A failure when target is one of inputs, or exists and is not a regular file
// (a device, a FIFO, a folder: renaming over it would replace it). A symbolic
// link to a regular file is replaced by the output, as any file is.
[[nodiscard]] Status CheckOutputTarget(const std::filesystem::path& target,
                                       std::span<const std::string> inputs);

}  // namespace contorneum::host

#endif
