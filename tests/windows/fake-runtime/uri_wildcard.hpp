// The web resource filter's wildcard (facts sheet §2.2): over the whole URI without its fragment, `*` is
// any run of characters, `?` exactly one, and a backslash makes the next character literal.
#pragma once

#include <string_view>

namespace fake {

bool wildcard_matches(std::wstring_view pattern, std::wstring_view uri);

}  // namespace fake
