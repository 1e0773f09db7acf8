/*
 * Finds an asset by binary search, so entries must be sorted by key; a missing key and a corrupt
 * Brotli stream both yield nullopt.
 */
#include <algorithm>

#include "core/assets/brotli_stream.hpp"
#include "shell/assets.hpp"

namespace shell {

std::optional<std::vector<std::uint8_t>> find_asset(const AssetTable& table, std::string_view key) {
  const auto found = std::ranges::lower_bound(table.entries, key, {}, &AssetEntry::key);
  if (found == table.entries.end() || found->key != key) {
    return std::nullopt;
  }
  return detail::brotli_decompress(found->brotli);
}

}  // namespace shell
