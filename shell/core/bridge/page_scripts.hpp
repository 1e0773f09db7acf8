#pragma once

#include <string>
#include <vector>

#include "shell/app_config.hpp"
#include "shell/assets.hpp"

namespace shell::detail {

// The scripts every top-level document gets before its own, in order, with this launch's bridge key:
// the bridge with the shell's script interfaces, then the URL-opening functions, then (only when the
// configuration asks for it) the script that freezes Object.prototype.
std::vector<std::string> make_page_scripts(const std::string& bridge_key, Platform platform, const Context& context);

}  // namespace shell::detail
