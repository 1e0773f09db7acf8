#pragma once

#include <string>
#include <string_view>

#include "shell/app.hpp"

namespace lumetra {

// The application's command handler: takes `greet` and `set_complete` (exact, case-sensitive names) and
// declines every other name.
bool dispatch_command(shell::Invoke& call);

std::string greet(std::string_view name);

}  // namespace lumetra
