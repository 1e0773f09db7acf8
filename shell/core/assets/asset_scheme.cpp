#include <string>

#include "core/assets/content_type.hpp"
#include "core/assets/request_path.hpp"
#include "shell/assets.hpp"

namespace shell {
namespace {

AssetResponse response(int status, std::string_view content_type, std::string_view origin,
                       std::vector<std::uint8_t> body) {
  AssetResponse answer;
  answer.status = status;
  answer.content_type = content_type;
  // The local origin by name, never "*": other origins must not read the stored pages.
  answer.headers = {{"Access-Control-Allow-Origin", std::string{origin}}, {"Content-Type", std::string{content_type}}};
  answer.body = std::move(body);
  return answer;
}

}  // namespace

AssetResponse serve_asset(const AssetTable& table, std::string_view request_url, std::string_view local_origin) {
  const std::string path = detail::request_path(request_url);
  for (const std::string& key : detail::candidate_keys(path)) {
    if (auto bytes = find_asset(table, key)) {
      // The key that was found names the bytes served: "/about" served from "/about.html" is HTML.
      const std::string_view type = detail::content_type_of(*bytes, key);
      return response(200, type, local_origin, std::move(*bytes));
    }
  }
  const std::string text = "asset not found: " + path;
  return response(500, "text/plain", local_origin, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace shell
