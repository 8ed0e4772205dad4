// The cairo library, loaded the first time a PDF or EPS page is written.
// Linking it would load cairo and the dozen libraries it pulls in (X11,
// fontconfig, freetype, ...) on every start of the command line, which costs
// more than vectorizing a small image into SVG.
#ifndef CONTORNEUM_HOST_FORMATS_CAIRO_LIBRARY_H
#define CONTORNEUM_HOST_FORMATS_CAIRO_LIBRARY_H

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include "services/status.h"

namespace contorneum::host {

#define CONTORNEUM_CAIRO_FUNCTIONS(X)    \
  X(cairo_clip)                          \
  X(cairo_close_path)                    \
  X(cairo_create)                        \
  X(cairo_curve_to)                      \
  X(cairo_destroy)                       \
  X(cairo_fill_preserve)                 \
  X(cairo_get_source)                    \
  X(cairo_image_surface_create)          \
  X(cairo_image_surface_get_data)        \
  X(cairo_image_surface_get_stride)      \
  X(cairo_line_to)                       \
  X(cairo_matrix_init)                   \
  X(cairo_move_to)                       \
  X(cairo_new_path)                      \
  X(cairo_paint)                         \
  X(cairo_pattern_set_filter)            \
  X(cairo_pdf_surface_create_for_stream) \
  X(cairo_pdf_surface_set_metadata)      \
  X(cairo_ps_surface_create_for_stream)  \
  X(cairo_ps_surface_dsc_comment)        \
  X(cairo_ps_surface_set_eps)            \
  X(cairo_restore)                       \
  X(cairo_save)                          \
  X(cairo_set_fill_rule)                 \
  X(cairo_set_line_width)                \
  X(cairo_set_source_rgb)                \
  X(cairo_set_source_surface)            \
  X(cairo_status)                        \
  X(cairo_status_to_string)              \
  X(cairo_stroke_preserve)               \
  X(cairo_surface_destroy)               \
  X(cairo_surface_finish)                \
  X(cairo_surface_flush)                 \
  X(cairo_surface_mark_dirty)            \
  X(cairo_surface_status)                \
  X(cairo_transform)

// The functions the writer calls, by their own names.
struct CairoLibrary {
#define CONTORNEUM_CAIRO_MEMBER(name) decltype(&::name) name = nullptr;
  CONTORNEUM_CAIRO_FUNCTIONS(CONTORNEUM_CAIRO_MEMBER)
#undef CONTORNEUM_CAIRO_MEMBER
};

// The library, loaded once for the process (from the system's library path,
// by its versioned name); a message naming what is missing when it cannot be.
[[nodiscard]] StatusOr<const CairoLibrary*> LoadCairoLibrary();

}  // namespace contorneum::host

#endif
