#pragma once

#include <cairo.h>

namespace shell::gtk {

// Whether the `width` × `height` area at the origin of `cr`'s user space, as drawn so far into its target,
// shows more than one colour. A view that has moved into another window draws before its page's next
// frame has reached it, and then shows nothing but its background: that draw does not put the page on
// screen. Called from a handler that runs after the view's own drawing.
bool drew_more_than_one_colour(cairo_t* cr, int width, int height);

// Whether this draw redraws the whole `width` × `height` area at the origin of `cr`'s user space, not a part.
bool draws_whole_area(cairo_t* cr, int width, int height);

// Whether every pixel of an image surface (RGB24 or ARGB32) has one colour, alpha aside.
bool image_is_one_colour(cairo_surface_t* image);

}  // namespace shell::gtk
