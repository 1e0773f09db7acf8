#pragma once

#include <string>
#include <string_view>

#include "shell/assets.hpp"

namespace shell::detail {

// `script` wrapped so that it runs only in the documents that the bridge belongs to in a window opened at
// `start_url` (see bridge_reaches): the local pages and the start address's origin. Neither engine can
// say as much by itself: WebKit's URL patterns name no port, and WebView2 adds its scripts to every document.
// The check reads the document's location before any of the page's own scripts has run.
std::string scoped_to_window(std::string_view script, Platform platform, std::string_view start_url);

}  // namespace shell::detail
