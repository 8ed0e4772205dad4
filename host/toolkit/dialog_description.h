// Dialogs as the plug-in's dialog resources describe them ("dialogs.<language>.json":
// dialog id -> name, title, size and numbered items).
#ifndef CONTORNEUM_HOST_TOOLKIT_DIALOG_DESCRIPTION_H
#define CONTORNEUM_HOST_TOOLKIT_DIALOG_DESCRIPTION_H

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "services/status.h"

namespace contorneum::host {

enum class ItemKind {
  kButton,
  kText,
  kPictureButton,
  kPicture,
  kFrame,
  kPictureRadio,  // a picture radio button
  kSpinEdit,      // a number field with step arrows
  kListBox,       // rows drawn by the plug-in
  kCheckBox,
  kTextEdit,
  kUser,             // an area the plug-in draws and tracks
  kSlider,           // a whole number within its number format, as its text
  kPictureCheckBox,  // a check box shown as a picture
  kColour,           // a colour as its text "#rrggbb", chosen in the host's picker
};

// The resource word for a kind ("picture-button").
std::string_view ItemKindName(ItemKind kind);

struct ItemDescription {
  int32_t id = 0;
  ItemKind kind = ItemKind::kText;
  std::string text;
  bool isDefault = false;
  int32_t pictureId = 0;
  std::array<int32_t, 4> bounds{};  // left, top, right, bottom in dialog units
  std::vector<std::string> menu;    // the entries of the item's pop-up menu, if it has one
};

struct DialogDescription {
  int32_t id = 0;
  std::string name;
  std::string title;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<ItemDescription> items;  // in resource order
  std::vector<std::string> menu;       // a palette's pop-up menu; "-" is a separator
};

using DialogDescriptions = std::map<int32_t, DialogDescription>;

// Parses one dialog resource file. Refuses malformed JSON, unknown item kinds,
// duplicate item numbers and fields of the wrong type, naming the dialog.
[[nodiscard]] StatusOr<DialogDescriptions> ParseDialogDescriptions(std::string_view json);

}  // namespace contorneum::host

#endif
