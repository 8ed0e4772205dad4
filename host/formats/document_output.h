// Writing a document to a file or to standard output in the format its name
// asks for: .svg, .svgz (gzip-compressed SVG), .pdf or .eps. Files are written atomically
// (AtomicOutputFile): a failure, or an abandon asked for before the rename,
// leaves the target as it was and no temporary file behind.
#ifndef CONTORNEUM_HOST_FORMATS_DOCUMENT_OUTPUT_H
#define CONTORNEUM_HOST_FORMATS_DOCUMENT_OUTPUT_H

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>

#include "document/document.h"
#include "formats/output_options.h"
#include "services/status.h"

namespace contorneum::host {

enum class OutputFormat { kSvg, kPdf, kEps, kSvgz };

// The format of a file name's extension, case-insensitive; nothing for any other.
std::optional<OutputFormat> OutputFormatOfPath(const std::filesystem::path& path);
// ".svg", ".pdf", ".eps", ".svgz".
std::string_view OutputFormatExtension(OutputFormat format);

// Writes the document to target and returns the file's size in bytes.
// abandon, when given, is asked once the bytes are written: true discards them
// (the failure says so) instead of renaming them into place.
[[nodiscard]] StatusOr<uint64_t> WriteDocumentFile(const Document& document, const OutputOptions& options,
                                                   OutputFormat format, const std::filesystem::path& target,
                                                   const std::function<bool()>& abandon = {});

// Writes the document as SVG to out (standard output) and returns the size.
[[nodiscard]] StatusOr<uint64_t> WriteSvgToStream(const Document& document, const OutputOptions& options,
                                                  std::ostream& out);

}  // namespace contorneum::host

#endif
