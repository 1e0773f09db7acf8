/*
 * Reads a folder into a map from key to bytes and compares an asset table with it: first the list
 * of keys, then each entry's declared window and decoded content. The window size is worked out
 * from the first byte of the stream alone, without decoding. Failures are reported through
 * GoogleTest, so the comparison has to be called from a running test.
 */
#include "table_checks.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace lumetra::testing {
namespace {

// The buffer gets the file's size first, so a read that comes up short sets the stream's fail
// state and the expectation reports it. An empty file reads zero bytes and passes.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(in) << "cannot read " << path;
  return bytes;
}

// std::map orders std::string keys by unsigned bytes, the order the table must have.
std::map<std::string, std::vector<std::uint8_t>> files_by_key(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) {
      std::string key(1, '/');
      // generic_string writes forward slashes on every platform, so the keys match the table's on
      // Windows too.
      key += item.path().lexically_relative(folder).generic_string();
      files[key] = read_bytes(item.path());
    }
  }
  return files;
}

}  // namespace

// The header's first bits, least significant first (RFC 7932, 9.1): 0 means 16; otherwise three bits n
// give 17 + n, and n = 0 is followed by three bits m giving 8 + m, or 17 for m = 0 (m = 1 is reserved).
int declared_window_bits(std::span<const std::uint8_t> stream) {
  if (stream.empty()) {
    return 0;
  }
  const unsigned first = stream.front();
  if ((first & 1U) == 0) {
    return 16;
  }
  // For 0x1B, binary 00011011, the lowest bit is set and the next three are 101, so n is 5 and the
  // window is 22 bits.
  const auto n = static_cast<int>((first >> 1U) & 7U);
  if (n != 0) {
    return 17 + n;
  }
  // For 0x21 n is 0 and m is 2, giving 10 bits; for 0x11 m is 1, the reserved value, giving 0.
  const auto m = static_cast<int>((first >> 4U) & 7U);
  if (m == 1) {
    return 0;
  }
  return m == 0 ? 17 : 8 + m;
}

void expect_table_holds_folder(const shell::AssetTable& table, const std::filesystem::path& folder) {
  const auto files = files_by_key(folder);
  std::vector<std::string> file_keys;
  for (const auto& [key, bytes] : files) {
    file_keys.push_back(key);
  }
  std::vector<std::string> table_keys;
  for (const shell::AssetEntry& entry : table.entries) {
    table_keys.emplace_back(entry.key);
  }
  EXPECT_EQ(table_keys, file_keys) << "keys and their order";

  for (const shell::AssetEntry& entry : table.entries) {
    SCOPED_TRACE(std::string{entry.key});
    EXPECT_EQ(declared_window_bits(entry.brotli), 22);
    const auto file = files.find(std::string{entry.key});
    const auto stored = shell::find_asset(table, entry.key);
    ASSERT_TRUE(stored.has_value());
    // A key without a file has already failed the key comparison above, so only the content check
    // is skipped here.
    if (file != files.end()) {
      EXPECT_TRUE(*stored == file->second) << "stored bytes differ from the file";
    }
  }
  EXPECT_TRUE(table.global_hashes.empty());
  EXPECT_TRUE(table.page_hashes.empty());
}

}  // namespace lumetra::testing
