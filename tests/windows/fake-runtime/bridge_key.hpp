// The per-launch key as it stands in the bridge script that the program adds to every document:
// `(...)("<32 hex digits>", "webview2", function ...`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fake {

std::optional<std::string> bridge_key_in(std::wstring_view script);

// Another well-formed key, never equal to `key`: what a page without the key would have to guess.
std::string other_key(std::string_view key);

}  // namespace fake
