/*
 * Turns a plug-in module's embedded resource section into property, string and dialog tables.
 * ReadModuleResources maps the file, finds the section, has it parsed into an archive of named
 * entries and hands that to PluginResources::FromArchive, which decodes the JSON entries and keeps
 * the archive for later lookups by name. A failure at any step ends the chain and comes back as a
 * status, with the file's path put in front by ReadModuleResources. String and dialog lookups then
 * read the finished tables, turning to English where the asked language lacks an item.
 */
#include "application/plugin_resources.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>

#include "application/elf_section_reader.h"
#include "contorneum/message.h"

namespace contorneum::host {
namespace {

using nlohmann::json;

// The languages whose strings and dialogs are decoded; entries for another language stay in the
// archive undecoded.
constexpr std::array<int32_t, 2> kLanguages{kLanguageEnglish, kLanguageFrench};
// 1 GiB; a module of exactly this size is still accepted.
constexpr std::uintmax_t kMaximumModuleBytes = std::uintmax_t{1} << 30;

// A file mapped read-only for the life of the object (the loader maps the
// same file to run it).
class MappedFile {
 public:
  // Failures are kept in error_ instead of thrown, so callers must test ok() before using bytes().
  // An empty file is not an error: mmap refuses a length of zero, so it is skipped and bytes() is
  // empty.
  explicit MappedFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error_ = std::strerror(errno);
      return;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
      error_ = std::strerror(errno);
    } else if (status.st_size > 0) {
      // The mapping outlives the descriptor, which can therefore be closed as soon as this call is
      // done.
      void* data = ::mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (data == MAP_FAILED) {
        error_ = std::strerror(errno);
      } else {
        data_ = static_cast<const uint8_t*>(data);
        size_ = static_cast<size_t>(status.st_size);
      }
    }
    ::close(fd);
  }
  ~MappedFile() {
    if (data_ != nullptr) ::munmap(const_cast<uint8_t*>(data_), size_);
  }
  // A copy would unmap the same pages a second time.
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::span<const uint8_t> bytes() const { return {data_, size_}; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  std::string error_;
};

// Accepts a decimal number only when it fills the whole text and fits 32 bits: "128" passes, while
// "128x", "+5", an empty text and "3000000000" are refused.
bool ParseNumber(std::string_view text, int32_t& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

StatusOr<PluginProperties> ParseProperties(const std::string& text) {
  // With exceptions off, malformed text yields a discarded value, which the next test turns into a
  // status.
  const json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) {
    return Status::Failure("\"properties.json\" is not a JSON object");
  }
  PluginProperties properties;
  const auto kind = document.find("kind");
  const auto version = document.find("interfaceVersion");
  const auto entry = document.find("entryPoint");
  if (kind == document.end() || !kind->is_string())
    return Status::Failure("\"properties.json\" has no \"kind\" text");
  // A version written as 2.0 is refused too, since JSON parsing stores it as a floating-point
  // number.
  if (version == document.end() || !version->is_number_integer()) {
    return Status::Failure("\"properties.json\" has no integer \"interfaceVersion\"");
  }
  if (entry == document.end() || !entry->is_string()) {
    return Status::Failure("\"properties.json\" has no \"entryPoint\" text");
  }
  properties.kind = kind->get<std::string>();
  properties.interfaceVersion = version->get<int64_t>();
  properties.entryPoint = entry->get<std::string>();
  return properties;
}

// Adds the lists of one strings entry to lists. A failure can leave some of them already added;
// FromArchive then drops the whole unfinished object, so no caller sees a partial table.
Status ParseStrings(const std::string& entryName, const std::string& text,
                    std::map<int32_t, std::vector<std::string>>& lists) {
  const json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) {
    return Status::Failure("\"" + entryName + "\" is not a JSON object");
  }
  for (const auto& [key, value] : document.items()) {
    int32_t listId = 0;
    if (!ParseNumber(key, listId))
      return Status::Failure("\"" + entryName + "\": \"" + key + "\" is not a list number");
    if (!value.is_array()) return Status::Failure("\"" + entryName + "\": list " + key + " is not an array");
    std::vector<std::string>& strings = lists[listId];
    for (const json& string : value) {
      if (!string.is_string()) {
        return Status::Failure("\"" + entryName + "\": list " + key + " holds something other than text");
      }
      strings.push_back(string.get<std::string>());
    }
  }
  return Status();
}

}  // namespace

// Requires "properties.json", while strings and dialogs may be absent for either language. An
// entry that is present but malformed fails the whole load, even if the other language is sound.
StatusOr<PluginResources> PluginResources::FromArchive(ResourceArchive archive) {
  PluginResources resources;
  const auto properties = archive.find("properties.json");
  if (properties == archive.end()) return Status::Failure("the resources have no \"properties.json\"");
  StatusOr<PluginProperties> parsed = ParseProperties(properties->second);
  if (!parsed.ok()) return parsed.status();
  resources.properties_ = std::move(parsed.value());

  for (int32_t language : kLanguages) {
    const std::string stringsName = "strings." + std::to_string(language) + ".json";
    if (const auto strings = archive.find(stringsName); strings != archive.end()) {
      if (Status status = ParseStrings(stringsName, strings->second, resources.strings_[language]);
          !status.ok()) {
        return status;
      }
    }
    const std::string dialogsName = "dialogs." + std::to_string(language) + ".json";
    if (const auto dialogs = archive.find(dialogsName); dialogs != archive.end()) {
      StatusOr<DialogDescriptions> descriptions = ParseDialogDescriptions(dialogs->second);
      if (!descriptions.ok()) return Status::Failure("\"" + dialogsName + "\": " + descriptions.message());
      resources.dialogs_[language] = std::move(descriptions.value());
    }
  }
  // Moved last, because the iterators and texts used above point into the archive.
  resources.archive_ = std::move(archive);
  return resources;
}

// Looks in the asked language, then in English. The fallback is made for each string: if the
// French list has 3 strings and the English one 4, index 4 gives the English text. The pointer
// refers to this object's own table, so it must not be used after the object is gone.
const std::string* PluginResources::FindString(int32_t language, int32_t listId, int32_t index) const {
  for (int32_t candidate : {language, kLanguageEnglish}) {
    const auto lists = strings_.find(candidate);
    if (lists == strings_.end()) continue;
    const auto list = lists->second.find(listId);
    if (list == lists->second.end()) continue;
    // Indexes count from 1, so index 3 reads element 2. Testing the lower bound first keeps a
    // negative index from becoming a huge size_t; zero and negative indexes find nothing in either
    // language.
    if (index >= 1 && static_cast<size_t>(index) <= list->second.size()) return &list->second[index - 1];
  }
  return nullptr;
}

// Falls back to English for a whole dialog, never for single items within one.
const DialogDescription* PluginResources::FindDialog(int32_t language, int32_t dialogId) const {
  for (int32_t candidate : {language, kLanguageEnglish}) {
    const auto dialogs = dialogs_.find(candidate);
    if (dialogs == dialogs_.end()) continue;
    if (const auto dialog = dialogs->second.find(dialogId); dialog != dialogs->second.end())
      return &dialog->second;
  }
  return nullptr;
}

// Tests only that the entry exists, so its content is not checked; icon 5 is looked up as
// "icons/5.svg".
bool PluginResources::HasIcon(int32_t iconId) const {
  return archive_.contains("icons/" + std::to_string(iconId) + ".svg");
}

bool PluginResources::HasPicture(int32_t pictureId) const {
  return archive_.contains("pictures/" + std::to_string(pictureId) + ".svg");
}

const std::string* PluginResources::FindEntry(const std::string& name) const {
  const auto entry = archive_.find(name);
  return entry == archive_.end() ? nullptr : &entry->second;
}

// Stops at the first mismatch, so one message names one problem. The texts are fragments, meant to
// follow the file name that LoadModule puts before them.
Status CheckPluginProperties(const PluginProperties& properties) {
  if (properties.kind != kPluginKind) {
    // kPluginKind is joined to its neighbours as adjacent string literals, so it has to remain a
    // literal macro; a constexpr variable would not compile here.
    return Status::Failure("its kind is \"" + properties.kind + "\", not \"" kPluginKind "\"");
  }
  if (properties.interfaceVersion != kPluginInterfaceVersion) {
    return Status::Failure("it declares interface version " + std::to_string(properties.interfaceVersion) +
                           ", but this host speaks version " + std::to_string(kPluginInterfaceVersion));
  }
  if (properties.entryPoint != kPluginEntryPoint) {
    return Status::Failure("its entry point is \"" + properties.entryPoint +
                           "\", not \"" kPluginEntryPoint "\"");
  }
  return Status();
}

StatusOr<PluginResources> ReadModuleResources(const std::filesystem::path& path) {
  const std::string where = path.string() + ": ";
  // The overloads taking an error code report trouble as false instead of throwing, so an
  // unreadable path also ends in a status.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return Status::Failure(where + (std::filesystem::exists(path, error) ? "not a file" : "no such file"));
  }
  // Mapped, not read: a module built with debugging information is mostly
  // that, and only its headers and the resource section are looked at.
  const MappedFile mapped(path);
  if (!mapped.ok()) return Status::Failure(where + "cannot read the plug-in module: " + mapped.error());
  if (mapped.bytes().size() > kMaximumModuleBytes)
    return Status::Failure(where + "too large to be a plug-in module");
  const std::span<const uint8_t> bytes = mapped.bytes();

  // The section is a view, not a copy, so mapped has to stay alive until the archive is parsed.
  // The archive's entries are strings of their own, which lets the returned resources outlast the
  // mapping.
  StatusOr<std::span<const uint8_t>> section = FindElfSection(bytes, kResourceSectionName);
  if (!section.ok()) return Status::Failure(where + "not a Contorneum plug-in module: " + section.message());
  StatusOr<ResourceArchive> archive = ParseResourceArchive(section.value());
  if (!archive.ok()) return Status::Failure(where + archive.message());
  StatusOr<PluginResources> resources = PluginResources::FromArchive(std::move(archive.value()));
  if (!resources.ok()) return Status::Failure(where + resources.message());
  return resources;
}

}  // namespace contorneum::host
