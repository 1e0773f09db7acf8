#pragma once

#include <array>
#include <string>
#include <string_view>

namespace shell::detail {

// The path a request asks for: the address cut at the first "?" or "#", without scheme and host, one
// trailing "/" dropped, percent-decoded (ill-formed UTF-8 replaced by U+FFFD), and then either
// "index.html" when empty or without one leading "/".
std::string request_path(std::string_view request_url);

// The table keys tried for a request path, in order: the path, path + ".html", path + "/index.html",
// "index.html". Each becomes "/" + its non-empty components joined by "/": repeated slashes collapse
// and a leading or trailing "/" adds nothing. "." and ".." stay ordinary components, which no stored
// key contains; nothing is resolved against a file system.
std::array<std::string, 4> candidate_keys(std::string_view path);

}  // namespace shell::detail
