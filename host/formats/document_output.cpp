/*
 * Maps a path's extension to an output format and writes a document in it, to a file or, as SVG
 * only, to a stream. SVG text is built whole in memory, gzipped for .svgz, and handed over in one
 * write, while PDF and EPS pages reach the file through a sink. Both routes then meet at one
 * abandon check and one Commit, so an earlier return leaves the output uncommitted.
 */
#include "formats/document_output.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "formats/atomic_output_file.h"
#include "formats/pdf_eps_writer.h"
#include "formats/svg_writer.h"
#include "formats/svgz_file.h"

namespace contorneum::host {

std::optional<OutputFormat> OutputFormatOfPath(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF, which bytes above 127 become where char is signed.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".svg") return OutputFormat::kSvg;
  if (extension == ".pdf") return OutputFormat::kPdf;
  if (extension == ".eps") return OutputFormat::kEps;
  if (extension == ".svgz") return OutputFormat::kSvgz;
  return std::nullopt;
}

std::string_view OutputFormatExtension(OutputFormat format) {
  switch (format) {
    case OutputFormat::kSvg:
      return ".svg";
    case OutputFormat::kPdf:
      return ".pdf";
    case OutputFormat::kEps:
      return ".eps";
    case OutputFormat::kSvgz:
      return ".svgz";
  }
  // Reached only by a value that is none of the enumerators.
  return ".svg";
}

StatusOr<uint64_t> WriteDocumentFile(const Document& document, const OutputOptions& options,
                                     OutputFormat format, const std::filesystem::path& target,
                                     const std::function<bool()>& abandon) {
  StatusOr<AtomicOutputFile> file = AtomicOutputFile::Create(target);
  if (!file.ok()) return file.status();
  if (format == OutputFormat::kSvg || format == OutputFormat::kSvgz) {
    StatusOr<std::string> svg = WriteSvg(document, options);
    if (!svg.ok()) return svg.status();
    const auto* bytes = reinterpret_cast<const uint8_t*>(svg.value().data());
    std::span<const uint8_t> content(bytes, svg.value().size());
    // Declared outside the if because content may point into this vector until the Write below has
    // run.
    StatusOr<std::vector<uint8_t>> compressed = std::vector<uint8_t>();
    if (format == OutputFormat::kSvgz) {
      compressed = GzipBytes(content);
      if (!compressed.ok()) return compressed.status();
      content = compressed.value();
    }
    if (Status written = file->Write(content); !written.ok()) return written;
  } else {
    const VectorPageFormat page =
        format == OutputFormat::kPdf ? VectorPageFormat::kPdf : VectorPageFormat::kEps;
    AtomicOutputFile& output = file.value();
    const ByteSink sink = [&output](std::span<const uint8_t> bytes) { return output.Write(bytes); };
    if (Status written = WriteVectorPage(document, options, page, sink); !written.ok()) return written;
  }
  // An empty std::function tests false, and calling one would throw, hence the first half of the
  // condition.
  if (abandon && abandon()) return Status::Failure("interrupted; " + target.string() + " was not written");
  const uint64_t size = file->size();
  if (Status committed = file->Commit(); !committed.ok()) return committed;
  return size;
}

StatusOr<uint64_t> WriteSvgToStream(const Document& document, const OutputOptions& options,
                                    std::ostream& out) {
  StatusOr<std::string> svg = WriteSvg(document, options);
  if (!svg.ok()) return svg.status();
  // Cleared so that a nonzero errno below does not stem from an earlier call. If it is still 0
  // after a failure, the message carries no reason.
  errno = 0;
  out.write(svg.value().data(), static_cast<std::streamsize>(svg.value().size()));
  out.flush();
  // std::cout can hand its bytes to C's stdout buffer, so that is flushed too and a late write
  // error still counts.
  if (!out || (&out == &std::cout && std::fflush(stdout) != 0)) {
    const int error = errno;
    return Status::Failure(std::string("cannot write to standard output") +
                           (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
  }
  return static_cast<uint64_t>(svg.value().size());
}

}  // namespace contorneum::host
