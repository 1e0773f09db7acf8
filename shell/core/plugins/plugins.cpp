/*
 * Routes a built-in plug-in's command to the code that answers it. call_plugin first turns away
 * names outside the fixed list, then hands app, window and webview commands to their own
 * functions. The other listed names fall through to the not-available text.
 */
#include "core/plugins/plugins.hpp"

#include <algorithm>
#include <array>

#include "core/plugins/app_plugin.hpp"
#include "core/plugins/window_plugins.hpp"

namespace shell {
namespace {

// The size is written out, so a tenth name won't compile until the 9 is raised.
constexpr std::array<std::string_view, 9> built_in_plugins{"app",       "event", "image",   "menu",  "path",
                                                           "resources", "tray",  "webview", "window"};

}  // namespace

bool has_plugin(std::string_view plugin) {
  return std::find(built_in_plugins.begin(), built_in_plugins.end(), plugin) != built_in_plugins.end();
}

std::string not_available(std::string_view plugin, std::string_view command) {
  return "command plugin:" + std::string(plugin) + "|" + std::string(command) + " is not available";
}

Result<Json> call_plugin(const Context& context, std::string_view plugin, std::string_view command,
                         const Payload& payload) {
  if (!has_plugin(plugin)) return fail("plugin " + std::string(plugin) + " not found");
  if (plugin == "app") return call_app_plugin(context, command, payload);
  if (plugin == "window" || plugin == "webview") return call_window_plugin(plugin, command, payload);
  return fail(not_available(plugin, command));
}

}  // namespace shell
