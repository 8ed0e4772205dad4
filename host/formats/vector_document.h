// Reading a vector document for the tools: SVG, plain or gzip-compressed
// (.svgz), told apart by the file's first bytes, never by its name.
//
//   StatusOr<Document> document = ReadVectorDocument("drawing.svgz");
//   if (!document.ok()) std::cerr << document.message() << "\n";  // "drawing.svgz: not well-formed XML ..."
#ifndef CONTORNEUM_HOST_FORMATS_VECTOR_DOCUMENT_H
#define CONTORNEUM_HOST_FORMATS_VECTOR_DOCUMENT_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "document/document.h"
#include "services/status.h"

namespace contorneum::host {

// The document in bytes; name starts the messages of a failure.
[[nodiscard]] StatusOr<Document> DecodeVectorDocument(std::span<const uint8_t> bytes, std::string_view name);

// The document in the file at path, or on standard input for "-" (named
// "standard input" in messages).
[[nodiscard]] StatusOr<Document> ReadVectorDocument(const std::string& path);

}  // namespace contorneum::host

#endif
