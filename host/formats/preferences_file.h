// The preferences file: every plug-in preference the host keeps, as one JSON
// document in the user's configuration folder.
//
//   {"format": "contorneum-preferences", "version": 1,
//    "values": {"<prefix>": {"<key>": {"<type>": <payload>}, ...}, ...}}
//
// The type is one of "boolean" (true or false), "integer" (a whole number in
// the 32-bit range), "real" (a finite number, written so it reads back to the
// same double), "string" (UTF-8) and "point" ({"h": <integer>, "v": <integer>}).
// Unknown members of the top-level object are ignored, so a later version can
// add some; an entry of an unknown type is skipped with a warning.
//
// No function here throws: failures come back as messages meant for the user.
#ifndef CONTORNEUM_HOST_FORMATS_PREFERENCES_FILE_H
#define CONTORNEUM_HOST_FORMATS_PREFERENCES_FILE_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "services/preference_values.h"

namespace contorneum::host {

inline constexpr std::string_view kPreferencesFileName = "preferences.json";
// Where a corrupt file is kept, beside the original, replacing an older one.
inline constexpr std::string_view kPreferencesBackupFileName = "preferences.json.bak";
// The numbered copies after it stop here; past it the file is left in place.
inline constexpr int kMaxPreferencesBackups = 99;
inline constexpr std::string_view kPreferencesFormatMarker = "contorneum-preferences";
inline constexpr int64_t kPreferencesFormatVersion = 1;
// A few hundred preferences take a few kilobytes; anything near this size is
// not a file we wrote.
inline constexpr std::uintmax_t kMaxPreferencesFileBytes = 4u * 1024u * 1024u;
// The format nests five levels deep; extra members may add some.
inline constexpr int32_t kMaxPreferencesNesting = 32;

// Success, or a failure with a message naming the file and the reason.
struct [[nodiscard]] PreferencesFileResult {
  bool ok = true;
  std::string message;
};

// The outcome of parsing a document. When `ok` is false, `error` says why the
// document was refused and `values` is empty; `warnings` lists the entries
// that were skipped in an otherwise valid document.
struct [[nodiscard]] ParsedPreferences {
  bool ok = true;
  std::string error;
  PreferenceMap values;
  std::vector<std::string> warnings;
};

// What a load gives: the values (empty when there was no usable file) and the
// warnings for the caller to show, each a full sentence naming the file.
struct LoadedPreferences {
  PreferenceMap values;
  std::vector<std::string> warnings;
};

// The folder that holds the preferences file: $CONTORNEUM_CONFIG_DIR when it
// is set and not empty (tests point it at a scratch folder), else
// $XDG_CONFIG_HOME/contorneum when that is set, not empty and absolute, else
// $HOME/.config/contorneum (the home folder taken from the user database when
// HOME is unset). Empty when no home folder can be found.
[[nodiscard]] std::filesystem::path PreferencesDirectory();

// Parses a preferences document held in memory. Never throws, whatever the
// bytes; never allocates more than a small multiple of the text's size.
[[nodiscard]] ParsedPreferences ParsePreferences(std::string_view text);

// Writes a preferences document. Fails, naming the entry, on a real that is
// not finite and on a prefix, key or string that is not valid UTF-8.
[[nodiscard]] PreferencesFileResult SerializePreferences(const PreferenceMap& values, std::string& text);

// Reads `directory`/preferences.json. A missing file gives an empty map and no
// warning. A file that cannot be used (not JSON, another format, a wrong
// structure, truncated, empty, too large, unreadable, not a regular file)
// gives an empty map and a warning; with moveAsideUnusable (a host that will
// save them) it is first renamed to preferences.json.bak, or .bak.1, .bak.2
// ... when that exists, so the user's values are never lost to the next save
// and no earlier copy is replaced. A host that never saves (the command line)
// leaves it where it is.
[[nodiscard]] LoadedPreferences LoadPreferencesFile(const std::filesystem::path& directory,
                                                    bool moveAsideUnusable = true);

// Replaces `directory`/preferences.json with `values`, creating the folder
// (mode 0700) if needed. The document goes to a temporary file (mode 0600) in
// the same folder, is flushed to disk and renamed over the old file, so a
// failure at any step leaves the old file as it was and no temporary behind.
[[nodiscard]] PreferencesFileResult SavePreferencesFile(const std::filesystem::path& directory,
                                                        const PreferenceMap& values);

}  // namespace contorneum::host

#endif
