#pragma once

#include <string>
#include <string_view>

#include "core/policy/origin.hpp"
#include "shell/policy.hpp"

namespace shell {

// Names that begin with this are the shell's commands: "plugin:<plug-in>|<command>".
inline constexpr std::string_view plugin_command_prefix = "plugin:";

// The shell's internal command that fetches the data of a streaming channel. It is exempt from the
// check: a channel is opened by a command that was admitted, and its data belongs to that call. It is
// matched exactly as sent and then routed like any shell command (no built-in plug-in answers it here).
inline constexpr std::string_view channel_fetch_command = "plugin:__channel|fetch";

// The verdict on one call, after the bridge key was found good and before the call is routed.
struct Admission {
  enum class Kind { own_command, plugin_command, refused };
  Kind kind = Kind::refused;
  // Shell commands only: views into the name as sent, so they live as long as that string.
  std::string_view plugin;
  std::string_view command;
  // Refused calls only: the text that rejects the page's promise.
  std::string refusal;
};

// "Command " + the name exactly as sent + " not allowed by ACL".
std::string refusal_text(std::string_view command_as_sent);

// Decides on one call.
//
// A name that begins with "plugin:" is a shell command: the rest splits at the first "|" into the
// plug-in name and the command name, which ends at a further "|" if there is one. The check looks up
// the key of what will actually run, "plugin:<plug-in>|<command>" (the name as sent, cut before any
// further "|"), so "plugin:window|title|x" is admitted exactly where "plugin:window|title" is. A
// refusal names the command exactly as sent.
//
// Any other name is one of the application's own commands: admitted without a look-up unless the
// tables turn on the application-command check, in which case it is looked up by its bare name.
Admission admit(const PolicyTables& tables, std::string_view command_as_sent, std::string_view window_label,
                std::string_view webview_label, const CallOrigin& origin);

}  // namespace shell
