#pragma once

#include <optional>
#include <string_view>

#include "core/bridge/protocol.hpp"

namespace shell::detail {

// A call in the form the bridge script writes every call, {"key":"<key>","id":<n>,"cmd":"<name>","payload":
// <value>}, with key and name plain: read without the JSON reader building and searching the envelope, for
// the result the whole reading of a message (decode_page_message_in_full) gives such a text. Nothing when the
// text is in any other form, or the payload is no JSON or too deep: the whole reading decides then. `text`
// has had its lone surrogates replaced and is within max_message_bytes.
std::optional<PageCall> read_usual_call(std::string_view text);

}  // namespace shell::detail
