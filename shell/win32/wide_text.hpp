#pragma once

#include <string>
#include <string_view>

namespace shell::win32 {

// The shell speaks UTF-8; Windows' wide functions speak UTF-16. Invalid input becomes U+FFFD.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}  // namespace shell::win32
