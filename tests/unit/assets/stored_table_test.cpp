#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "asset_fixture_site.hpp"
#include "table_checks.hpp"

namespace {

using lumetra::fixtures::site_table;

TEST(StoredTable, KeysAreRelativePathsInByteOrder) {
  // A folder walk would put "/a/b/c.css" before "/a-b.txt"; bytes put "-" and "." before "/", and
  // capitals before small letters.
  const std::vector<std::string> expected = {"/Z.json",    "/a-b.txt",         "/a.txt",     "/a/b/c.css",
                                             "/about.html", "/docs/index.html", "/index.html"};
  std::vector<std::string> keys;
  for (const shell::AssetEntry& entry : site_table.entries) {
    keys.emplace_back(entry.key);
  }
  EXPECT_EQ(keys, expected);
}

// Every file, the empty one and the 8-byte one included, is stored as one stream with a 22-bit window
// that gives back the file byte for byte; HTML passes through unchanged.
TEST(StoredTable, HoldsEveryFileOfItsFolder) {
  lumetra::testing::expect_table_holds_folder(site_table, LUMETRA_FIXTURE_SITE_FOLDER);
}

TEST(StoredTable, WindowBitsAreReadFromTheStreamHeader) {
  struct Case {
    std::uint8_t first_byte;
    int bits;
  };
  // 0x06 is what the one-shot encoder writes for an empty file; 0x1B and 0x0B open 22-bit streams.
  for (const Case& c : {Case{0x06, 16}, Case{0x1B, 22}, Case{0x0B, 22}, Case{0x0F, 24}, Case{0x01, 17},
                        Case{0x21, 10}, Case{0x11, 0}}) {
    const std::array<std::uint8_t, 1> header{c.first_byte};
    EXPECT_EQ(lumetra::testing::declared_window_bits(header), c.bits) << int{c.first_byte};
  }
}

TEST(FindAsset, LooksUpTheExactKey) {
  EXPECT_TRUE(shell::find_asset(site_table, "/index.html").has_value());
  EXPECT_TRUE(shell::find_asset(site_table, "/a-b.txt").has_value());
  for (const char* key : {"/INDEX.HTML", "index.html", "/index.htm", "/a/b", "/", ""}) {
    EXPECT_FALSE(shell::find_asset(site_table, key).has_value()) << key;
  }
  EXPECT_FALSE(shell::find_asset(shell::AssetTable{}, "/index.html").has_value());
}

}  // namespace
