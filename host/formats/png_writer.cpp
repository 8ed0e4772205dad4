/*
 * Turns a raster into a PNG in memory by driving libpng's row-by-row writer. PlanRows picks the
 * PNG colour type and row size once, FillRow converts each raster row to that layout, and libpng
 * hands the compressed bytes to PngWrite, which appends them to a PngOutput. That same PngOutput
 * receives the error text: PngError stores it and jumps back to the setjmp in EncodePng, which
 * turns it into a failed Status.
 */
#include "formats/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <string>

#include "formats/raster_rgba.h"

namespace contorneum::host {
namespace {

struct PngOutput {
  std::vector<uint8_t> bytes;
  std::string error;
};

extern "C" void PngWrite(png_structp png, png_bytep data, size_t length) {
  auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
  // No exception may cross libpng's C frames.
  bool failed = false;
  try {
    output->bytes.insert(output->bytes.end(), data, data + length);
  } catch (...) {
    failed = true;
  }
  // Raised only after the handler has ended, because png_error leaves by longjmp and would
  // otherwise jump out of an active catch block.
  if (failed) png_error(png, "out of memory");
}

// The bytes already sit in the vector, so there is nothing to flush.
extern "C" void PngFlush(png_structp) {}

extern "C" void PngError(png_structp png, png_const_charp message) {
  static_cast<PngOutput*>(png_get_error_ptr(png))->error = message;
  // libpng requires its error handler not to return; this lands at the setjmp in EncodePng.
  png_longjmp(png, 1);
}

extern "C" void PngWarning(png_structp, png_const_charp) {}

// Owns libpng's two structures.
class PngWriteGuard {
 public:
  explicit PngWriteGuard(PngOutput* output)
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, output, PngError, PngWarning)) {
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  PngWriteGuard(const PngWriteGuard&) = delete;
  PngWriteGuard& operator=(const PngWriteGuard&) = delete;
  // Also correct after a partial start: libpng accepts a null png_ here, and a null info_ is
  // passed as no info at all.
  ~PngWriteGuard() { png_destroy_write_struct(&png_, info_ != nullptr ? &info_ : nullptr); }

  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Rows as PNG wants them: grey rows as stored (1-bit ink inverted to PNG's
// 1 = white), everything else through RGBA.
struct RowPlan {
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  size_t rowBytes = 0;
};

RowPlan PlanRows(const RasterArt& raster) {
  const RasterFormat& format = raster.Format();
  const size_t width = static_cast<size_t>(raster.Width());
  if (format.colorSpace == RasterColorSpace::kGrey && !format.alpha) {
    // Packed eight pixels to a byte, rounded up: a width of 10 gives (10 + 7) / 8 = 2 bytes.
    if (format.bitsPerChannel == 1) return RowPlan{PNG_COLOR_TYPE_GRAY, 1, (width + 7) / 8};
    return RowPlan{PNG_COLOR_TYPE_GRAY, 8, width};
  }
  if (format.alpha) return RowPlan{PNG_COLOR_TYPE_RGB_ALPHA, 8, 4 * width};
  return RowPlan{PNG_COLOR_TYPE_RGB, 8, 3 * width};
}

void FillRow(const RasterArt& raster, const RowPlan& plan, int32_t rowIndex, std::vector<uint8_t>& rgba,
             uint8_t* out) {
  const uint8_t* row = raster.RowData(rowIndex);
  if (plan.colorType == PNG_COLOR_TYPE_GRAY) {
    const bool oneBit = plan.bitDepth == 1;
    // PNG grey is luminance: ink samples (no flag) and 1-bit ink are turned over.
    const uint8_t flip = oneBit || (raster.Flags() & kRasterInvertedFlag) == 0 ? 0xFF : 0;
    for (size_t i = 0; i < plan.rowBytes; ++i) out[i] = static_cast<uint8_t>(row[i] ^ flip);
    return;
  }
  RasterRowToRgba(raster, rowIndex, rgba.data());
  const size_t width = static_cast<size_t>(raster.Width());
  if (plan.colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
    std::copy(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(4 * width), out);
    return;
  }
  // Drops every fourth byte, since a raster without alpha has no use for it in the file.
  for (size_t x = 0; x < width; ++x) {
    out[3 * x] = rgba[4 * x];
    out[3 * x + 1] = rgba[4 * x + 1];
    out[3 * x + 2] = rgba[4 * x + 2];
  }
}

}  // namespace

StatusOr<std::vector<uint8_t>> EncodePng(const RasterArt& raster) {
  if (raster.Pixels().empty() || raster.Width() <= 0 || raster.Height() <= 0)
    return Status::Failure("the raster has no pixels");
  const RowPlan plan = PlanRows(raster);
  std::vector<uint8_t> rgba(4 * static_cast<size_t>(raster.Width()));
  std::vector<uint8_t> row(plan.rowBytes);

  PngOutput output;
  // Declared after output, so it is destroyed first and libpng never outlives the buffer it points
  // to.
  PngWriteGuard guard(&output);
  if (guard.png() == nullptr || guard.info() == nullptr)
    return Status::Failure("the PNG encoder could not start");
  png_structp png = guard.png();
  // Nothing with a destructor may be created between here and the last libpng
  // call: a longjmp skips destructors.
  if (setjmp(png_jmpbuf(png)) != 0) return Status::Failure("PNG encoding failed: " + output.error);
  // The order is fixed by libpng: output function, header, info, the rows from top to bottom, then
  // the end.
  png_set_write_fn(png, &output, PngWrite, PngFlush);
  png_set_IHDR(png, guard.info(), static_cast<png_uint_32>(raster.Width()),
               static_cast<png_uint_32>(raster.Height()), plan.bitDepth, plan.colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, guard.info());
  for (int32_t y = 0; y < raster.Height(); ++y) {
    FillRow(raster, plan, y, rgba, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, guard.info());
  return std::move(output.bytes);
}

}  // namespace contorneum::host
