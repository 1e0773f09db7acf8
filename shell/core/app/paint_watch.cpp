/*
 * Keeps one record per tracked window and derives from it whether a paint is still awaited.
 * on_screen() opens a wait; painted(), shown_with_page() or give_up() ends it, and holds_close()
 * reads the result across windows. Calls for a window that was not tracked, or was forgotten,
 * change nothing.
 */
#include "core/app/paint_watch.hpp"

#include "core/policy/origin.hpp"

namespace shell::detail {

void PaintWatch::track(WindowId id, std::string start_url) { windows_[id] = Watched{std::move(start_url), {}}; }

// Each show starts a new round, even while the last still waits, so a timer set for the earlier
// one can't end the later.
unsigned PaintWatch::on_screen(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end()) return 0;
  Watched& window = found->second;
  window.on_screen = true;
  window.waiting = true;
  return ++window.round;
}

bool PaintWatch::painted(WindowId id, std::string_view document_url) {
  const auto found = windows_.find(id);
  if (found == windows_.end() || !found->second.on_screen || !signals_from(id, document_url)) return false;
  found->second.waiting = false;
  return true;
}

bool PaintWatch::shown_with_page(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end() || !found->second.on_screen) return false;
  found->second.waiting = false;
  return true;
}

bool PaintWatch::signals_from(WindowId id, std::string_view document_url) const {
  const auto found = windows_.find(id);
  return found != windows_.end() &&
         (same_origin(document_url, found->second.start_url) || same_origin(document_url, found->second.also_url));
}

void PaintWatch::load_left_no_page(WindowId id) {
  if (auto found = windows_.find(id); found != windows_.end()) found->second.no_page = true;
}

void PaintWatch::load_started(WindowId id) {
  if (auto found = windows_.find(id); found != windows_.end()) found->second.no_page = false;
}

// no_page mutes only this forecast: painted() doesn't look at it, so a signal that does arrive
// still counts.
bool PaintWatch::signal_expected(WindowId id, std::string_view document_url) const {
  const auto found = windows_.find(id);
  return found != windows_.end() && !found->second.no_page && signals_from(id, document_url);
}

// After two shows the round is 2: give_up(id, 1) returns false and leaves the wait alone, while
// give_up(id, 2) ends it, unless a paint came first.
bool PaintWatch::give_up(WindowId id, unsigned round) {
  if (!waiting(id, round)) return false;
  windows_.at(id).waiting = false;
  return true;
}

bool PaintWatch::waiting(WindowId id, unsigned round) const {
  const auto found = windows_.find(id);
  return found != windows_.end() && found->second.round == round && found->second.waiting;
}

void PaintWatch::forget(WindowId id) { windows_.erase(id); }

void PaintWatch::also_from(WindowId id, std::string url) {
  if (auto found = windows_.find(id); found != windows_.end()) found->second.also_url = std::move(url);
}

// The closing window is skipped, since its own missing paint is no reason to keep it.
bool PaintWatch::holds_close(WindowId closing) const {
  for (const auto& [id, window] : windows_) {
    if (id != closing && window.waiting) return true;
  }
  return false;
}

}  // namespace shell::detail
