#include "core/bridge/usual_call.hpp"

#include <cstdint>
#include <utility>

#include "core/config/strict_json.hpp"

namespace shell::detail {
namespace {

// Reads what `text` begins with, step by step; every step fails on anything but the one form it takes.
class PlainReader {
 public:
  explicit PlainReader(std::string_view text) : text_(text) {}

  bool skip(std::string_view expected) {
    if (!text_.starts_with(expected)) return false;
    text_.remove_prefix(expected.size());
    return true;
  }

  // The inside of a string of printable ASCII without escapes, up to and past its closing quote: the same
  // text whether read as JSON or as it stands.
  std::optional<std::string_view> plain_string() {
    for (std::size_t i = 0; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '"') {
        const auto inside = text_.substr(0, i);
        text_.remove_prefix(i + 1);
        return inside;
      }
      if (c < 0x20 || c > 0x7E || c == '\\') return std::nullopt;
    }
    return std::nullopt;
  }

  // A number of 1 to 15 digits without a leading zero, which JSON reads as that unsigned integer.
  std::optional<std::uint64_t> small_unsigned() {
    std::size_t digits = 0;
    std::uint64_t value = 0;
    while (digits < text_.size() && text_[digits] >= '0' && text_[digits] <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(text_[digits] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 15 || text_.front() == '0') return std::nullopt;
    text_.remove_prefix(digits);
    return value;
  }

  std::string_view rest() const { return text_; }
  bool at_end() const { return text_.empty(); }

 private:
  std::string_view text_;
};

// An object whose names and values are all plain strings, {} or {"name":"value",...} without blanks, as
// JSON.stringify writes the arguments of most calls: built as the JSON reader would build it, a repeated
// name noted. Nothing for any other text, which the JSON reader then reads.
std::optional<config::ParsedJson> read_plain_object(std::string_view text) {
  PlainReader reader(text);
  if (!reader.skip("{")) return std::nullopt;
  config::ParsedJson parsed{Json::object(), std::nullopt};
  if (reader.skip("}")) return reader.at_end() ? std::optional(std::move(parsed)) : std::nullopt;
  do {
    if (!reader.skip("\"")) return std::nullopt;
    const auto name = reader.plain_string();
    if (!name || !reader.skip(":\"")) return std::nullopt;
    const auto value = reader.plain_string();
    if (!value) return std::nullopt;
    auto [member, added] = parsed.value.get_ref<Json::object_t&>().insert_or_assign(std::string(*name), *value);
    if (!added && !parsed.repeated_key) parsed.repeated_key = member->first;
  } while (reader.skip(","));
  if (!reader.skip("}") || !reader.at_end()) return std::nullopt;
  return parsed;
}

}  // namespace

std::optional<PageCall> read_usual_call(std::string_view text) {
  PlainReader reader(text);
  if (!reader.skip(R"({"key":")")) return std::nullopt;
  const auto key = reader.plain_string();
  if (!key || !reader.skip(R"(,"id":)")) return std::nullopt;
  const auto id = reader.small_unsigned();
  if (!id || !reader.skip(R"(,"cmd":")")) return std::nullopt;
  const auto command = reader.plain_string();
  if (!command || !reader.skip(R"(,"payload":)") || !reader.rest().ends_with('}')) return std::nullopt;
  const std::string_view payload = reader.rest().substr(0, reader.rest().size() - 1);
  // The JSON reader takes a NUL byte for the end of its text: read alone, a payload would end there, where
  // the whole message would not.
  if (payload.find('\0') != std::string_view::npos) return std::nullopt;
  auto parsed = read_plain_object(payload);
  if (!parsed) {
    // The envelope is one level of nesting around the payload.
    auto read = config::parse_json_noting_repeats(payload, config::max_json_depth - 1);
    if (!read) return std::nullopt;
    parsed = std::move(*read);
  }
  return PageCall{std::string(*key), std::string(*command), std::move(parsed->value), std::move(parsed->repeated_key),
                  *id, {}};
}

}  // namespace shell::detail
