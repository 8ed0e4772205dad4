# Writes OUTPUT, a C++ source holding every file under WEB_DIR as bytes, for
# studio_assets.cpp: the page is served from the executable, never from disk.
# Run as: cmake -DWEB_DIR=... -DOUTPUT=... -P embed_web_assets.cmake
file(GLOB_RECURSE files RELATIVE ${WEB_DIR} ${WEB_DIR}/*)
list(SORT files)
set(arrays "")
set(entries "")
set(number 0)
foreach(file IN LISTS files)
  file(READ ${WEB_DIR}/${file} hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  # The trailing zero keeps an empty file's array legal.
  string(APPEND arrays "alignas(8) const char kAsset${number}[] = {${bytes}0};\n")
  string(APPEND entries "    {\"/${file}\", std::string_view(kAsset${number}, ${size})},\n")
  math(EXPR number "${number} + 1")
endforeach()
set(content "// Generated from host/studio/web by embed_web_assets.cmake; do not edit.
#include \"studio/studio_assets.h\"

namespace contorneum::host {
namespace {
${arrays}
const EmbeddedFile kFiles[] = {
${entries}    {{}, {}},
};
}  // namespace

std::span<const EmbeddedFile> EmbeddedWebFiles() {
  return std::span<const EmbeddedFile>(kFiles, std::size(kFiles) - 1);
}

}  // namespace contorneum::host
")
# Rewritten only when it changes, so that an unchanged page rebuilds nothing.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${content}")
