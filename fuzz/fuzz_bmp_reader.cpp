// The BMP reader on arbitrary bytes (see raster_reader_fuzzing.h).
#include "formats/bmp_reader.h"
#include "raster_reader_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return contorneum::host::FuzzRasterReader(contorneum::host::ReadBmp, data, size);
}
