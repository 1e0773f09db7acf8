#pragma once

#include "gtk/native_window.hpp"

namespace shell::gtk {

// A web view paints nothing while its window is unmapped, and a window mapped before its page has painted
// shows an empty rectangle. So every window's page renders in an offscreen window (the stage) until the
// window goes on screen: a visible window once its page has painted, a hidden one when it is shown. Moving
// a view between windows makes it draw afresh, which takes a frame or more; until it has, the stage's last
// picture covers it, as the window's X background from the moment it is mapped and above the view after.
// handover.cpp follows one start through these.

// The window's child: an overlay for the view, and above it the cover, hidden until it is needed.
void build_content(NativeWindow& native);

// Puts the window's view on a stage of the window's size, where its page loads and renders. A visible
// window leaves the stage once its page has painted, or when the shell stops waiting for that.
void stage_content(NativeWindow& native, int width, int height);

// The stage draws at the scale of the window the page will go on screen in (a stage of its own draws at 1
// under Wayland, whatever the screen's scale). The window must be realised.
void stage_at_window_scale(NativeWindow& native);

// The page on the stage has painted: once the stage has drawn that frame (or after a short wait), the
// window is mapped with that picture and the content moves into it, beneath the picture.
void leave_stage_when_drawn(NativeWindow& native);

// Maps the window now with the stage's last picture (beneath `above` if given), and moves the view into it
// beneath that picture: at once, or where the compositor stacks the windows, once that picture is drawn.
void leave_stage(NativeWindow& native, NativeWindow* above = nullptr);

// The view goes from the stage into its window, beneath the cover, and the stage goes. The page is asked to
// signal "painted" again once it has drawn there.
void move_view_in(NativeWindow& native);

// Maps the window, beneath `above` if given, without it ever being seen above it.
void map_window(NativeWindow& native, NativeWindow* above);

// The window's web process has ended: what the window shows now stays until the page that replaces it has
// painted (or for as long as a cover may stay), instead of a blank view meanwhile: as its cover under X11; under
// Wayland the window draws nothing meanwhile (release_last_frame ends that).
void keep_picture_until_painted(NativeWindow& native);

// The page of a window that has kept its last frame has painted again: the window draws again.
void release_last_frame(NativeWindow& native);

// Whether the program decides where its windows stack (X11). A Wayland compositor puts a window that is
// mapped on top of the others, so a window cannot go on screen beneath another one there.
bool program_stacks_windows(NativeWindow& native);

// Keeps a window that is to be shown on its stage until its page signals that it has drawn there, and asks the
// page for that signal: the window then goes on screen with the stage's picture, beneath the window on screen
// where the program stacks windows, on top of it under Wayland.
void leave_stage_once_painted(NativeWindow& native);

// Asks the window's page to signal "painted" once it has drawn its next frame while visible.
void ask_for_painted_signal(NativeWindow& native);

// Whether the window's cover holds more than one colour: a page, not an empty stage.
bool cover_shows_page(NativeWindow& native);

// Whether the window's stage holds more than one colour: its page has drawn there.
bool stage_shows_page(NativeWindow& native);

// The view has drawn in its real window: the cover goes.
void uncover(NativeWindow& native);

// Frees the stage and the cover of a window that is going away.
void release_stage(NativeWindow& native);

}  // namespace shell::gtk
