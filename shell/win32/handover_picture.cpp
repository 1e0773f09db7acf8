// The hand-over's last step on Windows: the loading window goes only once main shows its page on screen.
// The page's "painted" message, which the core waits for, comes from the page's own frame callback; the
// runtime may present that frame later (or, for a view that loaded while hidden, not before a resize), and
// closing the window above it at the message would uncover main blank. So a close that would uncover a window
// the shell has just shown waits until that window's picture holds more than its view's blank background, for
// at most `picture_wait`: a page of that one colour, or a system that gives no picture, holds it no longer.
#include <algorithm>
#include <string>
#include <utility>

#include "shell/log.hpp"
#include "win32/native_window.hpp"
#include "win32/win32_backend.hpp"
#include "win32/window_picture.hpp"

namespace shell::win32 {
namespace {

constexpr auto picture_wait = std::chrono::milliseconds(1500);
constexpr UINT picture_check_ms = 16;  // about a frame

}  // namespace

bool Win32Backend::picture_arrived(WindowId id) const {
  const auto found = windows_.find(id);
  if (found == windows_.end()) return true;
  const NativeWindow& window = *found->second;
  return !window.web_view || client_area_shows_page(window.hwnd, window.web_view->blank_colour());
}

void Win32Backend::await_picture(WindowId id) {
  if (std::find(pictures_awaited_.begin(), pictures_awaited_.end(), id) == pictures_awaited_.end())
    pictures_awaited_.push_back(id);
}

bool Win32Backend::hold_close_for_picture(WindowId closing) {
  std::erase(pictures_awaited_, closing);
  std::erase_if(pictures_awaited_, [this](WindowId id) { return picture_arrived(id); });
  // Nothing left to uncover (the last window awaited is the one closing, as when the program ends): a close
  // held for it goes now too, inside the same message.
  if (pictures_awaited_.empty()) {
    release_held_closes();
    return false;
  }
  if (closes_held_.empty()) {
    closes_held_since_ = std::chrono::steady_clock::now();
    if (!task_window_ || !SetTimer(task_window_, picture_timer, picture_check_ms, nullptr)) return false;
  }
  closes_held_.push_back(closing);
  return true;
}

void Win32Backend::release_held_closes() {
  if (task_window_) KillTimer(task_window_, picture_timer);
  for (const WindowId id : std::exchange(closes_held_, {})) {
    if (windows_.contains(id)) destroy_window(id);
  }
}

void Win32Backend::check_pictures() {
  const bool late = std::chrono::steady_clock::now() - closes_held_since_ >= picture_wait;
  std::erase_if(pictures_awaited_, [this, late](WindowId id) {
    if (picture_arrived(id)) return true;
    if (late) log_line("window " + std::to_string(id) + " still shows no page on screen; uncovering it anyway");
    return late;
  });
  if (pictures_awaited_.empty() || closes_held_.empty()) release_held_closes();
}

}  // namespace shell::win32
