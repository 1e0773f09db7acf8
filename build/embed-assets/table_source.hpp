#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace embed_assets {

struct StoredFile {
  std::string key;  // "/" + path relative to the page folder
  std::vector<std::uint8_t> brotli;
  std::size_t original_size = 0;
};

// Plain C++ that compiles for any target: `namespace <qualified_namespace> { extern const
// ::shell::AssetTable <name>; }` defined over constant arrays, with the entries in ascending byte order
// of their keys (the order `files` must already have) and both hash lists empty.
std::string table_source(const std::vector<StoredFile>& files, const std::string& qualified_namespace,
                         const std::string& name);

}  // namespace embed_assets
