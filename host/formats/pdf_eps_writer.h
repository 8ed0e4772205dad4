// A document drawn through cairo as PDF or EPS: one page of the artboard's
// size in points, paths as vector paths (fill, even-odd, stroke), raster art
// as embedded images, and clipping paths applied to their group's art (or
// filled like other paths with pathsOnly). Hidden layers and hidden art are
// left out; placed and other art have no drawing here and are left out too.
#ifndef CONTORNEUM_HOST_FORMATS_PDF_EPS_WRITER_H
#define CONTORNEUM_HOST_FORMATS_PDF_EPS_WRITER_H

#include <cstdint>
#include <functional>
#include <span>

#include "document/document.h"
#include "formats/output_options.h"
#include "services/status.h"

namespace contorneum::host {

enum class VectorPageFormat { kPdf, kEps };

// Receives the output as it is produced; a failure stops the writing.
using ByteSink = std::function<Status(std::span<const uint8_t>)>;

[[nodiscard]] Status WriteVectorPage(const Document& document, const OutputOptions& options,
                                     VectorPageFormat format, const ByteSink& sink);

}  // namespace contorneum::host

#endif
