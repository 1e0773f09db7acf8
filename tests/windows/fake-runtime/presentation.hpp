// What a view's window shows of its page, as the runtime presents it (README.md, V2 and V3), and the system's
// picture of a window that holds views.
//
// Switches (process environment):
//   LUMETRA_FAKE_RUNTIME_V2=1  a view that navigated while its parent window was hidden stays blank after the
//       window is shown, and its page draws no frame (so reports no paint), until the window is activated, the
//       view is resized, or its IsVisible is turned off and on again while the window is visible.
//   LUMETRA_FAKE_RUNTIME_V3=1 (or a number of ms)  a frame the page has seen (its "painted" report) reaches the
//       screen only 500 ms (or that many ms) later; until a view's first frame has, its window is blank.
#pragma once

#include <windows.h>

#include <string_view>

#include "view.hpp"

namespace fake {

// Called as the view's window is made: with V3 it is blank until its first frame has reached the screen.
void view_created(View& view);
// Called as the program asks the view to navigate.
void note_navigation(View& view);
// Whether the view's page draws frames now: false for a view left blank after a hidden navigation (V2).
bool page_draws(const View& view);
// The page has seen its frame (it reported being painted): the frame reaches the window now, or later (V3).
void frame_made(View& view);

// What wakes a view left blank: a size change, and IsVisible turned off and on, while its window is visible.
void bounds_changed(View& view, const RECT& before, const RECT& after);
void visibility_set(View& view, bool visible);
// Looked at with the views: a blank view whose window has become the active one wakes.
void check_activation(View& view);

// Draws what the view's window shows: its page (one colour per view, and the address), or blank: its default
// background colour.
void draw_view(HDC dc, const RECT& area, const View& view);

// The loading window is going: whether the main window then shows its page on screen is recorded for
// main_showed_page().
void note_loading_gone();
// -1 while the loading window has not gone, else whether the main window showed its page at that moment.
int main_showed_page();

// Replaces the program's PrintWindow (through its import table): Wine's draws no child windows, where the
// system's, with PW_RENDERFULLCONTENT, gives a window as it is composed, views included.
void watch_pictures();

}  // namespace fake
