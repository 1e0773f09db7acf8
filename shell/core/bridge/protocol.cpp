#include "core/bridge/protocol.hpp"

#include "core/assets/hex_digit.hpp"
#include "core/bridge/usual_call.hpp"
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

// Reads a message over a bound without building any of its values: only the top-level members the call
// is answered by are kept. The library's event parser keeps one bit per open level, not a stack frame.
class TopLevelSurvey {
 public:
  bool null() { return value(); }
  bool boolean(bool) { return value(); }
  bool number_integer(Json::number_integer_t) { return value(); }
  bool number_unsigned(Json::number_unsigned_t number) {
    if (depth_ == 1 && member_ == "id") id_ = number;
    return value();
  }
  bool number_float(Json::number_float_t, const Json::string_t&) { return value(); }
  bool string(Json::string_t& text) {
    if (depth_ == 1 && member_ == "key") key_ = text;
    if (depth_ == 1 && member_ == "cmd") command_ = text;
    return value();
  }
  bool binary(Json::binary_t&) { return value(); }
  bool start_object(std::size_t) {
    if (depth_ == 0) top_is_object_ = true;
    return open();
  }
  bool key(Json::string_t& name) {
    if (depth_ != 1) return true;
    member_ = name;
    // Like the full parse, the last of repeated members counts, and a member of the wrong kind counts as
    // missing: each value found below replaces this.
    if (name == "key") key_.reset();
    if (name == "cmd") command_.reset();
    if (name == "id") id_.reset();
    if (name == "signal") signal_ = true;
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

  // The call, once the whole text has been read as one JSON object.
  Result<PageCall> call(std::string reason) const {
    if (!top_is_object_) return fail("bridge message is not a JSON object");
    if (signal_) return fail("bridge message is no known signal");
    if (!key_) return fail("bridge message lacks its key");
    if (!command_) return fail("bridge message lacks its command");
    return PageCall{*key_, *command_, Json::object(), {}, id_, std::move(reason)};
  }

 private:
  bool open() {
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return value();
  }
  // A value of a top-level member is complete: what follows names the next member.
  bool value() {
    if (depth_ == 1) member_.clear();
    return true;
  }

  std::size_t depth_ = 0;
  bool top_is_object_ = false;
  bool signal_ = false;
  std::string member_;
  std::optional<std::string> key_;
  std::optional<std::string> command_;
  std::optional<std::uint64_t> id_;
};

std::optional<unsigned> hex_unit(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned unit = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const auto digit = hex_value(text[i]);
    if (!digit) return std::nullopt;
    unit = unit * 16 + *digit;
  }
  return unit;
}

// A JavaScript string may hold a lone surrogate, which JSON can carry only as an escape that stands for no
// character. Such a message is read with U+FFFD in its place, as browsers encode such strings as UTF-8,
// rather than refused as text that is no JSON at all: the call gets its answer. Null when there is none.
std::optional<std::string> lone_surrogates_replaced(std::string_view text) {
  std::optional<std::string> copy;
  // Backslashes stand only inside strings of valid JSON; each escape is stepped over whole.
  for (std::size_t i = text.find('\\'); i != std::string_view::npos && i + 1 < text.size(); i = text.find('\\', i)) {
    const auto unit = text[i + 1] == 'u' ? hex_unit(text, i + 2) : std::nullopt;
    if (!unit) {
      i += 2;
      continue;
    }
    if (*unit >= 0xD800 && *unit <= 0xDBFF) {
      const bool escape_follows = i + 7 < text.size() && text[i + 6] == '\\' && text[i + 7] == 'u';
      const auto low = escape_follows ? hex_unit(text, i + 8) : std::nullopt;
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        i += 12;
        continue;
      }
    } else if (*unit < 0xDC00 || *unit > 0xDFFF) {
      i += 6;
      continue;
    }
    if (!copy) copy.emplace(text);
    copy->replace(i + 2, 4, "fffd");
    i += 6;
  }
  return copy;
}

// A message that breaks a bound: answered (with `reason`) only if it is still one well-formed call.
Result<PageMessage> decode_over_bound(std::string_view message_json, std::string reason) {
  TopLevelSurvey survey;
  if (!Json::sax_parse(message_json.begin(), message_json.end(), &survey)) {
    return fail("bridge message is not a JSON object");
  }
  auto call = survey.call(std::move(reason));
  if (!call) return std::unexpected(call.error());
  return std::move(*call);
}

// The whole reading of a message whose lone surrogates have been replaced.
Result<PageMessage> read_whole_message(std::string_view message_json) {
  if (message_json.size() > max_message_bytes) {
    return decode_over_bound(message_json, "message larger than " + std::to_string(max_message_bytes >> 20) + " MiB");
  }
  auto parsed = config::parse_json_noting_repeats(message_json);
  if (!parsed) {
    // The reader refuses text nested too deeply as it refuses text that is no JSON; a call among such
    // text still gets its answer.
    if (config::json_nesting_depth(message_json) > config::max_json_depth) {
      return decode_over_bound(message_json,
                               "JSON nested deeper than " + std::to_string(config::max_json_depth) + " levels");
    }
    return fail("bridge message is not a JSON object");
  }
  if (!parsed->value.is_object()) return fail("bridge message is not a JSON object");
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
                std::move(parsed->repeated_key), {}, {}};
  if (const auto id = message.find("id"); id != message.end() && id->is_number_unsigned()) {
    call.id = id->get<std::uint64_t>();
  }
  if (const auto bytes = message.find("bytes"); bytes != message.end()) {
    auto decoded = bytes->is_string() ? decode_base64(bytes->get_ref<const std::string&>())
                                      : fail("bytes payload is not base64");
    if (decoded) {
      call.payload = std::move(*decoded);
    } else {
      call.refusal = decoded.error().message;
    }
  } else if (const auto payload = message.find("payload"); payload != message.end()) {
    call.payload = std::move(*payload);
  }
  return call;
}

}  // namespace

Result<PageMessage> decode_page_message(std::string_view message_json) {
  const auto replaced = lone_surrogates_replaced(message_json);
  if (replaced) message_json = *replaced;
  if (message_json.size() <= max_message_bytes) {
    if (auto call = read_usual_call(message_json)) return std::move(*call);
  }
  return read_whole_message(message_json);
}

Result<PageMessage> decode_page_message_in_full(std::string_view message_json) {
  const auto replaced = lone_surrogates_replaced(message_json);
  return read_whole_message(replaced ? std::string_view(*replaced) : message_json);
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
