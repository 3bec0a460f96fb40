// Round dabs drawn with Cairo, the benchmark-only reference for dab and stroke rasterisation: an ARGB32
// image surface, each dab a circle filled with a radial gradient that is opaque out to hardness x radius
// and fades to clear at the radius, composited with OVER. Cairo draws on the calling thread only.
#pragma once

#include <cairo.h>

#include <algorithm>

class CairoDabCanvas {
public:
    explicit CairoDabCanvas(int side)
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side)), m_cr(cairo_create(m_surface)) {}
    ~CairoDabCanvas() {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    CairoDabCanvas(const CairoDabCanvas&) = delete;
    CairoDabCanvas& operator=(const CairoDabCanvas&) = delete;

    void dab(double x, double y, double radius, double hardness, double alpha = 1.0) {
        cairo_pattern_t* fade = cairo_pattern_create_radial(x, y, 0.0, x, y, radius);
        cairo_pattern_add_color_stop_rgba(fade, 0.0, 1.0, 0.0, 0.0, alpha);
        cairo_pattern_add_color_stop_rgba(fade, std::clamp(hardness, 0.0, 1.0), 1.0, 0.0, 0.0, alpha);
        cairo_pattern_add_color_stop_rgba(fade, 1.0, 1.0, 0.0, 0.0, 0.0);
        cairo_set_source(m_cr, fade);
        cairo_new_path(m_cr);
        cairo_arc(m_cr, x, y, radius, 0.0, 6.283185307179586);
        cairo_fill(m_cr);
        cairo_pattern_destroy(fade);
    }
    // Makes sure every drawn dab reached the pixels.
    void finish() { cairo_surface_flush(m_surface); }

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};
