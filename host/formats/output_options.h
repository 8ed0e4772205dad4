// What a document writer writes: the number format, the treatment of clipping
// paths and which art.
#ifndef CONTORNEUM_HOST_FORMATS_OUTPUT_OPTIONS_H
#define CONTORNEUM_HOST_FORMATS_OUTPUT_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/art_id.h"

namespace contorneum::host {

inline constexpr int32_t kDefaultOutputPrecision = 2;
inline constexpr int32_t kMaxOutputPrecision = 8;  // beyond a float's 7 significant digits

struct OutputOptions {
  // Decimals of every coordinate, 0 to kMaxOutputPrecision.
  int32_t precision = kDefaultOutputPrecision;
  // Clipping paths are written as ordinary filled paths and clip nothing.
  bool pathsOnly = false;
  // Nothing: the whole document. Otherwise only these art objects (each
  // inside its layer) and nothing else; an empty list writes the bare artboard.
  std::optional<std::vector<ArtId>> only;
  // The raster that clipping paths cut out (a "Mask Path" result lies beside
  // its source image, not around it): the raster is written once, inside the
  // first group that holds clipping paths, below that group's other art and
  // clipped with it, and not at its own place. Null, or with pathsOnly: none.
  ArtId clipTarget;
  // Every art's id (ArtId::ToBits, in decimal) as a data-art attribute of its
  // element, for a page that maps clicks and selections back to art.
  bool artIds = false;
  // What made the output (the program's version, the input's hash, the
  // settings), recorded where the format keeps such notes: an attribute of
  // the SVG root, the keywords of the PDF's document information, a comment of the
  // EPS header. Printable ASCII without parentheses or quotes; empty: none.
  std::string madeFrom;
};

}  // namespace contorneum::host

#endif
