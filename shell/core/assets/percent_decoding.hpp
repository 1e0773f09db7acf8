#pragma once

#include <string>
#include <string_view>

namespace shell::detail {

// Replaces every "%XX" (two hex digits, either case) by its byte; a "%" not followed by two hex digits
// stays as it is. The result is then made valid UTF-8: each maximal ill-formed subsequence becomes one
// U+FFFD, the way browsers decode UTF-8.
std::string percent_decode_utf8(std::string_view text);

}  // namespace shell::detail
