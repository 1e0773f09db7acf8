/*
 * Decides whether a page's call may run and splits shell command names into plug-in and command.
 * admit handles names without the prefix first; prefixed names are split, cut to a lookup key and
 * checked with is_allowed.
 */
#include "core/policy/admission.hpp"

#include "core/policy/check.hpp"

namespace shell {

std::string refusal_text(std::string_view command_as_sent) {
  std::string text = "Command ";
  text += command_as_sent;
  text += " not allowed by ACL";
  return text;
}

Admission admit(const PolicyTables& tables, std::string_view command_as_sent, std::string_view window_label,
                std::string_view webview_label, const CallOrigin& origin) {
  const auto refused = [&] { return Admission{Admission::Kind::refused, {}, {}, refusal_text(command_as_sent)}; };

  if (!command_as_sent.starts_with(plugin_command_prefix)) {
    if (tables.check_app_commands && !is_allowed(tables, command_as_sent, window_label, webview_label, origin)) {
      return refused();
    }
    return Admission{Admission::Kind::own_command, {}, command_as_sent, {}};
  }

  const auto rest = command_as_sent.substr(plugin_command_prefix.size());
  // Plug-in names are short, so a plain loop finds the first bar sooner than a library call would.
  std::size_t bar = 0;
  while (bar < rest.size() && rest[bar] != '|') ++bar;
  const auto plugin = rest.substr(0, bar);
  auto command = bar < rest.size() ? rest.substr(bar + 1) : std::string_view{};
  command = command.substr(0, command.find('|'));

  // The whole name is compared, so a channel fetch with a further "|" and text behind it is not
  // exempt and goes through the check.
  const bool exempt = command_as_sent == channel_fetch_command;
  if (!exempt) {
    // For "plugin:window|title|x" the length is 7 + 6 + 1 + 5 = 19, which leaves
    // "plugin:window|title". Without a bar the length runs one past the end; substr clamps it, and
    // the next test refuses the call.
    const auto key = command_as_sent.substr(0, plugin_command_prefix.size() + plugin.size() + 1 + command.size());
    if (bar == rest.size() || !is_allowed(tables, key, window_label, webview_label, origin))
      return refused();
  }
  return Admission{Admission::Kind::plugin_command, plugin, command, {}};
}

}  // namespace shell
