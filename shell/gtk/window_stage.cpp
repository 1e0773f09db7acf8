#include "gtk/window_stage.hpp"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>

#include "gtk/gtk_backend.hpp"
#include "gtk/view_probe.hpp"

namespace shell::gtk {
namespace {

// How long the stage may take to draw a frame that its page reported painted, and how long a cover may
// stay when the page never reports painting in its real window. A cover shows the page as it last was, so
// it may stay a while: taking it away early would show a blank view.
constexpr unsigned stage_draw_limit_ms = 300;
constexpr unsigned cover_limit_ms = 5000;

gboolean draw_cover(GtkWidget*, cairo_t* cr, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  if (!native->cover_image) return FALSE;
  cairo_set_source_surface(cr, native->cover_image, 0, 0);
  cairo_paint(cr);
  if (native->cover_due) {
    native->cover_due = false;
    GtkBackend* backend = native->backend;
    const WindowId id = native->id;
    // The close that waited for this frame first: the view's move takes the UI thread for a while.
    backend->post([backend, id] {
      backend->cover_drawn();
      if (NativeWindow* window = backend->find(id)) move_view_in(*window);
    });
  }
  return TRUE;
}

// A copy of what the stage shows now, in the real window's own format, to cover the view while it draws
// afresh there. Made on the X server: reading the stage's pixels back and sending them again took 80 to
// 150 ms of a window's first appearance.
cairo_surface_t* copy_stage(GtkWidget* stage, GtkWidget* window) {
  cairo_surface_t* picture = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(stage));
  if (!picture) return nullptr;
  gtk_widget_realize(window);
  cairo_surface_t* copy =
      gdk_window_create_similar_surface(gtk_widget_get_window(window), CAIRO_CONTENT_COLOR,
                                        gtk_widget_get_allocated_width(stage), gtk_widget_get_allocated_height(stage));
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Cairo may hold the copy back; the server must have made it before the window is mapped.
  cairo_surface_flush(copy);
  return copy;
}

// A view that moves to another window drops what it had drawn, and the engine draws a page again only when
// something in it changes: a still page would stay blank. Changing the view's background and back makes the
// engine draw the whole page once more.
void redraw_page(WebKitWebView* view) {
  GdkRGBA background{};
  webkit_web_view_get_background_color(view, &background);
  GdkRGBA nudged = background;
  nudged.alpha = background.alpha > 0.5 ? background.alpha - 1.0 / 255 : background.alpha + 1.0 / 255;
  webkit_web_view_set_background_color(view, &nudged);
  webkit_web_view_set_background_color(view, &background);
}

// The X server background of `window`: `picture` (already on the server, in the window's format), or none.
void set_server_background(GtkWidget* window, cairo_surface_t* picture) {
  GdkWindow* surface = gtk_widget_get_window(window);
  if (!surface || !GDK_IS_X11_WINDOW(surface)) return;
  const Pixmap pixmap = picture && cairo_surface_get_type(picture) == CAIRO_SURFACE_TYPE_XLIB
                            ? cairo_xlib_surface_get_drawable(picture)
                            : None;
  XSetWindowBackgroundPixmap(GDK_WINDOW_XDISPLAY(surface), GDK_WINDOW_XID(surface), pixmap);
}

// The X server fills a window that has just been mapped with its background before the toolkit has drawn
// anything in it: with the picture as that background, not even the first frame is empty. It is set on the
// X window itself, not as the toolkit's background: the toolkit starts each draw from its own background,
// and a draw in which the view drew nothing must look blank, not like the picture (the window is uncovered
// only after a draw that shows the page).
void picture_as_background(GtkWidget* window, GtkWidget* cover, cairo_surface_t* picture) {
  // Realised down to the cover before the background is set: realising the children later, at the map,
  // maps them first without it.
  gtk_widget_realize(cover);
  // GTK sets a window's background from its style whenever that changes (a window that takes the focus
  // changes its style), unless the application paints the window itself.
  gtk_widget_set_app_paintable(window, TRUE);
  set_server_background(window, picture);
}

// Once uncovered, the window has no background of its own on the X server: a part of it that another window
// stops covering (the loading window closing above it) keeps that window's last picture until the toolkit
// draws it, instead of being filled with a plain colour first (seen beside two busy processes: main one colour
// for 30 to 80 ms after the loading window had gone).
void no_server_background(GtkWidget* window) {
  gtk_widget_set_app_paintable(window, FALSE);
  set_server_background(window, nullptr);
}

gboolean on_stage_damage(GtkWidget*, GdkEvent*, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  if (!native->leaving_stage) return FALSE;
  native->leaving_stage = false;
  // Not from inside the stage's own drawing.
  GtkBackend* backend = native->backend;
  const WindowId id = native->id;
  backend->post([backend, id] {
    if (NativeWindow* window = backend->find(id)) leave_stage(*window);
  });
  return FALSE;
}

void uncover_after_limit(NativeWindow& native) {
  GtkBackend* backend = native.backend;
  const WindowId id = native.id;
  backend->after(cover_limit_ms, [backend, id] {
    if (NativeWindow* window = backend->find(id)) {
      uncover(*window);
      move_view_in(*window);
    }
    backend->cover_drawn();
  });
}

// Under Wayland the window's pixels cannot be read back (GTK holds only the buffer it draws next), but the
// compositor shows a window's last frame until it commits another one: the window draws nothing until its
// page has painted again. Drawn without the engine's GPU path, the page renders while its window does not
// draw, and the first frame after the hold shows it.
void hold_last_frame(NativeWindow& native) {
  native.held = true;
  gdk_window_freeze_updates(gtk_widget_get_window(native.window));
  GtkBackend* backend = native.backend;
  const WindowId id = native.id;
  // The limit is this hold's own: an earlier one's, released long ago, must not end it.
  const unsigned round = ++native.hold_round;
  backend->after(cover_limit_ms, [backend, id, round] {
    if (NativeWindow* window = backend->find(id); window && window->hold_round == round) release_last_frame(*window);
  });
}

}  // namespace

void build_content(NativeWindow& native) {
  native.content = gtk_overlay_new();
  native.cover = gtk_drawing_area_new();
  // The cover only shows the page as it was: it has no window of its own to take clicks and the pointer, which
  // go to the live view beneath it (a click on main while the cover was up never reached the page).
  gtk_widget_set_has_window(native.cover, FALSE);
  gtk_overlay_add_overlay(GTK_OVERLAY(native.content), native.cover);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(native.content), native.cover, TRUE);
  g_signal_connect(native.cover, "draw", G_CALLBACK(draw_cover), &native);
  gtk_widget_show(GTK_WIDGET(native.view));
  gtk_widget_show(native.content);
  gtk_container_add(GTK_CONTAINER(native.window), native.content);
}

void stage_content(NativeWindow& native, int width, int height) {
  native.stage = gtk_offscreen_window_new();
  // The stage is no window of the person's: a screen reader found the page there, in a nameless frame that is
  // nowhere on screen. The toolkit leaves a window of this role out of the application's accessibility tree;
  // the page joins the tree under its window's title once the view has moved in.
  atk_object_set_role(gtk_widget_get_accessible(native.stage), ATK_ROLE_REDUNDANT_OBJECT);
  gtk_window_set_default_size(GTK_WINDOW(native.stage), width, height);
  gtk_container_add(GTK_CONTAINER(native.stage), GTK_WIDGET(native.view));
  g_signal_connect(native.stage, "damage-event", G_CALLBACK(on_stage_damage), &native);
  gtk_widget_show(native.stage);
}

void stage_at_window_scale(NativeWindow& native) {
  if (!native.stage) return;
  // An offscreen window draws at the scale of the window it is embedded in, and at 1 without one.
  gdk_offscreen_window_set_embedder(gtk_widget_get_window(native.stage), gtk_widget_get_window(native.window));
}

void leave_stage_when_drawn(NativeWindow& native) {
  if (!native.stage || native.leaving_stage) return;
  native.leaving_stage = true;
  GtkBackend* backend = native.backend;
  const WindowId id = native.id;
  backend->after(stage_draw_limit_ms, [backend, id] {
    if (NativeWindow* window = backend->find(id); window && window->leaving_stage) leave_stage(*window);
  });
}

void map_window(NativeWindow& native, NativeWindow* above) {
  GtkWidget* window = native.window;
  GdkDisplay* display = gtk_widget_get_display(window);
  if (!above || !GDK_IS_X11_DISPLAY(display)) {
    gtk_widget_show(window);
    if (above) gdk_window_restack(gtk_widget_get_window(window), gtk_widget_get_window(above->window), FALSE);
    gdk_display_flush(display);
    return;
  }
  // GTK raises a window as it maps it, and it goes beneath only after that. The server is held meanwhile, so
  // that no other program (a compositor, a window manager) ever sees it on top, and it has no background
  // while it is, so that the server paints nothing of it over the window above (seen: main mapped on top of
  // the loading window for a moment at the hand-over).
  gtk_widget_realize(window);
  GdkWindow* surface = gtk_widget_get_window(window);
  GdkWindow* above_surface = gtk_widget_get_window(above->window);
  gdk_x11_display_grab(display);
  set_server_background(window, nullptr);
  gtk_widget_show(window);
  gdk_window_restack(surface, above_surface, FALSE);
  set_server_background(window, native.cover_image);
  gdk_x11_display_ungrab(display);
  gdk_display_flush(display);
}

void leave_stage(NativeWindow& native, NativeWindow* above) {
  if (!native.stage || native.cover_due) return;
  native.leaving_stage = false;
  native.shown = false;
  native.cover_image = copy_stage(native.stage, native.window);
  if (native.cover_image) {
    gtk_widget_show(native.cover);
    picture_as_background(native.window, native.cover, native.cover_image);
  }
  // On screen with the stage's picture before the view moves in: the engine takes up to 100 ms to take a
  // view into another window, and the cover is there meanwhile.
  map_window(native, above);
  uncover_after_limit(native);
  // A Wayland compositor shows the window only once it has drawn its first frame, and the window it replaces
  // must stay until then. (An X server shows the cover as the window's background from the map on.) The view
  // moves in after that frame: the engine then draws the whole page afresh, and that frame would wait for it
  // (seen at scale 2: 0.4 s from the map to the first frame).
  if (native.cover_image && above && !program_stacks_windows(native)) {
    native.cover_due = true;
    // Its picture is taken: the stage need not draw the page again before the view moves in.
    gdk_window_freeze_updates(gtk_widget_get_window(native.stage));
    return;
  }
  move_view_in(native);
}

void move_view_in(NativeWindow& native) {
  if (!native.stage) return;
  GtkWidget* view = GTK_WIDGET(native.view);
  g_object_ref(view);
  gtk_container_remove(GTK_CONTAINER(native.stage), view);
  gtk_container_add(GTK_CONTAINER(native.content), view);
  g_object_unref(view);
  g_signal_handlers_disconnect_by_data(native.stage, &native);
  gtk_widget_destroy(native.stage);
  native.stage = nullptr;
  native.page_on_view = false;
  redraw_page(native.view);
  ask_for_painted_signal(native);
}

void keep_picture_until_painted(NativeWindow& native) {
  if (native.stage || native.cover_image || native.held || !gtk_widget_get_mapped(native.window)) return;
  if (!program_stacks_windows(native)) return hold_last_frame(native);
  GtkWidget* window = native.window;
  const int width = gtk_widget_get_allocated_width(window);
  const int height = gtk_widget_get_allocated_height(window);
  native.cover_image =
      gdk_window_create_similar_surface(gtk_widget_get_window(window), CAIRO_CONTENT_COLOR, width, height);
  // The view's pixels as they are on screen, not as it would draw now, its web process gone. The view has an
  // X window of its own, whose pixels the top-level's do not hold.
  GtkWidget* view = GTK_WIDGET(native.view);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(view, window, 0, 0, &x, &y);
  cairo_t* cr = cairo_create(native.cover_image);
  gdk_cairo_set_source_window(cr, gtk_widget_get_window(view), x, y);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(native.cover_image);
  native.page_on_view = false;
  gtk_widget_show(native.cover);
  picture_as_background(window, native.cover, native.cover_image);
  uncover_after_limit(native);
}

bool program_stacks_windows(NativeWindow& native) { return GDK_IS_X11_DISPLAY(gtk_widget_get_display(native.window)); }

void leave_stage_once_painted(NativeWindow& native) {
  native.shown = true;
  ask_for_painted_signal(native);
}

void ask_for_painted_signal(NativeWindow& native) {
  webkit_web_view_evaluate_javascript(native.view, "window.lumetraSignalPaintedAgain?.()", -1, shell_world, nullptr,
                                      nullptr, nullptr, nullptr);
}

namespace {

// Whether a picture of `width` × `height` logical pixels holds more than one colour. Judged from a coarse
// copy made where the picture is (on the X server): reading the whole picture back would cost a hand-over
// tens of milliseconds. A page shows more than one colour somewhere on this grid.
bool shows_page(cairo_surface_t* picture, int width, int height) {
  constexpr int columns = 64;
  constexpr int rows = 40;
  if (!picture || width <= 0 || height <= 0) return false;
  cairo_surface_t* grid = cairo_surface_create_similar(picture, CAIRO_CONTENT_COLOR, columns, rows);
  cairo_t* cr = cairo_create(grid);
  cairo_scale(cr, static_cast<double>(columns) / width, static_cast<double>(rows) / height);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_t* image = cairo_surface_map_to_image(grid, nullptr);
  const bool varied = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && !image_is_one_colour(image);
  cairo_surface_unmap_image(grid, image);
  cairo_surface_destroy(grid);
  return varied;
}

}  // namespace

bool cover_shows_page(NativeWindow& native) {
  return shows_page(native.cover_image, gtk_widget_get_allocated_width(native.window),
                    gtk_widget_get_allocated_height(native.window));
}

bool stage_shows_page(NativeWindow& native) {
  if (!native.stage) return false;
  return shows_page(gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(native.stage)),
                    gtk_widget_get_allocated_width(native.stage), gtk_widget_get_allocated_height(native.stage));
}

void uncover(NativeWindow& native) {
  // A cover that goes before it was drawn holds no close any more.
  native.cover_due = false;
  if (!native.cover_image) return;
  gtk_widget_hide(native.cover);
  no_server_background(native.window);
  cairo_surface_destroy(native.cover_image);
  native.cover_image = nullptr;
  native.backend->return_memory_soon();
}

void release_last_frame(NativeWindow& native) {
  if (!native.held) return;
  native.held = false;
  gdk_window_thaw_updates(gtk_widget_get_window(native.window));
}

void release_stage(NativeWindow& native) {
  if (native.stage) {
    g_signal_handlers_disconnect_by_data(native.stage, &native);
    gtk_widget_destroy(native.stage);
    native.stage = nullptr;
  }
  if (native.cover_image) {
    cairo_surface_destroy(native.cover_image);
    native.cover_image = nullptr;
  }
}

}  // namespace shell::gtk
