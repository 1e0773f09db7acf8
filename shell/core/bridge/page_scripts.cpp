#include "core/bridge/page_scripts.hpp"

#include <string_view>

namespace shell::detail {

extern const std::string_view bridge_script_source;

std::vector<std::string> make_page_scripts(const std::string& bridge_key, Platform platform) {
  // The key is 32 hex digits of our own making, so it can stand in a string literal as it is.
  const std::string_view transport = platform == Platform::windows ? "webview2" : "webkit";
  std::string bridge(bridge_script_source);
  bridge += "(\"" + bridge_key + "\", \"" + std::string(transport) + "\");\n";
  return {std::move(bridge)};
}

}  // namespace shell::detail
