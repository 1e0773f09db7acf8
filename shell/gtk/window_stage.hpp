#pragma once

#include "gtk/native_window.hpp"

namespace shell::gtk {

// A web view paints nothing while its window is unmapped, and a window mapped before its page has painted
// shows an empty rectangle. So every window's page renders in an offscreen window (the stage) until the
// window goes on screen: a visible window once its page has painted, a hidden one when it is shown. Moving
// a view between windows makes it draw afresh, which takes a frame or more; until it has, the stage's last
// picture covers it, as the window's X background from the moment it is mapped and above the view after.

// The window's child: an overlay for the view, and above it the cover, hidden until it is needed.
void build_content(NativeWindow& native);

// Puts the window's view on a stage of the window's size, where its page loads and renders. A visible
// window leaves the stage once its page has painted, or when the shell stops waiting for that.
void stage_content(NativeWindow& native, int width, int height);

// The page on the stage has painted: once the stage has drawn that frame (or after a short wait), the
// content moves into the real window, covered by that picture, and the window is mapped.
void leave_stage_when_drawn(NativeWindow& native);

// Moves the content into the real window now, covered by the stage's last picture, and maps the window.
void leave_stage(NativeWindow& native);

// The view has drawn in its real window: the cover goes.
void uncover(NativeWindow& native);

// Frees the stage and the cover of a window that is going away.
void release_stage(NativeWindow& native);

}  // namespace shell::gtk
