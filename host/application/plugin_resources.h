// A plug-in's resources, read from the archive in its module: the property
// list, string lists and dialogs per language, icons and pictures.
#ifndef CONTORNEUM_HOST_APPLICATION_PLUGIN_RESOURCES_H
#define CONTORNEUM_HOST_APPLICATION_PLUGIN_RESOURCES_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "application/resource_archive.h"
#include "toolkit/dialog_description.h"

namespace contorneum::host {

inline constexpr int32_t kLanguageEnglish = 1033;
inline constexpr int32_t kLanguageFrench = 1036;

struct PluginProperties {
  std::string kind;
  int64_t interfaceVersion = 0;
  std::string entryPoint;
};

class PluginResources {
 public:
  // Reads "properties.json" (required), "strings.<language>.json" and
  // "dialogs.<language>.json" (when present) and notes the icons and pictures.
  // A present entry that does not parse is refused with its name.
  [[nodiscard]] static StatusOr<PluginResources> FromArchive(ResourceArchive archive);

  const PluginProperties& properties() const { return properties_; }

  // String index (1-based) of list listId in language, falling back to English
  // when the language lacks it; null when neither has it.
  const std::string* FindString(int32_t language, int32_t listId, int32_t index) const;
  // Dialog dialogId in language, falling back to English.
  const DialogDescription* FindDialog(int32_t language, int32_t dialogId) const;
  bool HasIcon(int32_t iconId) const;
  bool HasPicture(int32_t pictureId) const;
  // The bytes of an entry such as "icons/16051.svg", or null.
  const std::string* FindEntry(const std::string& name) const;

 private:
  using StringLists = std::map<int32_t, std::vector<std::string>>;

  PluginProperties properties_;
  std::map<int32_t, StringLists> strings_;         // language -> lists
  std::map<int32_t, DialogDescriptions> dialogs_;  // language -> dialogs
  ResourceArchive archive_;
};

// Checks the property list of a loadable module; the message says what differs.
[[nodiscard]] Status CheckPluginProperties(const PluginProperties& properties);

// Reads and parses the resources of the module file at path (without loading
// it). Messages name the file.
[[nodiscard]] StatusOr<PluginResources> ReadModuleResources(const std::filesystem::path& path);

}  // namespace contorneum::host

#endif
