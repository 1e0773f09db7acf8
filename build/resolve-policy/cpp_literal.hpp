#pragma once

#include <string>
#include <string_view>

namespace resolve_policy {

// `text` as a C++ string literal with its quotes. Anything outside printable ASCII, and the characters
// that would end or bend the literal, become escapes, so every byte comes back exactly.
std::string cpp_literal(std::string_view text);

}  // namespace resolve_policy
