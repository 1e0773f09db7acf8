#include "core/bridge/page_scripts.hpp"

#include <initializer_list>
#include <string_view>

namespace shell::detail {

extern const std::string_view bridge_script_source;
extern const std::string_view bridge_bounds_source;
extern const std::string_view bridge_page_source;
extern const std::string_view bridge_crossing_source;

namespace {

// The pieces one after another, built in one allocation. Not with operator+ on a literal and a string: that
// allocates once per piece, and g++ 12 at -O2 warns (-Wrestrict) on the overlapping copy its inlined insert()
// can never make.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view piece : pieces) text.append(piece);
  return text;
}

std::string parenthesized(std::string_view script) { return joined({"(", script, ")"}); }

// `body` as a function over `parameters`, called at once with `arguments`.
std::string called(std::string_view parameters, std::string_view body, std::string_view arguments) {
  return joined({"(function (", parameters, ") {\n", body, "\n})(", arguments, ");\n"});
}

// The key is 32 hex digits of our own making and the transport one of two fixed names, so both can stand in
// string literals as they are. Nothing a page sends ever becomes script.
std::string key_and_transport(std::string_view bridge_key, std::string_view transport) {
  return joined({"\"", bridge_key, "\", \"", transport, "\""});
}

// The shell's script interfaces, as the function that adds them to window.lumetra. It stands outside the
// bridge's strict code: the interfaces run as they always have.
std::string add_members(std::string_view page_api) { return joined({"function (lumetra) {\n", page_api, "\n}"}); }

// The page's end (bridge_page.js) over `send`. A document that already has the bridge gets none of it again.
std::string page_end(std::string_view send) {
  return joined({"if (Object.prototype.hasOwnProperty.call(window, \"lumetra\")) return;\nconst bounds = ",
                 parenthesized(bridge_bounds_source), "();\n", parenthesized(bridge_page_source), "(bounds, ", send,
                 ", addMembers);"});
}

}  // namespace

std::vector<PageScript> make_page_scripts(const std::string& bridge_key, Platform platform, const Context& context) {
  std::vector<PageScript> scripts;
  const std::string shell_end = joined({parenthesized(bridge_script_source), "(bridgeKey, transportName)"});
  const std::string crossing = parenthesized(bridge_crossing_source);
  if (platform == Platform::windows) {
    scripts.push_back({ScriptWorld::page,
                       called("bridgeKey, transportName, addMembers", page_end(joined({shell_end, ".send"})),
                              joined({key_and_transport(bridge_key, "webview2"), ", ",
                                      add_members(context.page_api_script)}))});
  } else {
    const std::string bounds = joined({"const bounds = ", parenthesized(bridge_bounds_source), "();\n"});
    scripts.push_back({ScriptWorld::shell,
                       called("bridgeKey, transportName", joined({bounds, crossing, ".answer(bounds, ", shell_end, ");"}),
                              key_and_transport(bridge_key, "webkit"))});
    scripts.push_back({ScriptWorld::page, called("addMembers", page_end(joined({crossing, ".forward(bounds)"})),
                                                 add_members(context.page_api_script))});
  }
  if (!context.plugin_api_script.empty())
    scripts.push_back({ScriptWorld::page, std::string(context.plugin_api_script)});
  if (context.config.security.freeze_prototype)
    scripts.push_back({ScriptWorld::page, "Object.freeze(Object.prototype);"});
  return scripts;
}

}  // namespace shell::detail
