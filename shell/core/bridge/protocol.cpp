#include "core/bridge/protocol.hpp"

#include "core/config/strict_json.hpp"

#include <array>
#include <random>

namespace shell::detail {
namespace {

Result<Bytes> decode_base64(std::string_view text) {
  static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) return fail("bytes payload is not base64");
  Bytes bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  int bits = 0;
  std::size_t padding = 0;
  for (char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    const auto digit = alphabet.find(c);
    if (digit == std::string_view::npos || padding > 0) return fail("bytes payload is not base64");
    group = (group << 6) | static_cast<std::uint32_t>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>((group >> bits) & 0xFF));
    }
  }
  if (padding > 2) return fail("bytes payload is not base64");
  return bytes;
}

}  // namespace

Result<PageMessage> decode_page_message(std::string_view message_json) {
  auto parsed = config::parse_json_noting_repeats(message_json);
  if (!parsed || !parsed->value.is_object()) return fail("bridge message is not a JSON object");
  Json& message = parsed->value;
  const auto key = message.find("key");
  if (key == message.end() || !key->is_string()) return fail("bridge message lacks its key");
  const auto command = message.find("cmd");
  if (const auto signal = message.find("signal"); signal != message.end()) {
    // A signal that repeats a member or also names a command is nothing the bridge script sends.
    if (command != message.end() || parsed->repeated_key || !signal->is_string() || *signal != "painted") {
      return fail("bridge message is no known signal");
    }
    return PageSignal{key->get<std::string>(), PageSignal::Kind::painted};
  }
  if (command == message.end() || !command->is_string()) return fail("bridge message lacks its command");
  // Moved out of the parsed message, which is dropped here anyway.
  PageCall call{std::move(key->get_ref<std::string&>()), std::move(command->get_ref<std::string&>()), Json::object(),
                std::move(parsed->repeated_key), {}};
  if (const auto id = message.find("id"); id != message.end() && id->is_number_unsigned()) {
    call.id = id->get<std::uint64_t>();
  }
  if (const auto bytes = message.find("bytes"); bytes != message.end()) {
    if (!bytes->is_string()) return fail("bytes payload is not base64");
    auto decoded = decode_base64(bytes->get_ref<const std::string&>());
    if (!decoded) return std::unexpected(decoded.error());
    call.payload = std::move(*decoded);
  } else if (const auto payload = message.find("payload"); payload != message.end()) {
    call.payload = std::move(*payload);
  }
  return call;
}

namespace {

std::string dump_value(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

// Written out member by member rather than built as a JSON object and dumped: the value is serialised once
// and never copied. Members in the order a JSON object would dump them (sorted), so the text is the same.
std::string ok_envelope(const Json& value, std::optional<std::uint64_t> id) {
  std::string envelope = "{";
  if (id) envelope.append("\"id\":").append(std::to_string(*id)).append(",");
  envelope.append("\"ok\":").append(dump_value(value)).append("}");
  return envelope;
}

std::string error_envelope(std::string_view message, std::optional<std::uint64_t> id) {
  std::string envelope = "{\"err\":" + dump_value(Json(std::string(message)));
  if (id) envelope.append(",\"id\":").append(std::to_string(*id));
  envelope.append("}");
  return envelope;
}

bool same_key(std::string_view expected, std::string_view given) {
  unsigned difference = expected.size() == given.size() ? 0U : 1U;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const char other = i < given.size() ? given[i] : '\0';
    difference |= static_cast<unsigned>(static_cast<unsigned char>(expected[i]) ^ static_cast<unsigned char>(other));
  }
  return difference == 0;
}

std::string make_bridge_key() {
  static constexpr char digits[] = "0123456789abcdef";
  std::random_device entropy;
  std::string key;
  for (int i = 0; i < 32; ++i) key.push_back(digits[entropy() % 16]);
  return key;
}

}  // namespace shell::detail
