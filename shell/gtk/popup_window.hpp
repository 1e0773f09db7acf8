#pragma once

#include <gtk/gtk.h>

#include <string>

#include "core/backend.hpp"

namespace shell::gtk {

struct NativeWindow;

// Makes the pop-up `id` that a script of `opener` asked for: a window owned by the opener's, centred on it,
// whose view is the engine's new view related to the opener's (same web process and session, so
// window.opener and postMessage work both ways). It goes on screen when the engine has its page ready, at
// the size the page asked for; it closes on window.close(), with its close box, and with its opener.
// Returns the view for WebKit to load the page's address into, or null when it could not be made (the
// core then hears that the pop-up is gone).
GtkWidget* open_popup(NativeWindow& opener, WindowId id);

// Makes the pop-up `id` for a link that the person opened in a new window, which has no opener to reach:
// a view of the same session but not related to the opener's, so that none of the shell's page scripts
// come with it, loading `url` itself. Otherwise as open_popup().
void open_link_popup(NativeWindow& opener, WindowId id, const std::string& url);

}  // namespace shell::gtk
