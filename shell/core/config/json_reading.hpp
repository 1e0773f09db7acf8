#pragma once

// Small readers that turn one JSON value into one typed setting, each with the error text that names
// the setting. Shared by the parsers of window definitions and of the application configuration.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/error.hpp"
#include "shell/json.hpp"
#include "shell/window_config.hpp"

namespace shell::config {

std::unexpected<Error> wrong_kind(std::string_view key, std::string_view expected);

Result<bool> read_bool(std::string_view key, const Json& value);
Result<double> read_number(std::string_view key, const Json& value);
Result<std::uint32_t> read_u32(std::string_view key, const Json& value);
Result<std::string> read_text(std::string_view key, const Json& value);
Result<Color> read_color(std::string_view key, const Json& value);

// An object whose keys must all be among `allowed` (in their only spelling).
Result<void> check_keys(std::string_view key, const Json& object, std::initializer_list<std::string_view> allowed);

}  // namespace shell::config
