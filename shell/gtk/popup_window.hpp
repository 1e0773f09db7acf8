#pragma once

#include <gtk/gtk.h>

#include "core/backend.hpp"

namespace shell::gtk {

struct NativeWindow;

// Makes the pop-up `id` that a page of `opener` asked for: a window owned by the opener's, centred on it,
// whose view is the engine's new view related to the opener's (same web process and session, so
// window.opener and postMessage work both ways), without the shell's page scripts. It goes on screen when
// the engine has its page ready, at the size the page asked for; it closes on window.close(), with its
// close box, and with its opener. Returns the view for WebKit to load the page's address into, or null
// when it could not be made (the core then hears that the pop-up is gone).
GtkWidget* open_popup(NativeWindow& opener, WindowId id);

}  // namespace shell::gtk
