// PBM, PGM and PPM images, plain (P1, P2, P3) and raw (P4, P5, P6).
//
// A PBM becomes a 1-bit grey raster with its bits as they are: PBM's 1 is
// black, and so is the raster's. A PGM becomes 8-bit grey and a PPM RGB, each
// sample scaled from 0..maxval to 0..255 (two bytes per raw sample, most
// significant first, when maxval is above 255). Only the first image of a file
// is read. Comments ("#" to the end of the line) may stand wherever blanks may.
#ifndef CONTORNEUM_HOST_FORMATS_PNM_READER_H
#define CONTORNEUM_HOST_FORMATS_PNM_READER_H

#include <cstdint>
#include <span>

#include "formats/raster_image.h"

namespace contorneum::host {

// True when bytes start with "P1" to "P6" and a blank or a comment.
bool HasPnmSignature(std::span<const uint8_t> bytes);

// Decodes a whole PNM file held in bytes.
[[nodiscard]] StatusOr<RasterImage> ReadPnm(std::span<const uint8_t> bytes, const RasterReadOptions& options);

}  // namespace contorneum::host

#endif
