// The SVG writer on what a vectorization of arbitrary image bytes makes: the
// document after the run, written alone (as the command line writes it) and
// whole; each must be written, keep every attribute under 1 MiB, and read
// back, with as many paths as were written (Mask Path's clipping paths read
// back as a clip, not as paths, so they are not counted; anchors may differ,
// as a closing anchor on the starting point reads back as the start).
#include <pugixml.hpp>

#include "formats/svg_reader.h"
#include "formats/svg_writer.h"
#include "vectorize_fuzzing.h"

namespace {

using namespace contorneum::host;

int64_t Paths(const Document& document) {
  int64_t paths = 0;
  document.Walk([&](ArtId art) {
    if (const PathArt* path = document.Art().Path(art)) paths += path->SegmentCount() > 0 ? 1 : 0;
    return WalkStep::kContinue;
  });
  return paths;
}

void WriteAndReadBack(const Document& document, const OutputOptions& options, int64_t expectedPaths) {
  StatusOr<std::string> svg = WriteSvg(document, options);
  if (!svg.ok()) __builtin_trap();
  pugi::xml_document xml;
  if (!xml.load_buffer(svg->data(), svg->size())) __builtin_trap();
  for (const pugi::xpath_node& found : xml.select_nodes("//*")) {
    for (const pugi::xml_attribute attribute : found.node().attributes()) {
      if (std::string_view(attribute.value()).size() >= (size_t{1} << 20)) __builtin_trap();
    }
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(svg->data());
  StatusOr<Document> again = ReadSvgDocument(std::span<const uint8_t>(bytes, svg->size()), "written.svg");
  if (!again.ok()) __builtin_trap();
  if (expectedPaths >= 0 && Paths(again.value()) != expectedPaths) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<FuzzedRun> run = RunFuzzedVectorize(data, size);
  if (!run) return 0;
  int64_t created = 0;
  const ArtTree& tree = run->document.Art();
  for (ArtId top : run->created) {
    tree.Walk(top, [&](ArtId art) {
      if (const PathArt* path = tree.Path(art)) created += path->SegmentCount() > 0 ? 1 : 0;
      return WalkStep::kContinue;
    });
  }
  const bool clips = FuzzedMethod(std::span<const uint8_t>(data, size)) == 2;
  OutputOptions alone;
  alone.only = run->created;
  WriteAndReadBack(run->document, alone, clips ? -1 : created);
  WriteAndReadBack(run->document, OutputOptions{}, clips ? -1 : Paths(run->document));
  return 0;
}
