#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "core/backend.hpp"

namespace shell::gtk {

class GtkBackend;

// The shell's script world: the bridge's end with the key and the message handler live there, out of reach
// of the page's scripts, which share only the document with it. A page that could post to the handler
// itself would make this thread (which draws every window) read whatever it posted before the key was even
// looked at: 16 MiB or a value nested thousands deep each held it up for 90 to 220 ms.
inline constexpr const char* shell_world = "lumetra";

// One top-level window with its single web view.
struct NativeWindow {
  GtkBackend* backend = nullptr;
  WindowId id = 0;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // The window's child: the view (once it has left the stage), with the cover above it.
  GtkWidget* content = nullptr;
  GtkWidget* cover = nullptr;
  cairo_surface_t* cover_image = nullptr;
  // While the window is held back: the offscreen window in which its page renders.
  GtkWidget* stage = nullptr;
  // The page has painted and leaves the stage once the stage has drawn it.
  bool leaving_stage = false;
  // Created visible: the window goes on screen once its page has painted on the stage.
  bool visible_when_painted = false;
  // Shown while on its stage: it goes on screen at its page's next signal.
  bool shown = false;
  // Mapped over another window with its cover, which it has not drawn yet (Wayland).
  bool cover_due = false;
  // Its web process gone, it draws nothing until its page has painted again (Wayland).
  bool held = false;
  unsigned hold_round = 0;
  // The page has painted: its next frame reaches the screen at the view's next draw. Each signal starts a
  // new round of waiting for that draw; the limit of an earlier round does not end a later one.
  bool frame_due = false;
  unsigned frame_round = 0;
  // While covered: the view's last draw of its whole area showed a page, not its bare background. A still page
  // draws nothing after its signal, so its frame may be on screen before the signal comes.
  bool page_on_view = false;
  // The URL of the document the view has committed to. Bridge calls are attributed to it, since WebKit's
  // message signal does not say which document sent a message.
  std::string committed_url;
  bool use_https_scheme = false;
  // The link under the view's context menu while it is open: a window it asks for is a link the person
  // opens in a new window.
  std::string context_menu_link;
};

// What every window of the program follows, pop-ups included: the committed document, the window's end, and
// the page's permission requests.
void follow_window(NativeWindow& native);

// Builds the window and its web view from a definition. The page renders on a stage (see window_stage.hpp):
// a visible window is mapped once its page has painted there, a hidden one when it is shown.
Result<void> build_native_window(NativeWindow& native, WebKitWebContext* context, const detail::WindowSetup& setup);

}  // namespace shell::gtk
