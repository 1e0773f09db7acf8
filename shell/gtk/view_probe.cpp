#include "gtk/view_probe.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace shell::gtk {

bool image_is_one_colour(cairo_surface_t* image) {
  cairo_surface_flush(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  std::uint32_t first = 0;
  std::memcpy(&first, data, sizeof first);
  first &= 0x00ffffffu;
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
      if ((pixel & 0x00ffffffu) != first) return false;
    }
  }
  return true;
}

bool draws_whole_area(cairo_t* cr, int width, int height) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  return x1 <= 0 && y1 <= 0 && x2 >= width && y2 >= height;
}

// The area is copied pixel for pixel and every pixel looked at: a page shows up however little of it is
// drawn, and a blank view is told apart from one whose page is a single spot. It runs only while a window
// waits for its page's frame, a draw or two.
bool drew_more_than_one_colour(cairo_t* cr, int width, int height) {
  // Only what this draw covered: the toolkit's buffer holds just the part of the window being redrawn.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  x1 = std::max(x1, 0.0);
  y1 = std::max(y1, 0.0);
  x2 = std::min(x2, static_cast<double>(width));
  y2 = std::min(y2, static_cast<double>(height));
  // In the buffer's own pixels.
  cairo_user_to_device(cr, &x1, &y1);
  cairo_user_to_device(cr, &x2, &y2);
  const int copy_width = static_cast<int>(std::lround(x2 - x1));
  const int copy_height = static_cast<int>(std::lround(y2 - y1));
  if (copy_width <= 0 || copy_height <= 0) return false;
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, copy_width, copy_height);
  cairo_t* copy_cr = cairo_create(copy);
  cairo_set_source_surface(copy_cr, cairo_get_target(cr), -std::round(x1), -std::round(y1));
  cairo_set_operator(copy_cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(copy_cr);
  cairo_destroy(copy_cr);
  const bool varied = cairo_surface_status(copy) == CAIRO_STATUS_SUCCESS && !image_is_one_colour(copy);
  cairo_surface_destroy(copy);
  return varied;
}

}  // namespace shell::gtk
