#include "core/plugins/app_plugin.hpp"

#include "core/plugins/plugins.hpp"
#include "shell/shell_version.hpp"

namespace shell {
namespace {

// {"width": 32, "height": 32, "rgba": [bytes...]}: rows top to bottom, 4 bytes per pixel, as the page's
// image interfaces take it. null when the application has no default window icon.
Json default_window_icon(const Context& context) {
  if (context.default_window_icon.size() != window_icon_bytes) return nullptr;
  Json rgba = Json::array();
  for (const std::uint8_t byte : context.default_window_icon) rgba.push_back(byte);
  return Json{{"width", window_icon_side}, {"height", window_icon_side}, {"rgba", std::move(rgba)}};
}

}  // namespace

Result<Json> call_app_plugin(const Context& context, std::string_view command, const Payload&) {
  const auto& identity = context.config.identity;
  if (command == "name") return Json(identity.product_name);
  if (command == "version") return Json(identity.version);
  if (command == "shell_version") return Json(shell_version);
  if (command == "identifier") return Json(identity.identifier);
  if (command == "default_window_icon") return default_window_icon(context);
  return fail(not_available("app", command));
}

}  // namespace shell
