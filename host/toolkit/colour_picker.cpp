/*
 * Builds the picker's three-item dialog and converts between 16-bit colour channels and the text
 * of its colour item; only each channel's high byte survives the trip through text.
 */
#include "toolkit/colour_picker.h"

#include <cstdio>

namespace contorneum::host {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

DialogDescription ColourPickerDescription(const PixelColor& initial) {
  DialogDescription description;
  description.name = "Color Picker";
  description.title = "Color Picker";
  description.width = 160;
  description.height = 64;
  description.items = {
      {kColourPickerOk, ItemKind::kButton, "OK", true, 0, {100, 40, 150, 56}, {}},
      {kColourPickerCancel, ItemKind::kButton, "Cancel", false, 0, {44, 40, 94, 56}, {}},
      {kColourPickerColour, ItemKind::kColour, ColourText(initial), false, 0, {10, 10, 150, 30}, {}},
  };
  return description;
}

std::string ColourText(const PixelColor& colour) {
  // Seven characters and the terminator fill this exactly: a 16-bit channel shifted right by 8
  // needs two digits, so 0x12ff prints as 12.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red >> 8, colour.green >> 8, colour.blue >> 8);
  return text;
}

std::optional<PixelColor> ParseColourText(std::string_view text) {
  // The exact length keeps the digit reads below, up to text[6], in bounds.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  uint16_t channels[3];
  for (int i = 0; i < 3; ++i) {
    const int high = HexDigit(text[1 + 2 * i]);
    const int low = HexDigit(text[2 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    // Multiplying by 257 puts the byte in both halves: "80" gives 128 * 257 = 0x8080 and "ff"
    // gives 0xffff, full scale.
    channels[i] = static_cast<uint16_t>((high * 16 + low) * 257);
  }
  return PixelColor{0, channels[0], channels[1], channels[2]};
}

}  // namespace contorneum::host
