#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shell/app.hpp"
#include "shell/error.hpp"

namespace shell::detail {

// The largest message the bridge reads. Together with the bound on nesting (config::max_json_depth) it keeps
// what any page can send away from the recursive parts of the JSON library and from unbounded memory.
inline constexpr std::size_t max_message_bytes = std::size_t{8} << 20;

// One call as the bridge script sends it: {"key", "cmd", "payload"} or {"key", "cmd", "bytes": base64}.
struct PageCall {
  std::string key;
  std::string command;
  Payload payload;
  // The first key the message repeats anywhere: such a call is refused rather than read as the JSON
  // reader would keep it (the last value wins).
  std::optional<std::string> repeated_key;
  // The number a transport that matches answers to calls itself gives the call (WebView2's); the answer
  // carries it back.
  std::optional<std::uint64_t> id;
  // Set when the message is a call whose payload cannot be taken: it breaks a bound (larger than
  // max_message_bytes, nested deeper than config::max_json_depth) or its bytes are not base64. The call is
  // refused with this reason, so that it still gets its one answer.
  std::optional<std::string> refusal;
};

// A notice the bridge script itself sends, {"key", "signal"}: no command, no id, and no answer expected.
struct PageSignal {
  enum class Kind { painted };
  std::string key;
  Kind kind = Kind::painted;
};

using PageMessage = std::variant<PageCall, PageSignal>;

// Fails on anything the bridge script would never send (text that is not one well-formed JSON object, a
// message with both "cmd" and "signal", an unknown signal); such messages are dropped unanswered. A message
// over a bound is read without building its values, for its key, command and id only.
Result<PageMessage> decode_page_message(std::string_view message_json);
// The same without the short way for calls in the bridge script's own form: the reference it must agree with.
Result<PageMessage> decode_page_message_in_full(std::string_view message_json);

// The answers the bridge script understands.
std::string ok_envelope(const Json& value, std::optional<std::uint64_t> id = std::nullopt);
std::string error_envelope(std::string_view message, std::optional<std::uint64_t> id = std::nullopt);

// Compares in time that does not depend on where the texts differ.
bool same_key(std::string_view expected, std::string_view given);

// A fresh random bridge key for this launch: 32 hex digits.
std::string make_bridge_key();

}  // namespace shell::detail
