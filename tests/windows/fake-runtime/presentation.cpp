/*
 * Models when a view's picture gets to the screen, apart from when its page loads. A navigation
 * begun under a hidden parent can leave the view blank until a resize, a visibility toggle or
 * activation wakes it; waking schedules a paint if the page is loaded and shown. A made frame then
 * counts as presented at once or after a delay, and drawing follows that flag: page colour and
 * label, or just the background. PrintWindow is hooked so that captured pictures show the same
 * state.
 */
#include "presentation.hpp"

#include <array>
#include <string>

#include "handler_watch.hpp"
#include "page_steps.hpp"
#include "ui_thread.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

constexpr unsigned default_present_delay_ms = 500;

bool v2_on() {
  static const bool on = environment_variable(L"LUMETRA_FAKE_RUNTIME_V2").value_or(L"0") != L"0";
  return on;
}

// 0 when frames reach the screen as they are made; "1" switches the default delay on.
unsigned present_delay_ms() {
  // Read once per process: unset gives 0, "1" gives 500 ms, and a larger number such as 250 is
  // itself the delay.
  static const unsigned delay = [] {
    const unsigned asked = number_variable(L"LUMETRA_FAKE_RUNTIME_V3", 0);
    return asked == 1 ? default_present_delay_ms : asked;
  }();
  return delay;
}

bool parent_visible(const View& view) { return view.parent && IsWindowVisible(view.parent); }

void wake(View& view, std::string_view how) {
  if (!view.blank_until_woken) return;
  view.blank_until_woken = false;
  Json event = view_fields(view);
  event["how"] = how;
  log_event("view_woken", std::move(event));
  // A page still loading needs nothing here, since run_page schedules the paint itself once it is
  // ready.
  if (view.shown && view.page_ready) schedule_paint(view);
}

void show_frame(View& view) {
  // Checked again here because the view may have closed, or been presented, while a delayed frame
  // waited.
  if (view.presented || view.closed) return;
  view.presented = true;
  log_event("frame_presented", view_fields(view));
  if (view.window) InvalidateRect(view.window, nullptr, FALSE);
}

COLORREF colour_of(int index) {
  static constexpr std::array<COLORREF, 3> colours{RGB(0x1b, 0x5e, 0x20), RGB(0x0d, 0x47, 0xa1), RGB(0x6a, 0x1b, 0x9a)};
  return colours[static_cast<std::size_t>(index) % colours.size()];
}

int main_page_on_screen = -1;

using PrintWindowFunction = BOOL(WINAPI*)(HWND, HDC, UINT);
PrintWindowFunction system_print_window = nullptr;

BOOL WINAPI print_window(HWND window, HDC dc, UINT flags) {
  const BOOL printed = system_print_window ? system_print_window(window, dc, flags) : FALSE;
  if (!printed) return printed;
  // Where the client area's origin falls in the picture.
  POINT client_origin{0, 0};
  // A whole-window picture includes the border and caption: with the frame at (100, 100) and the
  // client area at (108, 131) on screen, views shift by (8, 31).
  if (!(flags & PW_CLIENTONLY)) {
    RECT frame{};
    GetWindowRect(window, &frame);
    ClientToScreen(window, &client_origin);
    client_origin.x -= frame.left;
    client_origin.y -= frame.top;
  }
  for (const View* view : all_views()) {
    if (view->parent != window || view->closed || !view->window || !IsWindowVisible(view->window)) continue;
    RECT area = view->bounds;
    OffsetRect(&area, client_origin.x, client_origin.y);
    // Restoring the state after each view drops its clip; otherwise the next view would be clipped
    // to the overlap of both.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    draw_view(dc, area, *view);
    RestoreDC(dc, saved);
  }
  return printed;
}

}  // namespace

// Without a delay the view counts as presented from the start, so frame_made has work only after
// note_navigation has cleared the flag.
void view_created(View& view) { view.presented = present_delay_ms() == 0; }

void note_navigation(View& view) {
  if (!v2_on() || parent_visible(view) || view.blank_until_woken) return;
  view.blank_until_woken = true;
  view.presented = false;
  log_event("view_left_blank", view_fields(view));
}

bool page_draws(const View& view) { return !view.blank_until_woken; }

void frame_made(View& view) {
  if (view.presented) return;
  const unsigned delay = present_delay_ms();
  if (!delay) return show_frame(view);
  log_event("frame_made", view_fields(view));
  later(delay, [&view] { show_frame(view); });
}

void bounds_changed(View& view, const RECT& before, const RECT& after) {
  // A move alone, or a resize under a hidden parent, wakes nothing.
  const bool resized = before.right - before.left != after.right - after.left ||
                       before.bottom - before.top != after.bottom - after.top;
  if (resized && parent_visible(view)) wake(view, "resized");
}

void visibility_set(View& view, bool visible) {
  // Both halves of the toggle must happen while the parent is visible; hiding the view earlier
  // does not count.
  if (!parent_visible(view)) return;
  if (!visible) {
    view.turned_off_while_shown = true;
  } else if (view.turned_off_while_shown) {
    view.turned_off_while_shown = false;
    wake(view, "visibility toggled");
  }
}

void check_activation(View& view) {
  // GetActiveWindow knows only the calling thread's windows, so this must run on the parent's
  // thread.
  if (view.blank_until_woken && view.parent && GetActiveWindow() == view.parent) wake(view, "activated");
}

void draw_view(HDC dc, const RECT& area, const View& view) {
  const HBRUSH brush = CreateSolidBrush(view.presented ? colour_of(view.index) : view.background);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
  if (!view.presented) return;
  const std::wstring label = L"fake web view " + std::to_wstring(view.index) + L"\n" + view.source;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0xff, 0xff, 0xff));
  RECT text = area;
  InflateRect(&text, -16, -16);
  // DT_NOPREFIX keeps an & in the address from being taken as an underline mark.
  DrawTextW(dc, label.c_str(), -1, &text, DT_LEFT | DT_TOP | DT_NOPREFIX);
}

void note_loading_gone() {
  // The first call decides: -1 means not yet asked, and later calls leave the 0 or 1 alone.
  if (main_page_on_screen != -1) return;
  bool shown = false;
  for (const View* view : all_views()) {
    if (is_main_view(*view) && !view->closed && view->window && IsWindowVisible(view->window) && view->presented)
      shown = true;
  }
  main_page_on_screen = shown ? 1 : 0;
  log_event("loading_window_gone", {{"main_shows_page", shown}});
}

int main_showed_page() { return main_page_on_screen; }

void watch_pictures() {
  static bool watching = false;
  // Hooking twice could store print_window as its own original and make it call itself without
  // end.
  if (watching) return;
  watching = true;
  system_print_window = reinterpret_cast<PrintWindowFunction>(
      replace_program_import("user32.dll", "PrintWindow", reinterpret_cast<void*>(&print_window)));
  log_event("picture_watch", {{"print_window_hooked", system_print_window != nullptr}});
}

}  // namespace fake
