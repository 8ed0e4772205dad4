/*
 * Builds one ordered list of batch inputs and works out which share of it a task takes.
 * GatherInputs appends to a single vector, named entries first and the manifest's last, and
 * AddFolder expands a folder at its place among the names. A Shard picks inputs by position, so
 * tasks agree on their shares only if each builds the same list. Duplicates are kept and count as
 * separate positions.
 */
#include "cli/input_list.h"

#include <fnmatch.h>

#include <algorithm>
#include <charconv>
#include <system_error>

#include "formats/raster_file.h"

namespace contorneum::host {
namespace {

// The whole text must be one decimal number: "12" gives 12, while "", "12x", " 12", "+12" and a
// value beyond int64_t give nothing. A minus sign is accepted, so callers check the range
// themselves.
std::optional<int64_t> ParseCount(std::string_view text) {
  int64_t value = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
    return std::nullopt;
  return value;
}

bool Hidden(const std::filesystem::path& name) {
  const std::string text = name.filename().string();
  return !text.empty() && text.front() == '.';
}

bool Included(const std::filesystem::path& file, const std::optional<std::string>& include) {
  const std::string name = file.filename().string();
  // A given glob replaces the default patterns and respects case: *.png passes over A.PNG, which
  // the defaults take.
  if (include) return fnmatch(include->c_str(), name.c_str(), 0) == 0;
  return std::any_of(std::begin(kDefaultIncludes), std::end(kDefaultIncludes), [&](std::string_view pattern) {
    return fnmatch(std::string(pattern).c_str(), name.c_str(), FNM_CASEFOLD) == 0;
  });
}

Status FolderFailure(const std::filesystem::path& folder, const std::error_code& error) {
  return Status::FromErrno(folder.string() + ": cannot list the folder (" + error.message() + ")",
                           error.value());
}

// The files below folder that include takes, sorted, each with its path
// below the folder.
Status AddFolder(const std::string& folder, const std::optional<std::string>& include,
                 std::vector<BatchInput>& inputs) {
  // Collected apart from inputs, so the sort leaves earlier entries where they are and a failure
  // adds nothing.
  std::vector<BatchInput> found;
  std::error_code error;
  std::filesystem::recursive_directory_iterator walk(folder, error);
  if (error) return FolderFailure(folder, error);
  for (const std::filesystem::recursive_directory_iterator end; walk != end; walk.increment(error)) {
    if (error) return FolderFailure(folder, error);
    const std::filesystem::directory_entry& entry = *walk;
    std::error_code kindError;  // a dangling link is no folder; its read will say so
    if (Hidden(entry.path())) {
      // Must come before the loop's increment, which would otherwise step into the hidden folder.
      if (entry.is_directory(kindError)) walk.disable_recursion_pending();
      continue;
    }
    // A link to a folder is not walked into; a link to a file is taken.
    if (entry.is_directory(kindError) || !Included(entry.path(), include)) continue;
    found.push_back(BatchInput{entry.path().string(), entry.path().lexically_relative(folder)});
  }
  // A failed increment turns walk into the end iterator, so the loop stops and its error is seen
  // here.
  if (error) return FolderFailure(folder, error);
  // The walk's order is unspecified; sorting makes positions repeatable. Paths compare as strings,
  // so in/a-b.png comes before in/a/b.png, because '-' is below '/'.
  std::sort(found.begin(), found.end(),
            [](const BatchInput& a, const BatchInput& b) { return a.path < b.path; });
  inputs.insert(inputs.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  return Status();
}

Status AddManifest(const std::string& manifest, bool nullSeparated, std::vector<BatchInput>& inputs) {
  StatusOr<std::vector<uint8_t>> bytes = ReadInputBytes(manifest);
  const std::string name = manifest == "-" ? "standard input" : manifest;
  if (!bytes.ok()) {
    const std::string& message = bytes.message();
    const std::string text = message.starts_with(name) ? message : name + ": " + message;
    // Adding the name builds a new status, so the retryable mark has to be carried over.
    return bytes.status().retryable() ? Status::Retryable(text) : Status::Failure(text);
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  const char separator = nullSeparated ? '\0' : '\n';
  if (!nullSeparated && text.find('\0') != std::string_view::npos)
    return Status::Failure(name + ": the list holds a NUL byte; give NUL-separated lists with -0");
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(separator, at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view entry = text.substr(at, end - at);
    // A last entry without a separator ends at text.size(), which puts at past the end and stops
    // the loop. The newline list "a\n\nb" yields a and b.
    at = end + 1;
    if (entry.empty()) continue;
    const std::filesystem::path path(entry);
    // The path is kept as listed, while the placement loses its root and dot steps:
    // /data/./x/../a.png is placed at data/a.png.
    inputs.push_back(BatchInput{std::string(entry), path.relative_path().lexically_normal()});
  }
  return Status();
}

}  // namespace

StatusOr<std::vector<BatchInput>> GatherInputs(const InputSources& sources) {
  std::vector<BatchInput> inputs;
  for (const std::string& named : sources.named) {
    std::error_code error;
    // A name that is no folder, or cannot be examined, falls through and is taken as a single
    // input.
    if (sources.recursive && named != "-" && std::filesystem::is_directory(named, error)) {
      if (Status added = AddFolder(named, sources.include, inputs); !added.ok()) return added;
      continue;
    }
    inputs.push_back(BatchInput{named, std::filesystem::path(named).filename()});
  }
  if (sources.filesFrom) {
    if (Status added = AddManifest(*sources.filesFrom, sources.nullSeparated, inputs); !added.ok())
      return added;
  }
  return inputs;
}

StatusOr<Shard> ParseShard(std::string_view text) {
  const size_t slash = text.find('/');
  const auto failure = [&] {
    return Status::Failure("--shard takes I/N (task I of N, from 0 to N-1) or auto, not \"" +
                           std::string(text) + "\"");
  };
  if (slash == std::string_view::npos) return failure();
  const std::optional<int64_t> index = ParseCount(text.substr(0, slash));
  const std::optional<int64_t> count = ParseCount(text.substr(slash + 1));
  // 0/4 to 3/4 pass and 4/4 does not. 1/2/3 fails too, since the count would be "2/3", which is no
  // number.
  if (!index || !count || *count < 1 || *index < 0 || *index >= *count) return failure();
  return Shard{*index, *count};
}

StatusOr<Shard> ShardFromEnvironment(const std::function<const char*(const char*)>& variable) {
  const auto number = [&](const char* name) -> std::optional<int64_t> {
    const char* value = variable(name);
    return value != nullptr ? ParseCount(value) : std::nullopt;
  };
  const auto wrong = [&](const std::string& what) { return Status::Failure("--shard auto: " + what); };
  // Once the Slurm id is set, bad Slurm values are an error and the Job variables are not tried.
  if (variable("SLURM_ARRAY_TASK_ID") != nullptr) {
    const std::optional<int64_t> id = number("SLURM_ARRAY_TASK_ID");
    const std::optional<int64_t> count = number("SLURM_ARRAY_TASK_COUNT");
    const std::optional<int64_t> first =
        variable("SLURM_ARRAY_TASK_MIN") ? number("SLURM_ARRAY_TASK_MIN") : 0;
    const std::optional<int64_t> step =
        variable("SLURM_ARRAY_TASK_STEP") ? number("SLURM_ARRAY_TASK_STEP") : 1;
    // The presence tests come before the dereferences, and the step test before the division. Ids
    // 1, 5 and 9 (first 1, step 4, count 3) become indexes 0, 1 and 2; id 6 is rejected for its
    // remainder of 1.
    if (!id || !count || !first || !step || *count < 1 || *step < 1 || *id < *first ||
        (*id - *first) % *step != 0 || (*id - *first) / *step >= *count) {
      return wrong("SLURM_ARRAY_TASK_ID, _MIN, _STEP and _COUNT do not make a task of the array");
    }
    return Shard{(*id - *first) / *step, *count};
  }
  if (variable("JOB_COMPLETION_INDEX") != nullptr) {
    const std::optional<int64_t> index = number("JOB_COMPLETION_INDEX");
    const std::optional<int64_t> count = number("JOB_COMPLETIONS");
    if (!index || !count || *count < 1 || *index < 0 || *index >= *count)
      return wrong(
          "JOB_COMPLETION_INDEX must be a number below JOB_COMPLETIONS (set it to the Job's completions)");
    return Shard{*index, *count};
  }
  return wrong("neither SLURM_ARRAY_TASK_ID nor JOB_COMPLETION_INDEX is set");
}

}  // namespace contorneum::host
