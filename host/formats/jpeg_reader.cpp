// libjpeg reports errors by calling error_exit, which must not return; ours
// longjmps back into whichever of the two C-style stages below (header, scan
// lines) made the call. Their frames hold only plain values and pointers, so
// the jump skips no destructor. The decompressor, the raster and everything
// else with a destructor belong to ReadJpeg.
#include "formats/jpeg_reader.h"

#include <csetjmp>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

#include <new>

namespace contorneum::host {
namespace {

// libjpeg-turbo's own safeguard against files that are made of endless
// progressive scans, which cost time out of all proportion to their size.
constexpr int kMaxScans = 500;

// The error manager first, so that libjpeg's pointer to it is ours too.
struct JpegErrors {
  jpeg_error_mgr manager;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

JpegErrors* ErrorsOf(j_common_ptr info) {
  return reinterpret_cast<JpegErrors*>(info->err);
}

extern "C" {

static void JpegErrorExit(j_common_ptr info) {
  JpegErrors* errors = ErrorsOf(info);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings are ignored, except the two that say the data ran out (the file
// ends, or the image data ends at a marker before the last pixel): libjpeg
// would go on with made-up rows, and a 7 KB file that claims 16000 x 16000
// pixels became a 256-megapixel picture, exit 0.
static void JpegEmitMessage(j_common_ptr info, int level) {
  if (level == -1 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER)) {
    JpegErrors* errors = ErrorsOf(info);
    std::snprintf(errors->message, sizeof errors->message, "the file ends too early");
    std::longjmp(errors->jump, 1);
  }
}

static void JpegProgress(j_common_ptr info) {
  if (!info->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
    JpegErrors* errors = ErrorsOf(info);
    std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxScans);
    std::longjmp(errors->jump, 1);
  }
}

}  // extern "C"

struct JpegHeader {
  JDIMENSION width = 0;
  JDIMENSION height = 0;
  J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
  bool app14Marker = false;
  bool hasDensity = false;
  int densityUnit = 0;
  unsigned densityX = 0;
  unsigned densityY = 0;
};

bool ReadJpegHeader(jpeg_decompress_struct* info, JpegErrors* errors, const uint8_t* data, size_t size,
                    JpegHeader* header) {
  if (setjmp(errors->jump)) return false;
  jpeg_mem_src(info, data, static_cast<unsigned long>(size));
  jpeg_read_header(info, TRUE);
  header->width = info->image_width;
  header->height = info->image_height;
  header->colorSpace = info->jpeg_color_space;
  header->app14Marker = info->saw_Adobe_marker;
  header->hasDensity = info->saw_JFIF_marker;
  header->densityUnit = info->density_unit;
  header->densityX = info->X_density;
  header->densityY = info->Y_density;
  return true;
}

// Decodes into the raster's rows; out is the output colour space and
// components the samples per pixel the raster expects.
bool ReadJpegLines(jpeg_decompress_struct* info, JpegErrors* errors, J_COLOR_SPACE out, int components,
                   RasterArt* raster) {
  if (setjmp(errors->jump)) return false;
  info->out_color_space = out;
  jpeg_start_decompress(info);
  if (info->output_components != components ||
      info->output_width != static_cast<JDIMENSION>(raster->Width()) ||
      info->output_height != static_cast<JDIMENSION>(raster->Height())) {
    std::snprintf(errors->message, sizeof errors->message, "unexpected decoded layout");
    return false;
  }
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = raster->RowData(static_cast<int32_t>(info->output_scanline));
    // A row that does not come would leave the raster's rest as allocated.
    if (jpeg_read_scanlines(info, &row, 1) != 1) {
      std::snprintf(errors->message, sizeof errors->message, "the file ends too early");
      return false;
    }
  }
  // Not jpeg_finish_decompress: it would insist on the end marker after the
  // last pixel, which changes nothing in the image.
  return true;
}

class JpegDecompressor {
 public:
  JpegDecompressor() {
    std::memset(&errors_, 0, sizeof errors_);
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = JpegErrorExit;
    errors_.manager.emit_message = JpegEmitMessage;
    jpeg_create_decompress(&info_);
    errors_.progress.progress_monitor = JpegProgress;
    info_.progress = &errors_.progress;
  }
  ~JpegDecompressor() { jpeg_destroy_decompress(&info_); }
  JpegDecompressor(const JpegDecompressor&) = delete;
  JpegDecompressor& operator=(const JpegDecompressor&) = delete;

  jpeg_decompress_struct* info() { return &info_; }
  JpegErrors* errors() { return &errors_; }

 private:
  JpegErrors errors_;
  jpeg_decompress_struct info_{};
};

Status JpegFailure(const JpegErrors& errors) {
  return Status::Failure(std::string("damaged JPEG data: ") + errors.message);
}

}  // namespace

bool HasJpegSignature(std::span<const uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

StatusOr<RasterImage> ReadJpeg(std::span<const uint8_t> bytes, const RasterReadOptions& options) {
  try {
    if (!HasJpegSignature(bytes)) return Status::Failure("not a JPEG file");
    JpegDecompressor decompressor;
    JpegHeader header;
    if (!ReadJpegHeader(decompressor.info(), decompressor.errors(), bytes.data(), bytes.size(), &header))
      return JpegFailure(*decompressor.errors());
    if (Status size = CheckImageSize(header.width, header.height, options); !size.ok()) return size;

    RasterFormat format;
    J_COLOR_SPACE out = JCS_RGB;
    int components = 3;
    switch (header.colorSpace) {
      case JCS_GRAYSCALE:
        format = RasterFormat{RasterColorSpace::kGrey, 8, false};
        out = JCS_GRAYSCALE;
        components = 1;
        break;
      case JCS_YCbCr:
      case JCS_RGB:
        format = RasterFormat{RasterColorSpace::kRgb, 8, false};
        break;
      case JCS_CMYK:
      case JCS_YCCK:
        format = RasterFormat{RasterColorSpace::kCmyk, 8, false};
        out = JCS_CMYK;
        components = 4;
        break;
      default:
        return Status::Failure("unsupported JPEG colour space");
    }
    RasterImage image;
    if (Status allocated = AllocateRaster(image, format, header.width, header.height); !allocated.ok())
      return allocated;
    if (!ReadJpegLines(decompressor.info(), decompressor.errors(), out, components, &image.raster))
      return JpegFailure(*decompressor.errors());
    if (format.colorSpace == RasterColorSpace::kCmyk && header.app14Marker) {
      for (uint8_t& sample : image.raster.Pixels()) sample = static_cast<uint8_t>(255 - sample);
    }
    if (header.hasDensity && header.densityUnit == 1) {
      image.resolution = ResolutionFromDotsPerInch(header.densityX, header.densityY);
    } else if (header.hasDensity && header.densityUnit == 2) {
      image.resolution = ResolutionFromDotsPerInch(header.densityX * 2.54, header.densityY * 2.54);
    }
    return image;
  } catch (const std::bad_alloc&) {
    return Status::Failure("not enough memory to decode the JPEG image");
  }
}

}  // namespace contorneum::host
