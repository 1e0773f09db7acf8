#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

// One stored file: its key ("/" + path relative to the page folder, "/" between components) and its
// bytes as one Brotli stream.
struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> brotli;
};

// Content-security hashes of one page key.
struct PageHashes {
  std::string_view key;
  std::span<const std::string_view> hashes;
};

// The pages compiled into the executable. Entries are sorted by key in ascending byte order and keys
// are unique: lookups rely on it. The build writes tables that way (build/embed-assets); a table made
// by hand must keep to it too.
struct AssetTable {
  std::span<const AssetEntry> entries;
  std::span<const std::string_view> global_hashes;
  std::span<const PageHashes> page_hashes;
};

// The decompressed bytes stored under exactly this key (case-sensitive), or nothing. A stored value
// that is not exactly one complete Brotli stream counts as nothing. Decompresses afresh on every call.
std::optional<std::vector<std::uint8_t>> find_asset(const AssetTable& table, std::string_view key);

struct AssetResponse {
  int status = 200;
  std::string content_type;
  // Every header of the answer, Content-Type included, in the order they are sent.
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

// Answers one request of the local asset scheme. `request_url` is the address the engine asked for:
// absolute ("lumetra://localhost/x", "http://lumetra.localhost/x") or a bare path ("/x"); its scheme
// and host are not checked, the backend only routes its own scheme here. `local_origin` is the origin
// the scheme serves under, named in Access-Control-Allow-Origin. Nothing is ever read from disk.
//
// A request that finds no stored page answers status 500 with the text "asset not found: <path>".
// Thread-safe: the table is constant and nothing is cached.
AssetResponse serve_asset(const AssetTable& table, std::string_view request_url, std::string_view local_origin);

// The local asset scheme's name and the origins it serves under.
inline constexpr std::string_view asset_scheme = "lumetra";

enum class Platform { linux_gtk, windows };

// Linux: "lumetra://localhost" (use_https has no meaning there and is ignored); Windows:
// "http://lumetra.localhost", or "https://lumetra.localhost" with use_https.
std::string local_origin(Platform platform, bool use_https);

// The address a window's app page is loaded from: local origin + "/" + page path. Leading "/" of the
// page path are dropped, so "index.html" and "/index.html" give the same address.
std::string local_page_url(Platform platform, bool use_https, std::string_view page_path);

}  // namespace shell
