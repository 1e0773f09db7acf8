#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell::gtk {

struct NativeWindow;

// Puts the core's rules in front of the engine's own: navigations of the window's page and of its frames go
// ahead only where the core allows them, and a new window that a page asks for is what the core makes of it
// (a pop-up, the system's browser or mail program, or nothing).
void guard_navigation(NativeWindow& native);

// The URL patterns of the documents that get the page scripts in a window opened at `start_url`: the local
// pages and the start address's origin. WebKit's patterns name no port, so a page of the same host at
// another port matches too: the scripts check the whole origin themselves (see scoped_to_window).
std::vector<std::string> bridge_url_patterns(std::string_view start_url);

}  // namespace shell::gtk
