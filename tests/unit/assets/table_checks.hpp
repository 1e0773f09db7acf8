#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "shell/assets.hpp"

namespace lumetra::testing {

// The window size a Brotli stream declares in its header, in bits; 0 for an empty or reserved header.
int declared_window_bits(std::span<const std::uint8_t> stream);

// Expects the table to hold exactly the files of `folder`, keyed "/" + relative path, in ascending byte
// order of the keys, each stream declaring a 22-bit window and decoding to the file byte for byte, and
// both hash lists to be empty.
void expect_table_holds_folder(const shell::AssetTable& table, const std::filesystem::path& folder);

}  // namespace lumetra::testing
