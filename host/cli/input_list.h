// The inputs of a batch: named on the command line, listed in a manifest
// (--files-from, one path a line or NUL-separated), or found in folders
// (-r, filtered by a glob), and the share of them one task of a scheduler's
// array takes (--shard).
#ifndef CONTORNEUM_HOST_CLI_INPUT_LIST_H
#define CONTORNEUM_HOST_CLI_INPUT_LIST_H

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/status.h"

namespace contorneum::host {

// One input and where its result goes under an output folder.
struct BatchInput {
  std::string path;  // "-" is standard input
  // The result's path relative to the output folder, before its extension is
  // set: the file name for a named input, the path below the folder for one
  // found with -r, the listed path (without a leading /) for a manifest's.
  std::filesystem::path placement;
};

struct InputSources {
  std::vector<std::string> named;        // files; with recursive, folders too
  std::optional<std::string> filesFrom;  // "-" is standard input
  bool nullSeparated = false;            // -0: the manifest's paths end in NUL, not newline
  bool recursive = false;                // -r
  std::optional<std::string> include;    // a glob for the file names found in folders
};

// What -r takes from a folder without --include: the image files the
// readers know, by extension, in any case.
inline constexpr std::string_view kDefaultIncludes[] = {"*.png", "*.jpg", "*.jpeg", "*.pbm",
                                                        "*.pgm", "*.ppm", "*.pnm",  "*.bmp"};

// Every input in order: the named ones (a folder given with -r replaced by
// the files below it, sorted by path, hidden files and folders passed over,
// symbolic links to folders not followed), then the manifest's. A failure
// (an unreadable manifest or folder) carries the system's reason and whether
// it may pass.
[[nodiscard]] StatusOr<std::vector<BatchInput>> GatherInputs(const InputSources& sources);

// The share of the inputs one task takes: input number k (from 0, in the
// order GatherInputs gives) belongs to task k mod count. Every task that
// reads the same list takes a disjoint share, and the shares cover the list.
struct Shard {
  int64_t index = 0;
  int64_t count = 1;
  bool Takes(size_t position) const {
    return static_cast<int64_t>(position % static_cast<size_t>(count)) == index;
  }
  std::string Text() const { return std::to_string(index) + "/" + std::to_string(count); }
};

// "I/N" with 0 <= I < N; a usage error otherwise.
[[nodiscard]] StatusOr<Shard> ParseShard(std::string_view text);

// --shard auto: a Slurm array task (SLURM_ARRAY_TASK_ID, counted from
// SLURM_ARRAY_TASK_MIN in steps of SLURM_ARRAY_TASK_STEP, of
// SLURM_ARRAY_TASK_COUNT), else a Kubernetes indexed Job
// (JOB_COMPLETION_INDEX of JOB_COMPLETIONS). A usage error when neither is
// there or the values do not make a shard.
[[nodiscard]] StatusOr<Shard> ShardFromEnvironment(const std::function<const char*(const char*)>& variable);

}  // namespace contorneum::host

#endif
