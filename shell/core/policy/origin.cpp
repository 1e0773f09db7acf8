/*
 * Splits URLs into scheme, host and port and decides from these whether a document is local.
 * read_authority does the parsing for the other functions. When it yields nothing, classify_origin
 * reports a remote page, same_origin says false and origin_of returns an empty string. Scheme and
 * host are lower-cased there, so later comparisons are plain string equality.
 */
#include "core/policy/origin.hpp"

#include <algorithm>
#include <optional>

namespace shell {
namespace {

struct Authority {
  std::string scheme;  // lower case
  std::string host;    // lower case
  std::string port;    // empty when the URL names none
};

// Folds ASCII letters only, so the result does not depend on the locale and other bytes pass
// unchanged.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

bool is_scheme_char(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return letter;
  return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Scheme, host and port of "scheme://[user@]host[:port][/...]"; nothing for a URL without an authority.
std::optional<Authority> read_authority(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!is_scheme_char(url[i], i == 0)) return std::nullopt;
  }
  // Also covers a colon at the very end, where substr gives an empty view. Past this test colon +
  // 3 is within the URL.
  if (url.substr(colon + 1, 2) != "//") return std::nullopt;
  auto authority = url.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // The part before the last "@" is user information and never the host.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);

  std::string_view host = authority;
  std::string_view port;
  // A bracketed IPv6 host has colons of its own, so the port is looked for only behind the
  // bracket. The brackets stay part of the host.
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    if (authority.size() > close + 1) {
      if (authority[close + 1] != ':') return std::nullopt;
      port = authority.substr(close + 2);
    }
  } else if (const auto port_colon = authority.find(':'); port_colon != std::string_view::npos) {
    host = authority.substr(0, port_colon);
    port = authority.substr(port_colon + 1);
  }
  return Authority{lower(url.substr(0, colon)), lower(host), std::string(port)};
}

}  // namespace

OriginSettings origin_settings(Platform platform, bool use_https) {
  return OriginSettings{
      local_origin(platform, false), local_origin(platform, true), local_origin(platform, use_https), {}};
}

CallOrigin classify_origin(std::string_view document_url, const OriginSettings& settings) {
  CallOrigin origin{false, std::string(document_url)};
  const auto page = read_authority(document_url);
  if (!page) return origin;

  // The page is held against the local form that has its own scheme, so both forms count as local
  // whichever one the shell uses.
  const auto local = read_authority(page->scheme == "https" ? settings.https_form : settings.http_form);
  if (local && page->scheme == local->scheme && page->host == local->host) {
    origin.local = true;
    return origin;
  }

  // Here the port must agree as well. A base URL that cannot be read matches nothing.
  const auto base = read_authority(settings.base_url);
  if (base && page->scheme == base->scheme && page->host == base->host && page->port == base->port) {
    origin.local = true;
    return origin;
  }

  if (local && page->scheme == local->scheme) {
    // The label is the host up to its first dot: "app" for "app.localhost". Without a dot, find
    // gives npos and the whole host is the label.
    const auto label = std::string_view(page->host).substr(0, page->host.find('.'));
    origin.local = std::any_of(settings.custom_schemes.begin(), settings.custom_schemes.end(),
                               [&](const std::string& scheme) { return lower(scheme) == label; });
  }
  return origin;
}

bool same_origin(std::string_view a, std::string_view b) {
  const auto first = read_authority(a);
  const auto second = read_authority(b);
  return first && second && !first->host.empty() && first->scheme == second->scheme &&
         first->host == second->host && first->port == second->port;
}

std::string origin_of(std::string_view url) {
  const auto authority = read_authority(url);
  if (!authority || authority->host.empty()) return {};
  return authority->scheme + "://" + authority->host + (authority->port.empty() ? "" : ":" + authority->port);
}

}  // namespace shell
