#pragma once

#include <string_view>

#include "shell/app.hpp"

namespace shell {

// The plug-ins "window" and "webview". The commands that create a window ("window|create",
// "webview|create_webview_window", "webview|create_webview") check the window definition under the
// argument key "options" with the same parser as the configuration, and answer its error; this shell
// creates no windows from pages, so a good definition, like every other command, answers that the
// command is not available.
Result<Json> call_window_plugin(std::string_view plugin, std::string_view command, const Payload& payload);

}  // namespace shell
