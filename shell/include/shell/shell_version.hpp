#pragma once

#include <string_view>

namespace shell {

// The version of the desktop shell itself (not of the application it runs), as pages can ask for it.
inline constexpr std::string_view shell_version = "0.1.0";

}  // namespace shell
