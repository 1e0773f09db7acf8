#include "gtk/gtk_backend.hpp"

#include <gtk/gtk.h>

#include "core/app/handover_mode.hpp"
#include "gtk/native_window.hpp"
#include "gtk/window_stage.hpp"

// The hand-over on GTK: one start, from the windows' creation to main on screen. The core's side of it is in
// core/app/app_core.cpp (close_once_painted, watch_paint, on_page_signal, on_shown_with_page).
//
// 1. build_native_window() (native_window.cpp) puts each window's view on a stage (window_stage.cpp): an
//    offscreen window of the window's size and scale, where the page loads and draws while the real window is
//    still unmapped.
// 2. The loading window is created visible. Its page signals "painted" (page_painted): once the stage has drawn
//    that frame, leave_stage() maps the window with the stage's picture as its cover, and the view moves in
//    beneath it.
// 3. Both reports are in: the core asks to close the loading window, then to show main. close_window() holds
//    a close while a window on its way onto the screen would be uncovered by it (frame_due_on_screen); the
//    window it holds keeps its last frame and draws no more.
// 4. show_window(): main's stage shows the page it drew while hidden, so main goes on screen with that picture
//    at once (leave_stage), and the core hears on_shown_with_page(), which ends its wait for a new signal.
//    Under X11 main is mapped beneath the loading window and the X server shows the picture from the map on;
//    under Wayland the compositor maps it on top and shows it at its first frame (draw_cover: cover_due).
// 5. The close goes: under X11 at once, under Wayland at main's first frame. Under Wayland the view moves in
//    only then (move_view_in). The page is asked to signal again; the cover goes at the signal if the view has
//    drawn the page in full since the move (page_on_view, a still page), else at its next draw (frame_drawn).
//
// A stage that is still blank at the show (the page has not drawn yet) keeps main on it until the page
// signals (leave_stage_once_painted); a cover that turns out blank makes the close wait for the view's own
// draw instead. Every wait has a limit, so that a page that never draws holds nothing for ever.

namespace shell::gtk {
namespace {

// How long a window's cover, and a close that would uncover the window, wait for the frame its page reported
// painted to be drawn. It usually comes a frame or two after the signal, but a busy machine can take longer
// to bring a page that moved into its window back on screen; the limit is for a view that never draws again.
// The cover shows the page as it was and the window above keeps animating, so waiting is better than
// uncovering a view that has not drawn.
constexpr unsigned frame_limit_ms = 4000;

// Unmapped first, in one piece: destroying a mapped window takes its view's window away before its own,
// which would show the bare window for a moment.
void take_away(GtkWidget* window) {
  gtk_widget_hide(window);
  gtk_widget_destroy(window);
}

}  // namespace

Result<void> GtkBackend::close_window(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end()) return fail("no such window");
  // The page beneath has painted, but its frame reaches the screen only at its view's next draw.
  if (detail::wait_for_paint && frame_due_on_screen(id)) {
    closes_waiting_.push_back(id);
    // Closed as far as the program is concerned: it keeps its last frame on screen and draws no more, which
    // leaves the thread and the display server to the window coming in (at scale 2 under Wayland, the loading
    // window's frame took 80 to 120 ms of the 150 to 250 ms before main's first frame).
    gdk_window_freeze_updates(gtk_widget_get_window(found->second->window));
    return {};
  }
  take_away(found->second->window);
  return {};
}

Result<void> GtkBackend::show_window(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end()) return fail("no such window");
  NativeWindow& native = *found->second;
  // Mapping without presenting: the hand-over does not take the keyboard focus on its own.
  gtk_window_set_focus_on_map(GTK_WINDOW(native.window), FALSE);
  // A window still waiting on its stage for its first paint goes on screen now, as far as it has got: the
  // window shown here goes beneath it and must not appear over nothing (seen on a first start beside two
  // busy processes, the loading page's first frame still to come when main was shown).
  for (const auto& [other, waiting] : windows_) {
    if (other != id && waiting->visible_when_painted && waiting->stage) leave_stage(*waiting);
  }
  // A window shown while another of the program's windows is on screen goes beneath it and paints there
  // unseen (a covered view still renders); the window above is closed once it has (the hand-over).
  NativeWindow* above = detail::wait_for_paint ? window_on_screen(id) : nullptr;
  if (!native.stage) {
    map_window(native, above);
  } else if (above && !stage_shows_page(native)) {
    // Nothing on the stage yet: the window goes on screen with the stage's picture once the page has
    // signalled, and the close it replaces waits for it meanwhile (frame_due_on_screen). Where the
    // compositor stacks the windows it goes on top, so it must never go up over a stage that is still empty.
    leave_stage_once_painted(native);
  } else {
    // The page has drawn on its stage while the window was hidden (main: seconds ago): the window goes on
    // screen with that picture now, and a close it replaces need not wait for the page's next signal.
    leave_stage(native, above);
    if (above) post([this, id] { host_->on_shown_with_page(id); });
  }
  return {};
}

NativeWindow* GtkBackend::window_on_screen(WindowId except) {
  for (const auto& [id, native] : windows_) {
    if (id != except && gtk_widget_get_mapped(native->window)) return native.get();
  }
  return nullptr;
}

void GtkBackend::page_painted(WindowId id) {
  NativeWindow* native = find(id);
  if (!native) return;
  release_last_frame(*native);
  // On screen, its first frame still to come: the view moves in after it, and its page is asked again then.
  if (native->cover_due) return;
  // A shown window's page has drawn on its stage: the stage holds that frame, as a rule. Where it still held
  // nothing (seen at scale 2 with a heavy page: main on screen in the toolkit's own colour for over a second
  // after the loading window went), the close waits for the view's own first draw of the page below instead.
  if (native->stage && native->shown) {
    leave_stage(*native, window_on_screen(id));
    if (cover_shows_page(*native)) return;
  } else if (native->stage) {
    return leave_stage_when_drawn(*native);
  }
  // Its page is on the view already (a still page, drawn in full since the view moved in): the signal found it
  // there. Without this a still page kept main's cover over its live view until the limit below, 4 s after the
  // hand-over, hiding what a click changed.
  if (native->page_on_view) {
    native->page_on_view = false;
    post([this, id] { frame_drawn(id); });
    return;
  }
  native->frame_due = true;
  // A view that does not draw again must not hold a close, or keep a cover, for long. The limit is this
  // window's own: another window's signal, earlier, must not cut its wait short (seen: the loading window's
  // limit ran out 0.4 s after main's page had painted, and closed it over a main that had not drawn yet).
  const unsigned round = ++native->frame_round;
  after(frame_limit_ms, [this, id, round] {
    if (NativeWindow* window = find(id); window && window->frame_due && window->frame_round == round) {
      window->frame_due = false;
      frame_drawn(id);
    }
  });
}

void GtkBackend::paint_given_up(WindowId id) {
  if (NativeWindow* native = find(id); native && native->stage) leave_stage(*native, window_on_screen(id));
}

void GtkBackend::frame_drawn(WindowId id) {
  if (NativeWindow* native = find(id)) uncover(*native);
  close_waiting();
}

void GtkBackend::cover_drawn() { close_waiting(); }

bool GtkBackend::frame_due_on_screen(WindowId except) const {
  for (const auto& [id, native] : windows_) {
    if (id == except) continue;
    if (native->frame_due && gtk_widget_get_mapped(native->window)) return true;
    // Shown, and on its way onto the screen once its page has signalled on the stage, or mapped but not yet
    // drawn.
    if ((native->stage && native->shown) || native->cover_due) return true;
  }
  return false;
}

void GtkBackend::close_waiting() {
  auto waiting = std::move(closes_waiting_);
  closes_waiting_.clear();
  for (const WindowId id : waiting) {
    const auto found = windows_.find(id);
    if (found == windows_.end()) continue;
    if (frame_due_on_screen(id)) {
      closes_waiting_.push_back(id);
      continue;
    }
    take_away(found->second->window);
  }
}

}  // namespace shell::gtk
