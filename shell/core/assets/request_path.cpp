/*
 * Turns a request address into the table keys under which its file may be stored. The address is
 * first cut down to a decoded path, which then yields four keys for the caller to try in order.
 * Keys begin with "/" and have no empty components, so differently written paths meet at the same
 * entry.
 */
#include "core/assets/request_path.hpp"

#include "core/assets/percent_decoding.hpp"

namespace shell::detail {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_scheme_char(char c) { return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// The address without "scheme:" and, when one follows, without "//host". A bare path passes unchanged.
std::string_view without_scheme_and_host(std::string_view address) {
  std::size_t scheme_end = 0;
  if (!address.empty() && is_alpha(address.front())) {
    scheme_end = 1;
    while (scheme_end < address.size() && is_scheme_char(address[scheme_end])) {
      ++scheme_end;
    }
  }
  // Text without a colon right after the scheme characters is a bare path: in "docs/a:b" the scan
  // stops at the slash.
  if (scheme_end == 0 || scheme_end >= address.size() || address[scheme_end] != ':') {
    return address;
  }
  std::string_view rest = address.substr(scheme_end + 1);
  if (rest.starts_with("//")) {
    const std::size_t path_start = rest.find('/', 2);
    rest = path_start == std::string_view::npos ? std::string_view{} : rest.substr(path_start);
  }
  return rest;
}

// Empty components are dropped, so "a//b/" gives "/a/b"; "." and ".." are kept as ordinary names.
void append_key_components(std::string& key, std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    if (end > start) {
      key.push_back('/');
      key.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
}

std::string key_of(std::string_view path) {
  std::string key;
  key.reserve(path.size() + 1);
  append_key_components(key, path);
  if (key.empty()) {
    key.push_back('/');
  }
  return key;
}

}  // namespace

std::string request_path(std::string_view request_url) {
  // Query and fragment are cut before decoding, so an encoded "%3F" stays in the path as a
  // question mark.
  std::string_view address = request_url.substr(0, request_url.find_first_of("?#"));
  address = without_scheme_and_host(address);
  if (address.ends_with('/')) {
    address.remove_suffix(1);
  }
  std::string path = percent_decode_utf8(address);
  if (path.empty()) {
    return "index.html";
  }
  if (path.front() == '/') {
    path.erase(0, 1);
  }
  return path;
}

// "about" gives "/about", "/about.html", "/about/index.html" and "/index.html". The last makes an
// unknown path fall back to the start page.
std::array<std::string, 4> candidate_keys(std::string_view path) {
  const std::string text{path};
  return {key_of(text), key_of(text + ".html"), key_of(text + "/index.html"), key_of("index.html")};
}

}  // namespace shell::detail
