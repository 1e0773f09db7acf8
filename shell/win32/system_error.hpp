#pragma once

#include <string>

namespace shell::win32 {

// The system's description of the calling thread's last error, with its number.
std::string last_error_text();

}  // namespace shell::win32
