// What made an output, so that a rerun (--skip-existing) can tell an output
// that is already what this run would write from one that is stale, partial
// work of another version, or made with other settings. The text travels
// inside the output itself (OutputOptions::madeFrom), so an output and its
// record can never disagree: both appear in the one rename that publishes it.
#ifndef CONTORNEUM_HOST_CLI_MADE_FROM_H
#define CONTORNEUM_HOST_CLI_MADE_FROM_H

#include <filesystem>
#include <string>
#include <string_view>

#include "formats/document_output.h"

namespace contorneum::host {

// "contorneum VERSION; input sha256:...; settings sha256:..." where the
// settings' digest is that of settingsText, the canonical text of every
// setting that changes the output.
std::string MadeFromText(std::string_view version, std::string_view inputSha256,
                         std::string_view settingsText);

// Whether target is a regular file of format that records madeFrom where
// the writers put it (the first or the last 64 KiB; a .svgz's text once
// decompressed). Anything else, an unreadable file included, is not.
bool OutputMadeFrom(const std::filesystem::path& target, OutputFormat format, const std::string& madeFrom);

}  // namespace contorneum::host

#endif
