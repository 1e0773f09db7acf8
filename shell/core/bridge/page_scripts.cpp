#include "core/bridge/page_scripts.hpp"

#include <string_view>

namespace shell::detail {

extern const std::string_view bridge_script_source;

std::vector<std::string> make_page_scripts(const std::string& bridge_key, Platform platform, const Context& context) {
  // The key is 32 hex digits of our own making and the transport one of two fixed names, so both can
  // stand in string literals as they are. Nothing a page sends ever becomes script.
  const std::string_view transport = platform == Platform::windows ? "webview2" : "webkit";
  std::string bridge(bridge_script_source);
  bridge += "(\"" + bridge_key + "\", \"" + std::string(transport) + "\", function (lumetra) {\n";
  bridge += context.page_api_script;
  bridge += "\n});\n";
  std::vector<std::string> scripts{std::move(bridge)};
  if (!context.plugin_api_script.empty()) scripts.emplace_back(context.plugin_api_script);
  if (context.config.security.freeze_prototype) scripts.emplace_back("Object.freeze(Object.prototype);");
  return scripts;
}

}  // namespace shell::detail
