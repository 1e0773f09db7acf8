#pragma once

#include <string_view>

#include "shell/app.hpp"

namespace shell {

// The plug-in "app": the application-information commands (name, version, shell_version, identifier,
// default_window_icon), answered from the configuration.
Result<Json> call_app_plugin(const Context& context, std::string_view command, const Payload& payload);

}  // namespace shell
