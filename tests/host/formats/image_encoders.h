// Small image files made in memory for the readers' tests: PNG chunk by chunk
// (so that any colour type, depth and damage can be written), JPEG through
// libjpeg, and BMP byte by byte.
#ifndef CONTORNEUM_TESTS_HOST_FORMATS_IMAGE_ENCODERS_H
#define CONTORNEUM_TESTS_HOST_FORMATS_IMAGE_ENCODERS_H

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace contorneum::host::testing {

using Bytes = std::vector<uint8_t>;

// Most significant byte first, as PNG stores its integers: 0x01020304 is appended as 01 02 03 04.
inline void Put32Big(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}
// Takes a 32-bit value but keeps the low 16 bits, so a negative size cast to unsigned by the
// caller still comes out as its two's complement pair: -2 gives FE FF.
inline void Put16Little(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
inline void Put32Little(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length field counts the data alone, while the CRC runs over type and data together, which is
// why both are first joined in one buffer. The type is written unchecked and should be four
// characters.
inline void PngChunk(Bytes& out, std::string_view type, const Bytes& data) {
  Put32Big(out, static_cast<uint32_t>(data.size()));
  Bytes body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Put32Big(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// Nothing checks the fields against each other: MakePng writes the declared size, depth and colour
// type beside whatever rows are given, so a test can make them disagree.
struct PngSpec {
  uint32_t width = 1;
  uint32_t height = 1;
  uint8_t bitDepth = 8;
  uint8_t colorType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
  // Rows as the file holds them, without the filter byte.
  std::vector<Bytes> rows;
  Bytes palette;                // PLTE: r, g, b per entry
  Bytes transparent;            // tRNS
  uint32_t pixelsPerMetre = 0;  // pHYs when nonzero
};

inline Bytes MakePng(const PngSpec& spec) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  Put32Big(header, spec.width);
  Put32Big(header, spec.height);
  // The three zeros are the compression, filter and interlace methods; zero for the last means the
  // rows are stored in plain order.
  header.insert(header.end(), {spec.bitDepth, spec.colorType, 0, 0, 0});
  PngChunk(out, "IHDR", header);
  if (spec.pixelsPerMetre != 0) {
    Bytes phys;
    Put32Big(phys, spec.pixelsPerMetre);
    Put32Big(phys, spec.pixelsPerMetre);
    // Unit 1 declares the two densities above as pixels per metre.
    phys.push_back(1);
    PngChunk(out, "pHYs", phys);
  }
  // Order matters to PNG readers: the palette has to precede its transparency, and both have to
  // precede the image data.
  if (!spec.palette.empty()) PngChunk(out, "PLTE", spec.palette);
  if (!spec.transparent.empty()) PngChunk(out, "tRNS", spec.transparent);
  Bytes raw;
  for (const Bytes& row : spec.rows) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), row.begin(), row.end());
  }
  // compressBound gives the worst case, so the buffer can't be too small. compress then overwrites
  // size with the length really used, and the resize below cuts the unused tail.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes compressed(size);
  compress(compressed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  compressed.resize(size);
  PngChunk(out, "IDAT", compressed);
  PngChunk(out, "IEND", {});
  return out;
}

struct JpegSpec {
  int width = 8;
  int height = 8;
  int components = 3;        // 1 grey, 3 RGB, 4 CMYK
  Bytes pixels;              // width * height * components, rows top down
  bool app14Marker = false;  // CMYK only
  int dotsPerInch = 0;       // JFIF density when nonzero
};

inline Bytes MakeJpeg(const JpegSpec& spec) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The standard handler ends the process on a fatal libjpeg error, so a spec that libjpeg rejects
  // stops the whole test program instead of returning.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer, libjpeg allocates the output itself and enlarges it as needed; ownership
  // passes to this function.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(spec.width);
  info.image_height = static_cast<JDIMENSION>(spec.height);
  info.input_components = spec.components;
  info.in_color_space = spec.components == 1 ? JCS_GRAYSCALE : spec.components == 3 ? JCS_RGB : JCS_CMYK;
  // The defaults depend on the input colour space, so that must be set first, and the overrides
  // below must come afterwards or they would be lost.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  // The defaults turn this marker on for CMYK, so it has to be switched off explicitly when the
  // spec does not ask for it.
  if (spec.components == 4) info.write_Adobe_marker = spec.app14Marker ? TRUE : FALSE;
  if (spec.dotsPerInch != 0) {
    info.write_JFIF_header = TRUE;
    info.density_unit = 1;
    info.X_density = info.Y_density = static_cast<UINT16>(spec.dotsPerInch);
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // The cast is needed because libjpeg takes non-const rows, though compression just reads them.
    // At 8 pixels of 3 components, scanline 2 starts at byte 48.
    JSAMPROW row = const_cast<uint8_t*>(spec.pixels.data()) +
                   static_cast<size_t>(info.next_scanline) * spec.width * spec.components;
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Finishing flushes the last bytes and updates buffer and size, so neither may be read before
  // this call.
  jpeg_finish_compress(&info);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  // Destroying the compressor does not release the memory destination's buffer.
  std::free(buffer);
  return out;
}

struct BmpSpec {
  int32_t width = 1;
  int32_t height = 1;  // negative: top-down
  uint16_t bitCount = 24;
  uint32_t headerSize = 40;  // 12, 40 or 108
  uint32_t compression = 0;
  Bytes palette;                     // b, g, r, 0 per entry (b, g, r for a 12-byte header)
  uint32_t masks[4] = {0, 0, 0, 0};  // r, g, b, a (header 108 or compression 3)
  std::vector<Bytes> rows;           // in file order, unpadded
  int32_t pixelsPerMetre = 0;
};

inline Bytes MakeBmp(const BmpSpec& spec) {
  Bytes pixels;
  // Rows are padded to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, so 12 bytes for 9 bytes of pixels.
  const size_t stride = (static_cast<size_t>(std::abs(spec.width)) * spec.bitCount + 31) / 32 * 4;
  for (const Bytes& row : spec.rows) {
    Bytes padded = row;
    padded.resize(stride, 0);
    pixels.insert(pixels.end(), padded.begin(), padded.end());
  }
  Bytes header;
  Put32Little(header, spec.headerSize);
  if (spec.headerSize == 12) {
    Put16Little(header, static_cast<uint32_t>(spec.width));
    Put16Little(header, static_cast<uint32_t>(spec.height));
    Put16Little(header, 1);
    Put16Little(header, spec.bitCount);
  } else {
    Put32Little(header, static_cast<uint32_t>(spec.width));
    Put32Little(header, static_cast<uint32_t>(spec.height));
    Put16Little(header, 1);
    Put16Little(header, spec.bitCount);
    Put32Little(header, spec.compression);
    Put32Little(header, static_cast<uint32_t>(pixels.size()));
    Put32Little(header, static_cast<uint32_t>(spec.pixelsPerMetre));
    Put32Little(header, static_cast<uint32_t>(spec.pixelsPerMetre));
    // Counts palette entries of four bytes; the 12-byte header, with its three-byte entries, has
    // no such field.
    Put32Little(header, static_cast<uint32_t>(spec.palette.size() / 4));
    Put32Little(header, 0);
    // A 40-byte header with compression 3 is followed by three masks, which its declared size does
    // not count; the larger header holds four inside itself.
    if (spec.headerSize > 40 || spec.compression == 3) {
      for (int i = 0; i < (spec.headerSize > 40 ? 4 : 3); ++i) Put32Little(header, spec.masks[i]);
    }
    // The 40 basic bytes and four masks make 56, so a 108-byte header gets 52 more zero bytes.
    header.resize(header.size() + (spec.headerSize > 40 ? spec.headerSize - 56 : 0), 0);
  }
  Bytes out = {'B', 'M'};
  // The pixels follow the 14-byte file header, the info header with its masks, and the palette. A
  // plain 24-bit file gives 14 + 40 + 0 = 54.
  const uint32_t offset = static_cast<uint32_t>(14 + header.size() + spec.palette.size());
  Put32Little(out, static_cast<uint32_t>(offset + pixels.size()));
  Put32Little(out, 0);
  Put32Little(out, offset);
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), spec.palette.begin(), spec.palette.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

inline Bytes BytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

}  // namespace contorneum::host::testing

#endif
