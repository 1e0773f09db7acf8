// What the runtime reads from the program's environment options object, through its getter slots.
#pragma once

#include "event_log.hpp"

namespace fake {

// Null for no options object. Every value the getters give, each failed getter as its HRESULT.
Json read_environment_options(void* options);

}  // namespace fake
