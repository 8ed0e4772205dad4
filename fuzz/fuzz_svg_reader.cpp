// The SVG reader on arbitrary bytes (compressed or not), then the writer on
// whatever it read: both must refuse or succeed, never crash, leak or
// over-allocate; and what was written must read again.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/svg_reader.h"
#include "formats/svg_writer.h"
#include "formats/vector_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace contorneum::host;
  StatusOr<Document> document = DecodeVectorDocument(std::span<const uint8_t>(data, size), "fuzz.svg");
  if (!document.ok()) return 0;
  StatusOr<std::string> svg = WriteSvg(document.value(), OutputOptions{});
  if (!svg.ok()) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(svg.value().data());
  StatusOr<Document> again =
      ReadSvgDocument(std::span<const uint8_t>(bytes, svg.value().size()), "written.svg");
  if (!again.ok()) __builtin_trap();
  return 0;
}
