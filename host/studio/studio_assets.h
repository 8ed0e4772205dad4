// The page's files (host/studio/web), compiled into the executable so that
// the server reads nothing from disk to serve them.
#ifndef CONTORNEUM_HOST_STUDIO_STUDIO_ASSETS_H
#define CONTORNEUM_HOST_STUDIO_STUDIO_ASSETS_H

#include <span>
#include <string_view>

namespace contorneum::host {

struct EmbeddedFile {
  std::string_view path;  // "/index.html", "/icons/undo.svg"
  std::string_view bytes;
};

// Every file of web/, sorted by path (generated at build time).
std::span<const EmbeddedFile> EmbeddedWebFiles();

struct StudioAsset {
  std::string_view bytes;
  std::string_view contentType;
};

// The asset a request path names: "/" is /index.html. Nothing for any other
// path, so a path can never reach outside the compiled-in files.
const StudioAsset* FindStudioAsset(std::string_view path);

// The media type of a file name's extension (application/octet-stream for
// any other).
std::string_view ContentTypeOf(std::string_view path);

}  // namespace contorneum::host

#endif
