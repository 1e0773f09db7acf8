/*
 * Answers window and webview commands, in every case with an error. call_window_plugin asks
 * creates_window whether the command carries a window definition; if so, an error from
 * check_window_definition is returned ahead of the general not-available answer.
 */
#include "core/plugins/window_plugins.hpp"

#include "core/plugins/plugins.hpp"
#include "shell/config_parser.hpp"

namespace shell {
namespace {

bool creates_window(std::string_view plugin, std::string_view command) {
  return (plugin == "window" && command == "create") ||
         (plugin == "webview" && (command == "create_webview_window" || command == "create_webview"));
}

Result<void> check_window_definition(std::string_view plugin, std::string_view command, const Payload& payload) {
  const auto invalid = [&](std::string_view reason) {
    return fail("invalid args `options` for command `plugin:" + std::string(plugin) + "|" + std::string(command) +
                "`: " + std::string(reason));
  };
  // A payload that holds no JSON gives a null pointer, so the null test must come first: the tests
  // after it dereference the pointer.
  const Json* arguments = std::get_if<Json>(&payload);
  if (arguments == nullptr || !arguments->is_object() || !arguments->contains("options")) {
    return invalid("expected a window definition object");
  }
  // Just success or failure counts here; the parsed definition is dropped when the if ends.
  if (auto definition = parse_window_config((*arguments)["options"]); !definition) {
    return invalid(definition.error().message);
  }
  return {};
}

}  // namespace

Result<Json> call_window_plugin(std::string_view plugin, std::string_view command, const Payload& payload) {
  if (creates_window(plugin, command)) {
    if (auto checked = check_window_definition(plugin, command, payload); !checked) {
      return std::unexpected(checked.error());
    }
  }
  return fail(not_available(plugin, command));
}

}  // namespace shell
