/*
 * Draws a document's visible art onto a cairo PDF or PS surface whose bytes stream into the
 * caller's sink. WriteVectorPage checks that the library loads, sets up the surface and its
 * metadata, and lets PageDrawer walk the layers that OutputScope chose. Output comes back through
 * WriteToSink, which for EPS first runs it through EpsHeaderFilter to settle the date line.
 * Failures are kept in SinkState or in cairo's own status and are read after drawing, so the order
 * of the closing steps matters.
 */
#include "formats/pdf_eps_writer.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cairo_library.h"
#include "formats/output_scope.h"
#include "formats/page_space.h"
#include "formats/raster_rgba.h"
#include "formats/srgb_colour.h"

namespace contorneum::host {
namespace {

// Groups nested deeper than this are refused rather than written by a
// recursion that could run out of stack; no drawing nests anywhere near it.
constexpr int32_t kMaxNesting = 1000;

// Only called once WriteVectorPage has seen the library load, so the first
// call finds it loaded; later calls reuse the pointer.
const CairoLibrary& Cairo() {
  // Set once, on the first call; value() relies on the load having succeeded.
  static const CairoLibrary* const library = LoadCairoLibrary().value();
  return *library;
}

// The time an output may name: SOURCE_DATE_EPOCH (seconds since 1970, as
// reproducible builds set it), or none, so that the same input gives the
// same bytes on any day.
std::optional<std::tm> SourceDate() {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (text == nullptr) return std::nullopt;
  const std::string_view digits(text);
  int64_t seconds = 0;
  const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  // The whole text must be one number: "12x" stops early, a number too large for 64 bits sets ec,
  // and "-5" parses but is negative. Each of these counts as no date, not as an error.
  if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() ||
      seconds < 0)
    return std::nullopt;
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  if (gmtime_r(&time, &utc) == nullptr) return std::nullopt;
  return utc;
}

std::string FormatTime(const std::tm& time, const char* format) {
  char text[64];
  // strftime returns 0 when the text does not fit, which gives an empty string.
  const size_t length = std::strftime(text, sizeof text, format, &time);
  return std::string(text, length);
}

// cairo 1.16 writes the wall-clock time into an EPS header's %%CreationDate
// and offers no way to set it, so the header is held back until its end and
// the line rewritten: the source date, or no line at all.
class EpsHeaderFilter {
 public:
  explicit EpsHeaderFilter(std::optional<std::tm> date) : date_(date) {}

  // The bytes to pass on now.
  std::string_view Take(std::string_view bytes) {
    // Once the header has been released, later bytes pass through without a copy.
    if (done_) return bytes;
    held_.append(bytes);
    // The search covers all that is held, not just the new bytes, so a marker split between two
    // calls is still found.
    const size_t end = held_.find(kEndComments);
    if (end == std::string::npos && held_.size() < kMaxHeader) return {};
    done_ = true;
    const size_t line = held_.find(kDateLine);
    // A match after the end of the comments belongs to the page's content and is left alone.
    if (line != std::string::npos && (end == std::string::npos || line < end)) {
      const size_t lineEnd = held_.find('\n', line);
      const size_t next = lineEnd == std::string::npos ? held_.size() : lineEnd + 1;
      // The replaced range includes the newline, so without a date the line vanishes and leaves no
      // blank one. For SOURCE_DATE_EPOCH=0 the new line ends in "Thu Jan  1 00:00:00 1970"; %e
      // pads the day with a space.
      held_.replace(line, next - line,
                    date_ ? std::string(kDateLine) + FormatTime(*date_, "%a %b %e %H:%M:%S %Y") + '\n' : "");
    }
    // The returned view points into held_, which is not changed again once done_ is set, so it
    // stays valid as long as the filter does.
    return held_;
  }
  // What is still held back when the stream ends.
  std::string_view Rest() {
    // Yields bytes when the stream ended before the marker or the size limit was reached. It also
    // sets done_, so a second call gives nothing.
    if (done_) return {};
    done_ = true;
    return held_;
  }

 private:
  static constexpr std::string_view kEndComments = "%%EndComments";
  static constexpr std::string_view kDateLine = "%%CreationDate: ";
  // The end of the header comments is waited for over this many bytes at
  // most, so that a stream without one is not held whole.
  static constexpr size_t kMaxHeader = 65536;
  std::optional<std::tm> date_;
  std::string held_;
  bool done_ = false;
};

// The closure cairo hands back to WriteToSink. It and the filter it points to must outlive the
// surface, which may still write while it is being finished or destroyed.
struct SinkState {
  const ByteSink* sink = nullptr;
  Status failure;
  EpsHeaderFilter* header = nullptr;  // EPS only
};

Status Pass(SinkState& state, std::string_view bytes) {
  // The filter returns nothing while it holds the header back, and the sink is not bothered with
  // empty pieces.
  if (bytes.empty()) return Status();
  return (*state.sink)(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

extern "C" cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  auto* state = static_cast<SinkState*>(closure);
  // The first failure sticks: the sink is not called again, and its message is kept for
  // WriteVectorPage to return.
  if (!state->failure.ok()) return CAIRO_STATUS_WRITE_ERROR;
  // An exception must not travel through cairo's C frames, so anything thrown by the filter or the
  // sink becomes a status here.
  try {
    const std::string_view bytes(reinterpret_cast<const char*>(data), length);
    state->failure = Pass(*state, state->header != nullptr ? state->header->Take(bytes) : bytes);
  } catch (...) {
    state->failure = Status::Failure("not enough memory to write the page");
  }
  return state->failure.ok() ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { Cairo().cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* cairo) const { Cairo().cairo_destroy(cairo); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;

Status CairoFailure(cairo_status_t status, const char* what) {
  return Status::Failure(std::string(what) + ": " + Cairo().cairo_status_to_string(status));
}

// Draws one document on a borrowed context. The document and the context must outlive it, as it
// keeps a reference to the art tree and a bare pointer to the context. Drawing goes from
// DrawChildren to DrawArt and back for nested groups.
class PageDrawer {
 public:
  PageDrawer(const Document& document, const OutputOptions& options, cairo_t* cairo)
      : tree_(document.Art()), page_(document), scope_(document, options), cairo_(cairo) {}

  [[nodiscard]] Status Draw() {
    for (const OutputScope::LayerPart& part : scope_.Layers()) {
      if (!part.layer->visible) continue;
      if (Status status = DrawChildren(part.layer->group, part.art, 0); !status.ok()) return status;
    }
    return Status();
  }

 private:
  void MoveTo(const RealPoint& point) {
    const PagePoint p = page_.ToPage(point);
    Cairo().cairo_move_to(cairo_, p.x, p.y);
  }

  void AddSubpath(const PathArt& path) {
    const auto segments = path.Segments();
    if (segments.empty()) return;
    const auto curveTo = [&](const PathSegment& from, const PathSegment& to) {
      // Handles that coincide with their anchors mean a straight side, which is written as a line
      // and not as a curve with the same shape.
      if (SamePoint(from.out, from.p) && SamePoint(to.in, to.p)) {
        const PagePoint p = page_.ToPage(to.p);
        Cairo().cairo_line_to(cairo_, p.x, p.y);
        return;
      }
      const PagePoint a = page_.ToPage(from.out);
      const PagePoint b = page_.ToPage(to.in);
      const PagePoint c = page_.ToPage(to.p);
      Cairo().cairo_curve_to(cairo_, a.x, a.y, b.x, b.y, c.x, c.y);
    };
    MoveTo(segments[0].p);
    for (size_t j = 1; j < segments.size(); ++j) curveTo(segments[j - 1], segments[j]);
    if (path.Closed()) {
      // The side from the last anchor back to the first may be curved, and cairo_close_path alone
      // would join them with a straight line. With three anchors the loop adds two sides and this
      // adds the third. A single anchor has no side to add.
      if (segments.size() > 1) curveTo(segments.back(), segments.front());
      Cairo().cairo_close_path(cairo_);
    }
  }

  // Adds the subpaths of a path or compound path; the style path, or null.
  const PathArt* AddPath(ArtId art) {
    // Appends to the current path without starting a new one; DrawChildren relies on this to
    // gather several clipping children into one path.
    if (const PathArt* path = tree_.Path(art)) {
      AddSubpath(*path);
      return path->SegmentCount() > 0 ? path : nullptr;
    }
    for (ArtId child = tree_.FirstChild(art); !child.IsNull(); child = tree_.NextSibling(child)) {
      if (const PathArt* path = tree_.Path(child)) AddSubpath(*path);
    }
    return CompoundStylePath(tree_, art);
  }

  void SetColor(const Color& color) {
    const auto rgb = ToSrgb(color);
    Cairo().cairo_set_source_rgb(cairo_, rgb[0], rgb[1], rgb[2]);
  }

  void DrawPath(ArtId art) {
    // Starts clean, so nothing left from earlier art is filled or stroked with this path.
    Cairo().cairo_new_path(cairo_);
    const PathArt* stylePath = AddPath(art);
    if (stylePath == nullptr) return;
    const PathStyle& style = stylePath->Style();
    // The fill comes first, so the inner half of the stroke lies on top of it. Both calls use the
    // preserving form, since the stroke needs the same path again, and the path is cleared at the
    // end.
    if (style.fill.on) {
      SetColor(style.fill.color);
      Cairo().cairo_set_fill_rule(
          cairo_, style.fillRule == FillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      Cairo().cairo_fill_preserve(cairo_);
    }
    if (style.stroke.on && style.stroke.width > 0) {
      SetColor(style.stroke.color);
      Cairo().cairo_set_line_width(cairo_, style.stroke.width);
      Cairo().cairo_stroke_preserve(cairo_);
    }
    Cairo().cairo_new_path(cairo_);
  }

  [[nodiscard]] Status DrawRaster(ArtId art) {
    const RasterArt& raster = *tree_.Raster(art);
    // The clip target arrives straight from DrawChildren, without passing through DrawArt, so the
    // hidden flag has to be tested here as well.
    if (raster.Pixels().empty() || (tree_.Attributes(art) & kArtHidden) != 0) return Status();
    SurfacePtr image(
        Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, raster.Width(), raster.Height()));
    if (Cairo().cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
      return CairoFailure(Cairo().cairo_surface_status(image.get()), "the image cannot be drawn");
    // cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards,
    // so that it does not use stale contents.
    Cairo().cairo_surface_flush(image.get());
    uint8_t* data = Cairo().cairo_image_surface_get_data(image.get());
    const int stride = Cairo().cairo_image_surface_get_stride(image.get());
    std::vector<uint8_t> rgba(4 * static_cast<size_t>(raster.Width()));
    for (int32_t y = 0; y < raster.Height(); ++y) {
      RasterRowToRgba(raster, y, rgba.data());
      // The stride is in bytes and may exceed four times the width, so rows are found through it
      // and not by counting pixels.
      auto* out = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
      for (int32_t x = 0; x < raster.Width(); ++x) {
        const uint8_t* p = &rgba[4 * static_cast<size_t>(x)];
        const uint32_t a = p[3];
        // ARGB32 stores colours already multiplied by alpha. Adding 127 rounds to the nearest
        // value: 200 at alpha 128 gives (25600 + 127) / 255 = 100, and at alpha 255 a channel
        // keeps its value.
        const auto premultiply = [a](uint32_t c) { return (c * a + 127) / 255; };
        // cairo defines this format as a 32-bit word in native byte order with alpha at the top,
        // so the word is built with shifts and not byte by byte.
        out[x] = (a << 24) | (premultiply(p[0]) << 16) | (premultiply(p[1]) << 8) | premultiply(p[2]);
      }
    }
    Cairo().cairo_surface_mark_dirty(image.get());

    const PageMatrix m = page_.RasterToPage(raster.Matrix());
    cairo_matrix_t matrix;
    Cairo().cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.e, m.f);
    // Save and restore keep the raster's transformation and source from reaching the art drawn
    // next.
    Cairo().cairo_save(cairo_);
    Cairo().cairo_transform(cairo_, &matrix);
    // The image's first pixel is placed at the corner of the pixel bounds, which need not be at
    // the origin.
    Cairo().cairo_set_source_surface(cairo_, image.get(), raster.PixelBounds().left,
                                     raster.PixelBounds().top);
    // Asks for no smoothing between pixels when the image is scaled.
    Cairo().cairo_pattern_set_filter(Cairo().cairo_get_source(cairo_), CAIRO_FILTER_NEAREST);
    Cairo().cairo_paint(cairo_);
    Cairo().cairo_restore(cairo_);
    return Status();
  }

  [[nodiscard]] Status DrawArt(ArtId art, int32_t depth) {
    // Returning for a hidden group leaves out everything inside it. A clip target that was moved
    // is skipped here because DrawChildren draws it in its new group.
    if (scope_.MovedAway(art) || (tree_.Attributes(art) & kArtHidden) != 0) return Status();
    switch (tree_.Kind(art)) {
      case ArtKind::kGroup: {
        // Gathered into a list so that nested groups and a layer's filtered top level go through
        // the same DrawChildren. The choice of art was made at the top level, so here every child
        // is taken.
        std::vector<ArtId> children;
        for (ArtId child = tree_.FirstChild(art); !child.IsNull(); child = tree_.NextSibling(child))
          children.push_back(child);
        return DrawChildren(art, children, depth + 1);
      }
      case ArtKind::kPath:
      case ArtKind::kCompoundPath:
        DrawPath(art);
        return Status();
      case ArtKind::kRaster:
        return DrawRaster(art);
      default:
        return Status();
    }
  }

  // Clipping children clip the rest of the group: their union, which for the
  // disjoint regions of a vectorization is one winding path.
  [[nodiscard]] Status DrawChildren(ArtId group, const std::vector<ArtId>& children, int32_t depth) {
    // A layer's own group has depth 0 and each nested group adds 1, so 1000 levels below the layer
    // are still drawn and the next is refused.
    if (depth > kMaxNesting) return Status::Failure("the art is nested too deeply to be written");
    bool clipped = false;
    if (scope_.ClipsGroups()) {
      Cairo().cairo_new_path(cairo_);
      bool evenOdd = false;
      for (ArtId child : children) {
        if (!IsClippingArt(tree_, child)) continue;
        const PathArt* stylePath = AddPath(child);
        // The fill rule is taken from the first clipping child alone, and stays winding if that
        // child has no anchors.
        if (!clipped && stylePath != nullptr) evenOdd = stylePath->Style().fillRule == FillRule::kEvenOdd;
        clipped = true;
      }
      if (clipped) {
        // cairo can only narrow a clip, so restoring the saved state is what gives the art after
        // this group its full area back.
        Cairo().cairo_save(cairo_);
        Cairo().cairo_set_fill_rule(cairo_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        Cairo().cairo_clip(cairo_);
      }
      Cairo().cairo_new_path(cairo_);
      // Drawn after the clip is set and before the other children, so the raster is cut to the
      // clip and lies beneath them.
      if (ArtId target = scope_.ClipTargetInside(group); !target.IsNull()) {
        if (Status status = DrawRaster(target); !status.ok()) return status;
      }
    }
    Status result;
    for (ArtId child : children) {
      // These children have already served as the clip and are not painted. With pathsOnly they
      // fall through and are drawn like other paths.
      if (scope_.ClipsGroups() && IsClippingArt(tree_, child)) continue;
      result = DrawArt(child, depth);
      // Leaves the loop instead of returning, so the restore below still matches the save.
      if (!result.ok()) break;
    }
    if (clipped) Cairo().cairo_restore(cairo_);
    return result;
  }

  const ArtTree& tree_;
  PageSpace page_;
  OutputScope scope_;
  cairo_t* cairo_;
};

}  // namespace

Status WriteVectorPage(const Document& document, const OutputOptions& options, VectorPageFormat format,
                       const ByteSink& sink) {
  // Must come before any use of Cairo(), including the deleters of the smart pointers below.
  if (StatusOr<const CairoLibrary*> library = LoadCairoLibrary(); !library.ok()) return library.status();
  const std::optional<std::tm> date = SourceDate();
  EpsHeaderFilter header(date);
  // The filter and the state are declared before the surface, so they are destroyed after it, even
  // on an early return.
  SinkState state{&sink, Status(), format == VectorPageFormat::kEps ? &header : nullptr};
  const double width = document.ArtboardWidth();
  const double height = document.ArtboardHeight();
  SurfacePtr surface(format == VectorPageFormat::kPdf
                         ? Cairo().cairo_pdf_surface_create_for_stream(WriteToSink, &state, width, height)
                         : Cairo().cairo_ps_surface_create_for_stream(WriteToSink, &state, width, height));
  if (Cairo().cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return CairoFailure(Cairo().cairo_surface_status(surface.get()), "the page cannot be created");
  if (format == VectorPageFormat::kEps) {
    // Has to be set before anything is drawn on the page. The comment below likewise belongs to
    // the header, which precedes the page's content.
    Cairo().cairo_ps_surface_set_eps(surface.get(), 1);
    if (!options.madeFrom.empty())
      Cairo().cairo_ps_surface_dsc_comment(surface.get(),
                                           ("%%ContorneumMadeFrom: " + options.madeFrom).c_str());
  } else {
    Cairo().cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Contorneum");
    // An empty date is no date: cairo leaves the entry out.
    const std::string created = date ? FormatTime(*date, "%Y-%m-%dT%H:%M:%SZ") : std::string();
    Cairo().cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, created.c_str());
    // cairo 1.16 writes no keys of its own; the keywords are the free text
    // of the document information.
    if (!options.madeFrom.empty())
      Cairo().cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_KEYWORDS,
                                             options.madeFrom.c_str());
  }
  Status drawn;
  {
    // The inner block destroys the context before the surface is finished.
    ContextPtr cairo(Cairo().cairo_create(surface.get()));
    try {
      // The drawer is built inside the try because working out the scope already allocates.
      drawn = PageDrawer(document, options, cairo.get()).Draw();
    } catch (const std::bad_alloc&) {
      drawn = Status::Failure("not enough memory to draw the page");
    }
    // A cairo context keeps its first error and ignores later drawing, so this one check covers
    // the calls that went unchecked.
    if (drawn.ok() && Cairo().cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS)
      drawn = CairoFailure(Cairo().cairo_status(cairo.get()), "the page cannot be drawn");
  }
  // Finishing pushes out what cairo still buffers, through WriteToSink. Only then can the filter's
  // rest be passed on and the sink's status be final.
  Cairo().cairo_surface_finish(surface.get());
  if (state.failure.ok() && state.header != nullptr) state.failure = Pass(state, state.header->Rest());
  // A drawing failure is reported first, then the sink's own message, which says more than the
  // plain write error cairo would give for it.
  if (!drawn.ok()) return drawn;
  if (!state.failure.ok()) return state.failure;
  if (Cairo().cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return CairoFailure(Cairo().cairo_surface_status(surface.get()), "the page cannot be written");
  return Status();
}

}  // namespace contorneum::host
