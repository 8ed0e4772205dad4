// Reading and writing the preferences file. The parser trusts nothing in the
// file: every member is checked for presence and type before it is used, and
// any doubt makes the whole file unusable rather than half-read, because a
// half-read file would be half-overwritten at the next save.
#include "formats/preferences_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>
#include <utility>

namespace contorneum::host {
namespace {

using Json = nlohmann::json;
// Written with members in the order a person reads them: format, version, values.
using OrderedJson = nlohmann::ordered_json;

constexpr const char* kFormatMember = "format";
constexpr const char* kVersionMember = "version";
constexpr const char* kValuesMember = "values";
constexpr const char* kBooleanType = "boolean";
constexpr const char* kIntegerType = "integer";
constexpr const char* kRealType = "real";
constexpr const char* kStringType = "string";
constexpr const char* kPointType = "point";
constexpr const char* kPointH = "h";
constexpr const char* kPointV = "v";
constexpr std::string_view kTemporaryFilePattern = ".preferences.json.XXXXXX";

// An open file descriptor, closed once.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Reset(); }

  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }
  // Closes now, for callers that must know whether the close succeeded.
  [[nodiscard]] bool Close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || close(fd) == 0;
  }
  void Reset() {
    if (fd_ >= 0) close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

// Removes a temporary file unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

std::string ErrnoText(int error) {
  return std::strerror(error);
}

// A name from the file or the map, quoted and escaped so that a message stays
// one printable line whatever the name holds.
std::string Quoted(std::string_view name) {
  return Json(std::string(name)).dump(-1, ' ', true, Json::error_handler_t::replace);
}

std::string EntryName(std::string_view prefix, std::string_view key) {
  return "the entry " + Quoted(key) + " of " + Quoted(prefix);
}

// The parser's explanation, without its exception tag, and with any byte that
// is not printable ASCII (it quotes what it last read) replaced.
std::string ExceptionText(const Json::exception& error) {
  std::string_view text = error.what();
  if (const auto tagEnd = text.find("] "); text.starts_with("[json.exception.") && tagEnd != text.npos) {
    text.remove_prefix(tagEnd + 2);
  }
  std::string printable(text);
  for (char& c : printable) {
    if (c < 0x20 || c > 0x7e) c = '?';
  }
  return printable;
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t codePoint = 0;
    uint32_t smallest = 0;  // below it the sequence is overlong
    if ((lead & 0xe0) == 0xc0) {
      length = 2, codePoint = lead & 0x1fu, smallest = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
      length = 3, codePoint = lead & 0x0fu, smallest = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
      length = 4, codePoint = lead & 0x07u, smallest = 0x10000;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3fu);
    }
    if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
      return false;
    }
    i += length;
  }
  return true;
}

// True when arrays and objects nest deeper than `limit` somewhere in `text`;
// brackets inside strings do not count. The parser keeps a frame per level,
// so this bounds its memory before it starts. On text that is not JSON the
// count may be off, but only past the point where the parser stops anyway.
bool NestsDeeperThan(std::string_view text, int32_t limit) {
  int32_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

std::optional<int32_t> ToInt32(const Json& number) {
  if (number.is_number_unsigned()) {
    const auto value = number.get<uint64_t>();
    if (value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    return static_cast<int32_t>(value);
  }
  if (number.is_number_integer()) {
    const auto value = number.get<int64_t>();
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<int32_t>(value);
  }
  return std::nullopt;
}

// Reads one entry's payload, or says what is wrong with it. `type` is known.
std::optional<PreferenceValue> ReadPayload(std::string_view type, const Json& payload, std::string& problem) {
  if (type == kBooleanType) {
    if (payload.is_boolean()) return PreferenceValue(payload.get<bool>());
    problem = "is not true or false";
  } else if (type == kIntegerType) {
    if (const auto value = ToInt32(payload)) return PreferenceValue(*value);
    problem = "is not a whole number from -2147483648 to 2147483647";
  } else if (type == kRealType) {
    // A number too large for a double reads as infinity; refuse it like any non-finite value.
    if (payload.is_number() && std::isfinite(payload.get<double>()))
      return PreferenceValue(payload.get<double>());
    problem = "is not a finite number";
  } else if (type == kStringType) {
    if (payload.is_string()) return PreferenceValue(payload.get<std::string>());
    problem = "is not a string";
  } else if (type == kPointType) {
    if (payload.is_object() && payload.size() == 2 && payload.contains(kPointH) &&
        payload.contains(kPointV)) {
      const auto h = ToInt32(payload.at(kPointH));
      const auto v = ToInt32(payload.at(kPointV));
      if (h && v) return PreferenceValue(PreferencePoint{*h, *v});
    }
    problem = "is not a point {\"h\": <integer>, \"v\": <integer>}";
  }
  return std::nullopt;
}

bool IsKnownType(std::string_view type) {
  return type == kBooleanType || type == kIntegerType || type == kRealType || type == kStringType ||
         type == kPointType;
}

ParsedPreferences Refused(std::string reason) {
  ParsedPreferences parsed;
  parsed.ok = false;
  parsed.error = std::move(reason);
  return parsed;
}

ParsedPreferences ParseDocument(const Json& document) {
  if (!document.is_object()) return Refused("it is not a JSON object");
  const auto format = document.find(kFormatMember);
  if (format == document.end() || !format->is_string() ||
      format->get<std::string>() != kPreferencesFormatMarker) {
    return Refused("it is not a preferences file (its \"format\" is not \"" +
                   std::string(kPreferencesFormatMarker) + "\")");
  }
  const auto version = document.find(kVersionMember);
  if (version == document.end() || !version->is_number_integer()) {
    return Refused("its \"version\" is missing or is not a whole number");
  }
  if (*version != kPreferencesFormatVersion) {
    return Refused("its format version " + version->dump() + " is not supported (only " +
                   std::to_string(kPreferencesFormatVersion) + " is)");
  }
  const auto values = document.find(kValuesMember);
  if (values == document.end() || !values->is_object()) return Refused("its \"values\" are not an object");

  ParsedPreferences parsed;
  for (const auto& [prefix, keys] : values->items()) {
    if (!keys.is_object()) return Refused("the values of " + Quoted(prefix) + " are not an object");
    PreferenceKeyMap& target = parsed.values[prefix];
    for (const auto& [key, entry] : keys.items()) {
      if (!entry.is_object() || entry.size() != 1) {
        return Refused(EntryName(prefix, key) + " is not an object with a single member naming its type");
      }
      const std::string& type = entry.begin().key();
      if (!IsKnownType(type)) {
        parsed.warnings.push_back(EntryName(prefix, key) + " has the unknown type " + Quoted(type) +
                                  " and was skipped");
        continue;
      }
      std::string problem;
      auto value = ReadPayload(type, entry.begin().value(), problem);
      if (!value) return Refused(EntryName(prefix, key) + ": its " + type + " value " + problem);
      target.emplace(key, std::move(*value));
    }
    // A prefix whose every entry was skipped holds nothing worth keeping.
    if (target.empty()) parsed.values.erase(prefix);
  }
  return parsed;
}

std::optional<std::string> NonEmptyEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::string HomeFromUserDatabase() {
  long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (bufferSize <= 0) bufferSize = 16384;
  std::string buffer(static_cast<size_t>(bufferSize), '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return {};
  }
  return found->pw_dir;
}

// Creates `directory` and any missing parent, each with mode 0700: the
// preferences are the user's own.
PreferencesFileResult CreateDirectories(const std::filesystem::path& directory) {
  std::error_code ignored;
  if (std::filesystem::is_directory(directory, ignored)) return {};
  std::filesystem::path partial;
  for (const auto& part : directory) {
    partial /= part;
    if (mkdir(partial.c_str(), 0700) == 0) continue;
    const int error = errno;
    if (error == EEXIST && std::filesystem::is_directory(partial, ignored)) continue;
    return {false, "could not create the folder " + partial.string() + " (" +
                       (error == EEXIST ? std::string("a file of that name exists") : ErrnoText(error)) +
                       ")"};
  }
  return {};
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Makes a rename in `directory` durable. Best effort: some file systems
// refuse to sync a folder, and the new file is already in place by then.
void SyncDirectory(const std::filesystem::path& directory) {
  FileDescriptor fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) (void)fsync(fd.get());
}

// Reads the whole file at `fd`, or says why it cannot be used.
std::optional<std::string> ReadWholeFile(int fd, std::string& problem) {
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    problem = "it could not be examined (" + ErrnoText(errno) + ")";
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    problem = "it is not a regular file";
    return std::nullopt;
  }
  const std::string tooLarge = "it is larger than " + std::to_string(kMaxPreferencesFileBytes) + " bytes";
  if (static_cast<std::uintmax_t>(status.st_size) > kMaxPreferencesFileBytes) {
    problem = tooLarge;
    return std::nullopt;
  }
  // Read one byte past the cap, in case the file grew since fstat.
  std::string text(static_cast<size_t>(status.st_size) + 1, '\0');
  size_t used = 0;
  while (true) {
    if (used == text.size()) {
      if (text.size() > kMaxPreferencesFileBytes) {
        problem = tooLarge;
        return std::nullopt;
      }
      text.resize(std::min<size_t>(text.size() * 2, kMaxPreferencesFileBytes + 1));
    }
    const ssize_t got = read(fd, text.data() + used, text.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      problem = "it could not be read (" + ErrnoText(errno) + ")";
      return std::nullopt;
    }
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  text.resize(used);
  return text;
}

}  // namespace

std::filesystem::path PreferencesDirectory() {
  if (auto configured = NonEmptyEnvironment("CONTORNEUM_CONFIG_DIR")) return *configured;
  if (auto xdg = NonEmptyEnvironment("XDG_CONFIG_HOME"); xdg && xdg->front() == '/') {
    return std::filesystem::path(*xdg) / "contorneum";
  }
  std::string home = NonEmptyEnvironment("HOME").value_or(std::string());
  if (home.empty()) home = HomeFromUserDatabase();
  if (home.empty()) return {};
  return std::filesystem::path(home) / ".config" / "contorneum";
}

ParsedPreferences ParsePreferences(std::string_view text) {
  if (text.size() > kMaxPreferencesFileBytes) {
    return Refused("it is larger than " + std::to_string(kMaxPreferencesFileBytes) + " bytes");
  }
  if (text.find_first_not_of(" \t\r\n") == text.npos) return Refused("it is empty");
  if (NestsDeeperThan(text, kMaxPreferencesNesting)) {
    return Refused("it nests deeper than " + std::to_string(kMaxPreferencesNesting) + " levels");
  }
  try {
    const Json document = Json::parse(text.data(), text.data() + text.size());
    return ParseDocument(document);
  } catch (const Json::parse_error& error) {
    return Refused("it is not valid JSON (" + ExceptionText(error) + ")");
  } catch (const Json::out_of_range& error) {
    // JSON has no limit on numbers; a double has.
    return Refused("it holds a number too large for a real (" + ExceptionText(error) + ")");
  } catch (const Json::exception& error) {
    // The checks above should leave nothing else to throw; stay safe if they do not.
    return Refused("it could not be read (" + ExceptionText(error) + ")");
  } catch (const std::bad_alloc&) {
    return Refused("there is not enough memory to read it");
  }
}

PreferencesFileResult SerializePreferences(const PreferenceMap& values, std::string& text) {
  OrderedJson document = OrderedJson::object();
  document[kFormatMember] = kPreferencesFormatMarker;
  document[kVersionMember] = kPreferencesFormatVersion;
  OrderedJson& valuesObject = document[kValuesMember] = OrderedJson::object();
  for (const auto& [prefix, keys] : values) {
    if (!IsValidUtf8(prefix)) return {false, "the prefix " + Quoted(prefix) + " is not valid UTF-8"};
    OrderedJson& keysObject = valuesObject[prefix] = OrderedJson::object();
    for (const auto& [key, value] : keys) {
      if (!IsValidUtf8(key)) return {false, EntryName(prefix, key) + " has a key that is not valid UTF-8"};
      OrderedJson entry = OrderedJson::object();
      std::string problem;
      std::visit(
          [&](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, bool>) {
              entry[kBooleanType] = held;
            } else if constexpr (std::is_same_v<Held, int32_t>) {
              entry[kIntegerType] = held;
            } else if constexpr (std::is_same_v<Held, double>) {
              // JSON has no spelling for them; written as null they would not read back.
              if (!std::isfinite(held)) problem = "is a real that is not a finite number";
              entry[kRealType] = held;
            } else if constexpr (std::is_same_v<Held, std::string>) {
              if (!IsValidUtf8(held)) problem = "is a string that is not valid UTF-8";
              entry[kStringType] = held;
            } else {
              static_assert(std::is_same_v<Held, PreferencePoint>);
              entry[kPointType] = OrderedJson{{kPointH, held.h}, {kPointV, held.v}};
            }
          },
          value);
      if (!problem.empty()) return {false, EntryName(prefix, key) + " " + problem};
      keysObject[key] = std::move(entry);
    }
  }
  try {
    text = document.dump(2);
    text += '\n';
  } catch (const OrderedJson::exception& error) {
    return {false, std::string("the values could not be written (") + error.what() + ")"};
  }
  return {};
}

LoadedPreferences LoadPreferencesFile(const std::filesystem::path& directory, bool moveAsideUnusable) {
  LoadedPreferences loaded;
  if (directory.empty()) {
    loaded.warnings.push_back(
        "The preferences were not read: no folder for them was found (HOME is not set).");
    return loaded;
  }
  const std::filesystem::path file = directory / kPreferencesFileName;
  std::string problem;
  std::optional<ParsedPreferences> parsed;
  {
    // O_NONBLOCK: a FIFO in the file's place must not hang the start-up.
    FileDescriptor fd(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
      const int error = errno;
      if (error == ENOENT) return loaded;
      problem = "it could not be opened (" + ErrnoText(error) + ")";
    } else if (auto text = ReadWholeFile(fd.get(), problem)) {
      parsed = ParsePreferences(*text);
      if (!parsed->ok) problem = parsed->error;
    }
  }
  if (problem.empty()) {
    for (const std::string& warning : parsed->warnings) {
      loaded.warnings.push_back(file.string() + ": " + warning + ".");
    }
    loaded.values = std::move(parsed->values);
    return loaded;
  }
  if (!moveAsideUnusable) {
    loaded.warnings.push_back("The preferences file " + file.string() + " was not used: " + problem +
                              ". It was left as it is and the defaults are used.");
    return loaded;
  }
  // Whatever is there may be the user's only copy of their settings: move it
  // out of the way of the next save instead of letting the save replace it,
  // and never over an earlier copy (.bak, then .bak.1, .bak.2, ...).
  std::filesystem::path backup = directory / kPreferencesBackupFileName;
  int renamed = -1;
  for (int number = 0; number <= kMaxPreferencesBackups; ++number) {
    if (number > 0)
      backup = directory / (std::string(kPreferencesBackupFileName) + "." + std::to_string(number));
    renamed = renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE);
    if (renamed == 0 || errno != EEXIST) break;
  }
  if (renamed == 0) {
    loaded.warnings.push_back("The preferences file " + file.string() + " was not used: " + problem +
                              ". It was kept as " + backup.string() + " and the defaults are used.");
  } else {
    loaded.warnings.push_back("The preferences file " + file.string() + " was not used: " + problem +
                              ". It could not be renamed to " + backup.string() + " (" + ErrnoText(errno) +
                              ") and was left in place; the defaults are used.");
  }
  return loaded;
}

PreferencesFileResult SavePreferencesFile(const std::filesystem::path& directory,
                                          const PreferenceMap& values) {
  if (directory.empty()) {
    return {false, "The preferences were not saved: no folder for them was found (HOME is not set)."};
  }
  const std::filesystem::path file = directory / kPreferencesFileName;
  const auto failure = [&file](const std::string& reason) {
    return PreferencesFileResult{false,
                                 "Could not save the preferences to " + file.string() + ": " + reason + "."};
  };
  std::string text;
  if (auto serialized = SerializePreferences(values, text); !serialized.ok)
    return failure(serialized.message);
  if (auto created = CreateDirectories(directory); !created.ok) return failure(created.message);

  std::string temporaryPath = (directory / kTemporaryFilePattern).string();
  FileDescriptor fd(mkostemp(temporaryPath.data(), O_CLOEXEC));
  if (!fd.valid())
    return failure("could not create a temporary file in " + directory.string() + " (" + ErrnoText(errno) +
                   ")");
  TemporaryFile temporary(temporaryPath);
  const auto temporaryFailure = [&](const char* step) {
    return failure("could not " + std::string(step) + " the temporary file " + temporary.path() + " (" +
                   ErrnoText(errno) + ")");
  };
  if (fchmod(fd.get(), 0600) != 0) return temporaryFailure("set the mode of");
  if (!WriteAll(fd.get(), text)) return temporaryFailure("write");
  if (fsync(fd.get()) != 0) return temporaryFailure("flush");
  if (!fd.Close()) return temporaryFailure("close");
  if (rename(temporary.path().c_str(), file.c_str()) != 0) {
    return failure("could not replace it (" + ErrnoText(errno) + ")");
  }
  temporary.Release();
  SyncDirectory(directory);
  return {};
}

}  // namespace contorneum::host
