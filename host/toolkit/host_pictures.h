// The toolkit's own pictures, which a plug-in names by negative identifiers
// (the delete and new buttons of a list, for example), as SVG.
#ifndef CONTORNEUM_HOST_TOOLKIT_HOST_PICTURES_H
#define CONTORNEUM_HOST_TOOLKIT_HOST_PICTURES_H

#include <cstdint>
#include <string>

namespace contorneum::host {

inline constexpr int32_t kHostPictureDelete = -16020;
inline constexpr int32_t kHostPictureNew = -16010;

// The picture's SVG, or null when the toolkit has no such picture.
const std::string* HostPicture(int32_t pictureId);

}  // namespace contorneum::host

#endif
