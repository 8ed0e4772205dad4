/*
 * Input bytes become a Document by one route: gzip data is expanded first, anything else goes to
 * the SVG reader as it is. Each step's failure is returned at once.
 */
#include "formats/vector_document.h"

#include <vector>

#include "formats/raster_file.h"
#include "formats/svg_reader.h"
#include "formats/svgz_file.h"

namespace contorneum::host {

StatusOr<Document> DecodeVectorDocument(std::span<const uint8_t> bytes, std::string_view name) {
  if (bytes.empty()) return Status::Failure(std::string(name) + ": the file is empty");
  if (!IsGzip(bytes)) return ReadSvgDocument(bytes, name);
  StatusOr<std::vector<uint8_t>> expanded = GunzipBytes(bytes, name);
  if (!expanded.ok()) return expanded.status();
  // Reached when the gzip data is intact but expands to zero bytes, which the first emptiness test
  // cannot see.
  if (expanded->empty()) return Status::Failure(std::string(name) + ": the compressed file holds nothing");
  return ReadSvgDocument(expanded.value(), name);
}

StatusOr<Document> ReadVectorDocument(const std::string& path) {
  StatusOr<std::vector<uint8_t>> bytes = ReadInputBytes(path);
  if (!bytes.ok()) return bytes.status();
  return DecodeVectorDocument(bytes.value(), path == "-" ? "standard input" : path);
}

}  // namespace contorneum::host
