// Fuzzes what the host reads from a module file before running any of its
// code: the ELF section lookup, the resource archive, and the resources'
// JSON (property list, strings, dialogs). The input is taken both as a whole
// file and as a bare archive.
#include <cstddef>
#include <cstdint>
#include <span>

#include "application/elf_section_reader.h"
#include "application/plugin_resources.h"
#include "application/resource_archive.h"

namespace {

void ParseArchive(std::span<const uint8_t> bytes) {
  contorneum::host::StatusOr<contorneum::host::ResourceArchive> archive =
      contorneum::host::ParseResourceArchive(bytes);
  if (!archive.ok()) return;
  contorneum::host::StatusOr<contorneum::host::PluginResources> resources =
      contorneum::host::PluginResources::FromArchive(std::move(archive.value()));
  if (resources.ok()) (void)resources->FindString(contorneum::host::kLanguageFrench, 17000, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  contorneum::host::StatusOr<std::span<const uint8_t>> section =
      contorneum::host::FindElfSection(bytes, contorneum::host::kResourceSectionName);
  if (section.ok()) ParseArchive(section.value());
  ParseArchive(bytes);
  return 0;
}
