#pragma once

// What the build generates from config/, dist/ and icons/ and compiles into the program.

#include <array>
#include <cstdint>
#include <string_view>

#include "shell/assets.hpp"

namespace lumetra::generated {

// config/app.json, checked at build time by the same parser that reads it at start.
extern const std::string_view app_config_json;
// Every file of dist/, Brotli-compressed.
extern const shell::AssetTable asset_table;

}  // namespace lumetra::generated
