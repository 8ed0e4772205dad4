#include "toolkit/recording_drawer.h"

namespace contorneum::host {

PixelColor ToolkitSchemeColor(int32_t toolkitColor) {
  // A light grey palette with dark blue selection, close to what palettes of
  // drawing programs show; only its distinctness matters to the readers.
  switch (toolkitColor) {
    case kToolkitColorWhite:
    case kToolkitColorHiliteText:
      return {0, 65535, 65535, 65535};
    case kToolkitColorBackground:
      return {0, 0xD4D4, 0xD4D4, 0xD4D4};
    case kToolkitColorHilite:
      return {0, 0x2020, 0x4040, 0x9090};
    case kToolkitColorBlack:
    case kToolkitColorText:
    default:
      return {0, 0, 0, 0};
  }
}

}  // namespace contorneum::host
