#pragma once

#include "shell/app_config.hpp"
#include "shell/error.hpp"

namespace lumetra {

// Turns the compiled-in data into the shell's in-memory configuration.
shell::Result<shell::Context> make_compiled_context();

}  // namespace lumetra
