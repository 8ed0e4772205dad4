/*
 * Turns a request path into the bytes and media type of an embedded file. The first lookup builds
 * a map from the embedded table, and later ones only search it.
 */
#include "studio/studio_assets.h"

#include <algorithm>
#include <map>
#include <string>

namespace contorneum::host {

std::string_view ContentTypeOf(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".json", "application/json"},
      {".woff2", "font/woff2"},
  };
  // The match is case-sensitive, so "/a.JS" gets the fallback type. "/a.mjs" cannot match ".js",
  // so the order of the rows does not matter.
  for (const auto& [extension, type] : kTypes) {
    if (path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

const StudioAsset* FindStudioAsset(std::string_view path) {
  // Built once; the table is read-only afterwards, so threads share it freely.
  static const std::map<std::string, StudioAsset, std::less<>> kAssets = [] {
    std::map<std::string, StudioAsset, std::less<>> assets;
    for (const EmbeddedFile& file : EmbeddedWebFiles())
      assets.emplace(std::string(file.path), StudioAsset{file.bytes, ContentTypeOf(file.path)});
    return assets;
  }();
  const std::string_view name = path == "/" ? std::string_view("/index.html") : path;
  // The map's std::less<> comparator lets find take the string_view without building a
  // std::string.
  const auto found = kAssets.find(name);
  return found == kAssets.end() ? nullptr : &found->second;
}

}  // namespace contorneum::host
