/*
 * Looks up the toolkit's built-in SVG pictures by their negative identifiers.
 */
#include "toolkit/host_pictures.h"

#include <map>

namespace contorneum::host {

// The map is built on the first call and lives until the program ends, so the caller may keep the
// returned pointer but does not own it. An identifier without an entry, zero included, gives null.
const std::string* HostPicture(int32_t pictureId) {
  // A waste bin and a page with a folded corner, drawn like the plug-in's own
  // 20 x 20 pictures.
  static const std::map<int32_t, std::string> kPictures = {
      {kHostPictureDelete,
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20" fill="none" )"
       R"(stroke="currentColor" stroke-width="1.4" stroke-linejoin="round" stroke-linecap="round">)"
       R"(<path d="M4.5 6h11M8 6V4.5h4V6M6 6l.8 10h6.4L14 6M8.7 8.5v5.5M11.3 8.5v5.5"/></svg>)"},
      {kHostPictureNew,
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20" fill="none" )"
       R"(stroke="currentColor" stroke-width="1.4" stroke-linejoin="round" stroke-linecap="round">)"
       R"(<path d="M5.5 3.5h6l3 3v10h-9z"/><path d="M11.5 3.5v3h3"/></svg>)"},
  };
  const auto found = kPictures.find(pictureId);
  return found == kPictures.end() ? nullptr : &found->second;
}

}  // namespace contorneum::host
