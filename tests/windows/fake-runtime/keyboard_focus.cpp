/*
 * Ties a focus move to an activation by number: window_activated counts up per view, focus_moved
 * stores the current count, and the delayed look compares the two.
 */
#include "keyboard_focus.hpp"

#include "ui_thread.hpp"

namespace fake {
namespace {

constexpr unsigned look_after_ms = 200;

}  // namespace

void window_activated(HWND window) {
  for (View* view : all_views()) {
    if (view->parent != window || view->closed) continue;
    const int activation = ++view->activations;
    later(look_after_ms, [view, activation] {
      // A later activation has its own look.
      if (view->closed || view->activations != activation) return;
      Json event = view_fields(*view);
      event["page_has_focus"] = view->focus_moved_in_activation == activation;
      log_event("focus_after_activation", std::move(event));
    });
  }
}

// A move during activation 3 stores 3; activation 4 then reports no page focus until MoveFocus is
// called again.
void focus_moved(View& view) { view.focus_moved_in_activation = view.activations; }

}  // namespace fake
