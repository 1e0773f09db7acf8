#include <gtest/gtest.h>

#include "lumetra_assets.hpp"
#include "table_checks.hpp"

namespace {

// The program's own table, made from the page folder by the build.
TEST(PageTable, HoldsThePageFolderByteForByte) {
  lumetra::testing::expect_table_holds_folder(lumetra::generated::asset_table, LUMETRA_PAGE_FOLDER);
  EXPECT_TRUE(shell::find_asset(lumetra::generated::asset_table, "/index.html").has_value());
}

}  // namespace
