#include "gtk/view_probe.hpp"

#include <gtest/gtest.h>

namespace {

struct Spot {
  int x, y, size;
};

struct ProbeCase {
  const char* name;
  // Where the view sits in its window's buffer (as GTK translates a child's drawing), and its size.
  int view_x, view_y, view_width, view_height;
  // A spot of another colour in the buffer, if any, in buffer pixels.
  bool has_spot;
  Spot spot;
  bool expected;
};

// The window's 200 × 120 buffer, white, with the view somewhere in it; the window around the view is grey,
// as a toolkit leaves it, so that a probe that looks outside the view sees two colours.
bool probe(const ProbeCase& c) {
  cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 120);
  cairo_t* cr = cairo_create(buffer);
  cairo_set_source_rgb(cr, 0.96, 0.96, 0.96);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, c.view_x, c.view_y, c.view_width, c.view_height);
  cairo_fill(cr);
  if (c.has_spot) {
    cairo_set_source_rgb(cr, 0.2, 0.1, 0.5);
    cairo_rectangle(cr, c.spot.x, c.spot.y, c.spot.size, c.spot.size);
    cairo_fill(cr);
  }
  cairo_translate(cr, c.view_x, c.view_y);
  // The toolkit clips a draw to the part of the window being redrawn: here, the whole buffer.
  cairo_rectangle(cr, -c.view_x, -c.view_y, 200, 120);
  cairo_clip(cr);
  const bool varied = shell::gtk::drew_more_than_one_colour(cr, c.view_width, c.view_height);
  cairo_destroy(cr);
  cairo_surface_destroy(buffer);
  return varied;
}

TEST(ViewProbe, TellsABlankViewFromOneThatShowsItsPage) {
  const ProbeCase cases[] = {
      {"the whole buffer one colour", 0, 0, 200, 120, false, {}, false},
      {"one small spot of page in the whole buffer", 0, 0, 200, 120, true, {150, 90, 2}, true},
      {"a blank view inside a window of another colour", 20, 10, 160, 100, false, {}, false},
      {"a spot inside the view, which sits inside the window", 20, 10, 160, 100, true, {170, 100, 3}, true},
      {"a spot in the window but outside the view", 20, 10, 160, 100, true, {2, 2, 10}, false},
      {"a view of one pixel", 5, 5, 1, 1, false, {}, false},
      {"a view of no size", 5, 5, 0, 0, false, {}, false},
      {"a view larger than the part being redrawn, blank", 20, 10, 400, 300, false, {}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(probe(c), c.expected) << c.name;
}

}  // namespace
