#pragma once

#include <string>
#include <vector>

#include "shell/assets.hpp"

namespace shell::detail {

// The scripts every top-level document gets before its own, in order, with this launch's bridge key.
std::vector<std::string> make_page_scripts(const std::string& bridge_key, Platform platform);

}  // namespace shell::detail
