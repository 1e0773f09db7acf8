#pragma once

#include <string_view>

#include "shell/app.hpp"
#include "shell/app_config.hpp"
#include "shell/error.hpp"
#include "shell/json.hpp"

namespace shell {

// Whether `plugin` is one of the shell's built-in plug-ins: app, event, image, menu, path, resources,
// tray, webview and window. The application registers none of its own, so "opener" is not among them.
bool has_plugin(std::string_view plugin);

// Runs one admitted command of a built-in plug-in, on the UI thread, and answers at once. The answer
// is the command's JSON value or the text that rejects the page's promise. Of the built-in commands
// only the application-information ones do anything; every other one answers that it is not available
// (the window-creating ones after they have checked their window definition).
Result<Json> call_plugin(const Context& context, std::string_view plugin, std::string_view command,
                         const Payload& payload);

// "command plugin:<plug-in>|<command> is not available".
std::string not_available(std::string_view plugin, std::string_view command);

}  // namespace shell
