#pragma once

#include <string>

namespace shell::win32 {

// The system's description of the calling thread's last error, with its number.
std::string last_error_text();

// The system's description of a COM result, with its number in hexadecimal.
std::string hresult_text(long result);

// One log line when a call the program can do without failed.
void report(const char* what, long result);

}  // namespace shell::win32
