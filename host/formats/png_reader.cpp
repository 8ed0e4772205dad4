// libpng reports errors by longjmp out of its calls. Every call that can fail
// runs inside one of the two C-style stages below (header, rows), whose frames
// hold only plain values and pointers: no object with a destructor lives
// across their setjmp, so the jump skips nothing. The png_struct, the row
// buffer and the raster belong to ReadPng, which owns them the ordinary way.
#include "formats/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace contorneum::host {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Room for libpng's warning and error texts, which are short sentences.
constexpr size_t kMessageCapacity = 200;
// Deflate's best ratio: a 258-byte match in two bits. Compressed data shorter
// than its rows divided by this cannot hold them.
constexpr uint64_t kMaxDeflateRatio = 1032;

// What the callbacks and stages share with ReadPng; plain data only.
struct PngSource {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  char message[kMessageCapacity] = {};
};

PngSource* SourceOf(png_structp png) {
  return static_cast<PngSource*>(png_get_error_ptr(png));
}

extern "C" {

static void PngReadBytes(png_structp png, png_bytep out, size_t count) {
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->size - source->position) png_error(png, "the file ends too early");
  std::memcpy(out, source->data + source->position, count);
  source->position += count;
}

static void PngError(png_structp png, png_const_charp message) {
  std::snprintf(SourceOf(png)->message, kMessageCapacity, "%s", message != nullptr ? message : "");
  png_longjmp(png, 1);
}

// libpng's warnings (a bad ancillary chunk, a gamma it ignores) do not stop
// the decoding and have no one to read them.
static void PngWarning(png_structp, png_const_charp) {}

}  // extern "C"

// What the header stage learns.
struct PngHeader {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  bool oneBitGrey = false;  // kept packed, bits inverted
  int channels = 0;         // after the transformations; 8 bits each
  size_t rowBytes = 0;
  int passes = 1;
  bool hasResolution = false;
  png_uint_32 pixelsPerMetreX = 0;
  png_uint_32 pixelsPerMetreY = 0;
};

// Reads up to the first image data. False with the source's message set on
// any error (likewise below).
bool ReadPngHeader(png_structp png, png_infop info, PngHeader* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  int interlace = 0;
  png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colorType, &interlace,
               nullptr, nullptr);
  int unit = 0;
  if (png_get_pHYs(png, info, &header->pixelsPerMetreX, &header->pixelsPerMetreY, &unit) &&
      unit == PNG_RESOLUTION_METER) {
    header->hasResolution = true;
  }
  return true;
}

// Sets up the transformations; libpng then allocates its row buffers, so this
// runs only for dimensions that were checked.
bool PreparePngRows(png_structp png, png_infop info, PngHeader* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  header->oneBitGrey =
      header->colorType == PNG_COLOR_TYPE_GRAY && header->bitDepth == 1 && !transparentColour;
  if (!header->oneBitGrey) {
    if (header->colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (header->colorType == PNG_COLOR_TYPE_GRAY && header->bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparentColour) png_set_tRNS_to_alpha(png);
    if (header->bitDepth == 16) png_set_scale_16(png);
  }
  header->passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  header->channels = png_get_channels(png, info);
  header->rowBytes = png_get_rowbytes(png, info);
  return true;
}

// Decodes every row into rows (one row, reused, or the whole image when the
// file is interlaced) and hands each finished row to convert.
using RowConverter = void (*)(const uint8_t* row, int32_t rowIndex, void* context);

bool ReadPngRows(png_structp png, const PngHeader* header, uint8_t* rows, RowConverter convert,
                 void* context) {
  if (setjmp(png_jmpbuf(png))) return false;
  const png_uint_32 height = header->height;
  if (header->passes == 1) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, rows, nullptr);
      convert(rows, static_cast<int32_t>(y), context);
    }
  } else {
    for (int pass = 0; pass < header->passes; ++pass) {
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, rows + y * header->rowBytes, nullptr);
    }
    for (png_uint_32 y = 0; y < height; ++y)
      convert(rows + y * header->rowBytes, static_cast<int32_t>(y), context);
  }
  // The image end (and its CRC) is not read: what follows the pixels changes
  // nothing in them.
  return true;
}

struct ConvertContext {
  RasterArt* raster;
  int32_t width;
  int channels;
};

void ConvertOneBit(const uint8_t* row, int32_t rowIndex, void* context) {
  const ConvertContext& c = *static_cast<ConvertContext*>(context);
  uint8_t* out = c.raster->RowData(rowIndex);
  const int32_t bytes = c.raster->BytesPerRow();
  // PNG's 0 is black; ours is 1.
  for (int32_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(~row[i]);
  if (const int32_t rest = c.width % 8; rest != 0) out[bytes - 1] &= static_cast<uint8_t>(0xFF00u >> rest);
}

// Grey or grey and alpha into 8-bit grey; RGB or RGBA into RGB.
void ConvertSamples(const uint8_t* row, int32_t rowIndex, void* context) {
  const ConvertContext& c = *static_cast<ConvertContext*>(context);
  uint8_t* out = c.raster->RowData(rowIndex);
  switch (c.channels) {
    case 1:
    case 3:
      std::memcpy(out, row, static_cast<size_t>(c.width) * c.channels);
      break;
    case 2:
      for (int32_t x = 0; x < c.width; ++x) out[x] = OverWhite(row[2 * x], row[2 * x + 1]);
      break;
    case 4:
      for (int32_t x = 0; x < c.width; ++x) {
        const uint8_t* pixel = row + 4 * x;
        out[3 * x] = OverWhite(pixel[0], pixel[3]);
        out[3 * x + 1] = OverWhite(pixel[1], pixel[3]);
        out[3 * x + 2] = OverWhite(pixel[2], pixel[3]);
      }
      break;
  }
}

// Owns libpng's structures.
class PngReadStruct {
 public:
  explicit PngReadStruct(PngSource* source) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, source, PngError, PngWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    if (png_ != nullptr) png_set_read_fn(png_, source, PngReadBytes);
  }
  ~PngReadStruct() { png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr); }
  PngReadStruct(const PngReadStruct&) = delete;
  PngReadStruct& operator=(const PngReadStruct&) = delete;

  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// The samples the file's rows hold, before any transformation, can come
// from what is left of the file at the best deflate ratio.
Status CheckPngDataRoom(const PngHeader& header, size_t bytesLeft) {
  int samples = 1;
  switch (header.colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      samples = 2;
      break;
    case PNG_COLOR_TYPE_RGB:
      samples = 3;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      samples = 4;
      break;
    default:
      break;
  }
  // Filter bytes left out, so that interlaced files are bounded too.
  const uint64_t rowBits = uint64_t{header.width} * static_cast<uint64_t>(samples * header.bitDepth);
  // In doubles: a raised pixel limit could let the product pass 2^64.
  const double imageBytes = static_cast<double>(rowBits / 8) * header.height;
  if (imageBytes <= static_cast<double>(bytesLeft + 1) * kMaxDeflateRatio) return Status();
  return Status::Failure("damaged PNG data: the file ends too early for " + std::to_string(header.width) +
                         " x " + std::to_string(header.height) + " pixels");
}

Status PngFailure(const PngSource& source) {
  return Status::Failure(std::string("damaged PNG data: ") + source.message);
}

}  // namespace

bool HasPngSignature(std::span<const uint8_t> bytes) {
  return bytes.size() >= sizeof kPngSignature &&
         std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
}

StatusOr<RasterImage> ReadPng(std::span<const uint8_t> bytes, const RasterReadOptions& options) {
  try {
    if (!HasPngSignature(bytes)) return Status::Failure("not a PNG file");
    PngSource source{bytes.data(), bytes.size()};
    PngReadStruct reader(&source);
    if (reader.png() == nullptr || reader.info() == nullptr) return Status::Failure("not enough memory");
    // Our pixel limit decides, after the header and before libpng allocates
    // anything of the image's size; libpng's own (a million pixels a side)
    // would refuse long thin images that the limit allows.
    png_set_user_limits(reader.png(), 0x7FFFFFFF, 0x7FFFFFFF);

    PngHeader header;
    if (!ReadPngHeader(reader.png(), reader.info(), &header)) return PngFailure(source);
    // The caller's admission comes after the data's room: a file too short
    // for its pixels is damaged, whatever memory they would take.
    RasterReadOptions limits = options;
    limits.admit = nullptr;
    if (Status size = CheckImageSize(header.width, header.height, limits); !size.ok()) return size;
    // Refused before anything of the image's size is allocated: a 68-byte
    // file that claimed 16384 x 16384 pixels cost 772 MB before libpng found
    // its data missing.
    if (Status room = CheckPngDataRoom(header, bytes.size() - source.position); !room.ok()) return room;
    if (options.admit) {
      if (Status admitted = options.admit(header.width, header.height); !admitted.ok()) return admitted;
    }
    if (!PreparePngRows(reader.png(), reader.info(), &header)) return PngFailure(source);

    RasterImage image;
    RasterFormat format;
    if (header.oneBitGrey) {
      format = RasterFormat{RasterColorSpace::kGrey, 1, false};
    } else if (header.channels <= 2) {
      format = RasterFormat{RasterColorSpace::kGrey, 8, false};
    } else {
      format = RasterFormat{RasterColorSpace::kRgb, 8, false};
    }
    if (Status allocated = AllocateRaster(image, format, header.width, header.height); !allocated.ok())
      return allocated;
    // libpng's rows after the transformations must be what the raster holds.
    const size_t rasterRowBytes = static_cast<size_t>(image.raster.BytesPerRow());
    const bool rowsFit = header.oneBitGrey ? header.rowBytes == rasterRowBytes
                                           : header.rowBytes == size_t{header.width} * header.channels;
    if (!rowsFit) return Status::Failure("unexpected PNG sample layout");
    const size_t bufferRows = header.passes == 1 ? 1 : header.height;
    std::vector<uint8_t> rows(header.rowBytes * bufferRows);

    ConvertContext context{&image.raster, static_cast<int32_t>(header.width), header.channels};
    if (!ReadPngRows(reader.png(), &header, rows.data(), header.oneBitGrey ? ConvertOneBit : ConvertSamples,
                     &context))
      return PngFailure(source);
    if (header.hasResolution)
      image.resolution = ResolutionFromPixelsPerMetre(header.pixelsPerMetreX, header.pixelsPerMetreY);
    return image;
  } catch (const std::bad_alloc&) {
    return Status::Failure("not enough memory to decode the PNG image");
  }
}

}  // namespace contorneum::host
