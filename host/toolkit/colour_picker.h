// The host's colour picker as a modal dialog of the toolkit model, for an
// interactive host that asks its user: a colour item holding the colour as
// "#rrggbb", OK and Cancel.
#ifndef CONTORNEUM_HOST_TOOLKIT_COLOUR_PICKER_H
#define CONTORNEUM_HOST_TOOLKIT_COLOUR_PICKER_H

#include <optional>
#include <string>
#include <string_view>

#include "contorneum/colour_types.h"
#include "toolkit/dialog_description.h"

namespace contorneum::host {

inline constexpr int32_t kColourPickerOk = 1;
inline constexpr int32_t kColourPickerCancel = 2;
inline constexpr int32_t kColourPickerColour = 3;

// The picker's dialog, opened on initial.
DialogDescription ColourPickerDescription(const PixelColor& initial);

// "#rrggbb" of a colour's high bytes.
std::string ColourText(const PixelColor& colour);
// A "#rrggbb" text as a colour (each byte repeated into 16 bits); nothing for
// any other text.
std::optional<PixelColor> ParseColourText(std::string_view text);

}  // namespace contorneum::host

#endif
