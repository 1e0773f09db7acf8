// The local asset request: address to path (percent-decoding, ill-formed UTF-8), key building and the
// look-up in the program's own page table, and the Brotli decode of a stored value that is corrupt.
//
// Input: the request address, a newline, then the bytes stored under "/corrupt" in a second table.
//
// Oracle: the path is valid UTF-8, every key is "/" + non-empty components, and a request is answered 200
// with the bytes stored under one of its keys, or 500.
//
// What each key holds is decompressed once for the oracle, the program's pages once for the whole run and
// the corrupt value once per input: decoding a page is what an input costs most.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/assets/request_path.hpp"
#include "finding.hpp"
#include "generated.hpp"
#include "shell/assets.hpp"
#include "shell/json.hpp"

namespace {

bool is_utf8(const std::string& text) {
  try {
    (void)shell::Json(text).dump();
    return true;
  } catch (const shell::Json::exception&) {
    return false;
  }
}

// Every key of a table with what find_asset gives for it (nothing for a value that is not one stream).
using StoredPages = std::vector<std::pair<std::string_view, std::optional<std::vector<std::uint8_t>>>>;

StoredPages stored_pages(const shell::AssetTable& table) {
  StoredPages pages;
  for (const auto& entry : table.entries) pages.emplace_back(entry.key, shell::find_asset(table, entry.key));
  return pages;
}

void check_response(const shell::AssetTable& table, const StoredPages& pages, std::string_view url) {
  const auto answer = shell::serve_asset(table, url, "lumetra://localhost");
  FUZZ_EXPECT(answer.status == 200 || answer.status == 500, "a request is found or not");
  FUZZ_EXPECT(std::any_of(answer.headers.begin(), answer.headers.end(),
                          [&](const auto& header) {
                            return header.first == "Content-Type" && header.second == answer.content_type;
                          }),
              "an answer names its type");
  if (answer.status != 200) return;
  bool stored = false;
  for (const auto& key : shell::detail::candidate_keys(shell::detail::request_path(url))) {
    const auto page = std::find_if(pages.begin(), pages.end(), [&](const auto& entry) { return entry.first == key; });
    if (page != pages.end() && page->second) {
      stored = *page->second == answer.body;
      break;
    }
  }
  FUZZ_EXPECT(stored, "a page found is the first stored one of the request's keys");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto newline = input.find('\n');
  const std::string_view url = input.substr(0, newline);
  const std::string_view stored = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  const std::string path = shell::detail::request_path(url);
  FUZZ_EXPECT(is_utf8(path), "a request path is valid UTF-8");
  for (const auto& key : shell::detail::candidate_keys(path)) {
    FUZZ_EXPECT(!key.empty() && key.front() == '/', "a key begins with /");
    FUZZ_EXPECT(key.find("//") == std::string::npos && (key.size() == 1 || key.back() != '/'),
                "a key has no empty component");
  }
  static const StoredPages program_pages = stored_pages(lumetra::generated::asset_table);
  check_response(lumetra::generated::asset_table, program_pages, url);

  const shell::AssetEntry corrupt[] = {
      {"/corrupt", std::span(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size())}};
  const shell::AssetTable corrupt_table{corrupt, {}, {}};
  check_response(corrupt_table, stored_pages(corrupt_table), url);
  return 0;
}
