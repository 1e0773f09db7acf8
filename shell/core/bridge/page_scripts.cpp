#include "core/bridge/page_scripts.hpp"

#include <string_view>

namespace shell::detail {

extern const std::string_view bridge_script_source;
extern const std::string_view bridge_bounds_source;
extern const std::string_view bridge_page_source;
extern const std::string_view bridge_crossing_source;

namespace {

std::string parenthesized(std::string_view script) { return "(" + std::string(script) + ")"; }

// `body` as a function over `parameters`, called at once with `arguments`.
std::string called(std::string_view parameters, std::string_view body, std::string_view arguments) {
  return "(function (" + std::string(parameters) + ") {\n" + std::string(body) + "\n})(" + std::string(arguments) +
         ");\n";
}

// The key is 32 hex digits of our own making and the transport one of two fixed names, so both can stand in
// string literals as they are. Nothing a page sends ever becomes script.
std::string key_and_transport(const std::string& bridge_key, std::string_view transport) {
  return "\"" + bridge_key + "\", \"" + std::string(transport) + "\"";
}

// The shell's script interfaces, as the function that adds them to window.lumetra. It stands outside the
// bridge's strict code: the interfaces run as they always have.
std::string add_members(std::string_view page_api) { return "function (lumetra) {\n" + std::string(page_api) + "\n}"; }

// The page's end (bridge_page.js) over `send`. A document that already has the bridge gets none of it again.
std::string page_end(std::string_view send) {
  return "if (Object.prototype.hasOwnProperty.call(window, \"lumetra\")) return;\nconst bounds = " +
         parenthesized(bridge_bounds_source) + "();\n" + parenthesized(bridge_page_source) + "(bounds, " +
         std::string(send) + ", addMembers);";
}

}  // namespace

std::vector<PageScript> make_page_scripts(const std::string& bridge_key, Platform platform, const Context& context) {
  std::vector<PageScript> scripts;
  const std::string shell_end = parenthesized(bridge_script_source) + "(bridgeKey, transportName)";
  const std::string crossing = parenthesized(bridge_crossing_source);
  if (platform == Platform::windows) {
    scripts.push_back({ScriptWorld::page, called("bridgeKey, transportName, addMembers", page_end(shell_end + ".send"),
                                                 key_and_transport(bridge_key, "webview2") + ", " +
                                                     add_members(context.page_api_script))});
  } else {
    const std::string bounds = "const bounds = " + parenthesized(bridge_bounds_source) + "();\n";
    scripts.push_back({ScriptWorld::shell, called("bridgeKey, transportName",
                                                  bounds + crossing + ".answer(bounds, " + shell_end + ");",
                                                  key_and_transport(bridge_key, "webkit"))});
    scripts.push_back({ScriptWorld::page, called("addMembers", page_end(crossing + ".forward(bounds)"),
                                                 add_members(context.page_api_script))});
  }
  if (!context.plugin_api_script.empty())
    scripts.push_back({ScriptWorld::page, std::string(context.plugin_api_script)});
  if (context.config.security.freeze_prototype)
    scripts.push_back({ScriptWorld::page, "Object.freeze(Object.prototype);"});
  return scripts;
}

}  // namespace shell::detail
