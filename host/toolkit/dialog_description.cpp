/*
 * Turns the text of a dialog resource into a map of descriptions keyed by dialog number, stopping
 * at the first problem with a message that says where it lies. ParseDialogDescriptions checks the
 * document and walks its members, and ParseItem fills one item at a time. Both lean on small
 * readers that leave a field at its default when the key is absent and report failure just for a
 * value of the wrong type or range. The kind table serves parsing and naming alike.
 */
#include "toolkit/dialog_description.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <set>

namespace contorneum::host {
namespace {

using nlohmann::json;

// Read in both directions: ParseItem looks up the word, ItemKindName the kind. Keep the array size
// equal to the number of rows, since a row too few leaves a zeroed last pair whose empty word
// would match an item without a kind.
constexpr std::array<std::pair<ItemKind, std::string_view>, 14> kKindNames{{
    {ItemKind::kButton, "button"},
    {ItemKind::kText, "text"},
    {ItemKind::kPictureButton, "picture-button"},
    {ItemKind::kPicture, "picture"},
    {ItemKind::kFrame, "frame"},
    {ItemKind::kPictureRadio, "picture-radio"},
    {ItemKind::kSpinEdit, "spin-edit"},
    {ItemKind::kListBox, "list-box"},
    {ItemKind::kCheckBox, "check-box"},
    {ItemKind::kTextEdit, "text-edit"},
    {ItemKind::kUser, "user"},
    {ItemKind::kSlider, "slider"},
    {ItemKind::kPictureCheckBox, "picture-check-box"},
    {ItemKind::kColour, "colour"},
}};

// Succeeds when the whole text is one decimal int32_t. "128" gives 128, while "12a" stops at the
// letter and fails the end test, and an empty or out-of-range text fails through the error code.
bool ParseId(std::string_view text, int32_t& id) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  return error == std::errc() && end == text.data() + text.size();
}

// True means "absent or valid", so callers that need the key must test for it themselves. An
// absent key leaves value untouched, which keeps the default set in the description.
bool ReadInt(const json& object, const char* key, int32_t& value) {
  const auto found = object.find(key);
  if (found == object.end()) return true;
  if (!found->is_number_integer()) return false;
  // Read at 64 bits first, so that 3000000000 is refused by the range test instead of being
  // narrowed to a wrong number.
  const int64_t wide = found->get<int64_t>();
  if (wide < INT32_MIN || wide > INT32_MAX) return false;
  value = static_cast<int32_t>(wide);
  return true;
}

bool ReadString(const json& object, const char* key, std::string& value) {
  const auto found = object.find(key);
  if (found == object.end()) return true;
  if (!found->is_string()) return false;
  value = found->get<std::string>();
  return true;
}

Status ParseItem(const json& item, const std::string& where, ItemDescription& description) {
  if (!item.is_object()) return Status::Failure(where + ": an item is not an object");
  std::string kind;
  // ReadInt accepts a missing key, so the contains test is what makes "id" mandatory.
  if (!ReadInt(item, "id", description.id) || !item.contains("id")) {
    return Status::Failure(where + ": an item has no integer \"id\"");
  }
  // Built once the id is known, so that later messages can name the item as well as the dialog.
  const std::string itemWhere = where + " item " + std::to_string(description.id);
  if (!ReadString(item, "kind", kind)) return Status::Failure(itemWhere + ": \"kind\" is not a string");
  const auto known =
      std::find_if(kKindNames.begin(), kKindNames.end(), [&](const auto& k) { return k.second == kind; });
  // A missing "kind" also ends here: the word stays empty, and no row of the table has an empty
  // word.
  if (known == kKindNames.end()) return Status::Failure(itemWhere + ": unknown kind \"" + kind + "\"");
  description.kind = known->first;
  if (!ReadString(item, "text", description.text))
    return Status::Failure(itemWhere + ": \"text\" is not a string");
  if (!ReadInt(item, "picture", description.pictureId)) {
    return Status::Failure(itemWhere + ": \"picture\" is not an integer");
  }
  if (const auto isDefault = item.find("default"); isDefault != item.end()) {
    if (!isDefault->is_boolean()) return Status::Failure(itemWhere + ": \"default\" is not a boolean");
    description.isDefault = isDefault->get<bool>();
  }
  if (const auto bounds = item.find("bounds"); bounds != item.end()) {
    if (!bounds->is_array() || bounds->size() != 4) {
      return Status::Failure(itemWhere + ": \"bounds\" is not four integers");
    }
    for (size_t i = 0; i < 4; ++i) {
      if (!(*bounds)[i].is_number_integer())
        return Status::Failure(itemWhere + ": \"bounds\" is not four integers");
      description.bounds[i] = (*bounds)[i].get<int32_t>();
    }
  }
  if (const auto menu = item.find("menu"); menu != item.end()) {
    if (!menu->is_array()) return Status::Failure(itemWhere + ": \"menu\" is not a list of texts");
    for (const json& entry : *menu) {
      if (!entry.is_string()) return Status::Failure(itemWhere + ": \"menu\" is not a list of texts");
      description.menu.push_back(entry.get<std::string>());
    }
  }
  return Status();
}

}  // namespace

std::string_view ItemKindName(ItemKind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  // Reached for a value that has no row in the table, such as an enumerator added without its
  // word.
  return "unknown";
}

StatusOr<DialogDescriptions> ParseDialogDescriptions(std::string_view text) {
  // With exceptions off, malformed text comes back as a discarded value, which has to be tested
  // before anything else is asked of the document.
  const json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return Status::Failure("the dialog descriptions are not valid JSON");
  if (!document.is_object()) return Status::Failure("the dialog descriptions are not a JSON object");

  DialogDescriptions dialogs;
  for (const auto& [key, value] : document.items()) {
    DialogDescription dialog;
    const std::string where = "dialog " + key;
    // JSON keys are strings, so the dialog number has to be parsed out of the key.
    if (!ParseId(key, dialog.id)) return Status::Failure("\"" + key + "\" is not a dialog number");
    if (!value.is_object()) return Status::Failure(where + " is not an object");
    if (!ReadString(value, "name", dialog.name) || !ReadString(value, "title", dialog.title)) {
      return Status::Failure(where + ": \"name\" and \"title\" must be strings");
    }
    if (!ReadInt(value, "width", dialog.width) || !ReadInt(value, "height", dialog.height)) {
      return Status::Failure(where + ": \"width\" and \"height\" must be integers");
    }
    if (const auto menu = value.find("menu"); menu != value.end()) {
      if (!menu->is_array()) return Status::Failure(where + ": \"menu\" is not a list of texts");
      for (const json& entry : *menu) {
        if (!entry.is_string()) return Status::Failure(where + ": \"menu\" is not a list of texts");
        dialog.menu.push_back(entry.get<std::string>());
      }
    }
    // Declared inside the loop, so item numbers must be unique within a dialog but may recur in
    // another one.
    std::set<int32_t> ids;
    if (const auto items = value.find("items"); items != value.end()) {
      if (!items->is_array()) return Status::Failure(where + ": \"items\" is not an array");
      for (const json& item : *items) {
        ItemDescription description;
        // Passed up unchanged, because ParseItem has already put the dialog into the message.
        if (Status status = ParseItem(item, where, description); !status.ok()) return status;
        if (!ids.insert(description.id).second) {
          return Status::Failure(where + ": item " + std::to_string(description.id) + " appears twice");
        }
        dialog.items.push_back(std::move(description));
      }
    }
    dialogs.emplace(dialog.id, std::move(dialog));
  }
  return dialogs;
}

}  // namespace contorneum::host
