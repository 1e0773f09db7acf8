/*
 * Writes the recovery page's address, recognises that address in a window, and judges the return
 * address inside it. The query carries everything between these steps: recovery_page_url() puts in
 * `reason` and `to`, shown_recovery_reason() reads the first back, and return_address_allowed()
 * checks the second. Writer and reader share reason_name(), so their spellings can't drift apart.
 * Nothing here keeps state.
 */
#include "core/app/recovery_page.hpp"

#include <optional>

#include "core/assets/percent_decoding.hpp"
#include "core/policy/origin.hpp"

namespace shell::detail {
namespace {

// Escapes all but letters, digits and -_.~ so that a return address with its own "&", "=" or "#"
// stays one query value.
std::string percent_encode(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Plain char may be signed; without the cast a byte of 0x80 or more could be negative and
    // index outside `hex`.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '_' || byte == '.' || byte == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      // The high half goes first: "/" is 0x2F, so it becomes %2F.
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    }
  }
  return out;
}

bool http_or_https(std::string_view url) { return url.starts_with("http://") || url.starts_with("https://"); }

}  // namespace

std::string_view reason_name(RecoveryReason reason) {
  switch (reason) {
    case RecoveryReason::offline: return "offline";
    case RecoveryReason::refused: return "refused";
    case RecoveryReason::certificate: return "certificate";
    case RecoveryReason::timed_out: return "timed-out";
    case RecoveryReason::unreachable: return "unreachable";
    case RecoveryReason::crashed: return "crashed";
  }
  return "unreachable";
}

std::string_view describe(WebProcessEnd why) {
  switch (why) {
    case WebProcessEnd::crashed: return "crashed";
    case WebProcessEnd::memory_limit: return "exceeded its memory limit";
    case WebProcessEnd::terminated: return "was terminated";
    case WebProcessEnd::unresponsive: return "stopped responding";
    case WebProcessEnd::browser_exited: return "ended with the browser process";
  }
  return "ended";
}

std::string_view describe(LoadFailure why) {
  switch (why) {
    case LoadFailure::host_not_found: return "host not found";
    case LoadFailure::connection_failed: return "no connection";
    case LoadFailure::connection_refused: return "connection refused";
    case LoadFailure::connection_reset: return "connection reset";
    case LoadFailure::timed_out: return "timed out";
    case LoadFailure::certificate: return "certificate problem";
    case LoadFailure::network_gone: return "no network";
    case LoadFailure::cancelled: return "cancelled";
    case LoadFailure::aborted: return "stopped";
    case LoadFailure::authentication_required: return "credentials asked for";
    case LoadFailure::http_error: return "an error page of the server";
    case LoadFailure::unknown: return "no reason given";
  }
  return "failed";
}

std::string recovery_page_url(std::string_view local_origin, RecoveryReason reason, std::string_view return_to) {
  return std::string(local_origin) + "/" + std::string(recovery_page) + "?reason=" + std::string(reason_name(reason)) +
         "&to=" + percent_encode(return_to);
}

std::optional<RecoveryReason> shown_recovery_reason(std::string_view url, std::string_view local_origin) {
  const std::string page = std::string(local_origin) + "/" + std::string(recovery_page);
  // The character after the page's name must be "?" or nothing, so a longer name that merely
  // begins the same doesn't match.
  if (!url.starts_with(page) || (url.size() > page.size() && url[page.size()] != '?')) return std::nullopt;
  for (const auto reason : {RecoveryReason::offline, RecoveryReason::refused, RecoveryReason::certificate,
                            RecoveryReason::timed_out, RecoveryReason::unreachable, RecoveryReason::crashed}) {
    const std::string parameter = "reason=" + std::string(reason_name(reason));
    const auto at = url.find(parameter);
    const auto end = at + parameter.size();
    // The npos test comes first because `at` and `end` mean nothing without a match. The
    // delimiters on both sides demand a whole parameter; a "reason=" inside `to` was written as
    // "reason%3D" and can't match.
    if (at != std::string_view::npos && (url[at - 1] == '?' || url[at - 1] == '&') &&
        (end == url.size() || url[end] == '&' || url[end] == '#')) {
      return reason;
    }
  }
  // It is the recovery page all the same, so an absent or unknown reason gets the general one
  // instead of nullopt.
  return RecoveryReason::unreachable;
}

// Passes a request without a `to`, since there is nothing to judge. Otherwise `to` is decoded,
// screened byte by byte, and must then share an origin with the local pages or with one of the
// remote origins.
bool return_address_allowed(std::string_view request_url, std::string_view local_origin,
                            const std::vector<std::string>& remote_origins) {
  const auto query_at = request_url.find('?');
  if (query_at == std::string_view::npos) return true;
  std::string_view query = request_url.substr(query_at + 1);
  query = query.substr(0, query.find('#'));
  std::optional<std::string> to;
  while (!query.empty()) {
    const auto end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    const std::string_view name = pair.substr(0, pair.find('='));
    // The name is decoded before comparing, so "t%6F" counts as `to` as well and can't slip by as
    // a different parameter.
    if (percent_decode_utf8(name) != "to") continue;
    if (to) return false;  // which of two would a reader take?
    const std::string_view value = name.size() < pair.size() ? pair.substr(name.size() + 1) : std::string_view{};
    std::string decoded;
    // URLSearchParams reads "+" as a space.
    for (const char c : value) decoded += c == '+' ? ' ' : c;
    // Decoding follows the replacement of "+", so an encoded plus (%2B) remains a plus.
    to = percent_decode_utf8(decoded);
  }
  if (!to) return true;
  // Readers of addresses differ on backslashes, user names, blanks and controls; an address of ours has none
  // (an engine's address is encoded, and "@" stands only in its path or query).
  const auto scheme_end = to->find("://");
  const auto authority_end = scheme_end == std::string::npos ? 0 : to->find_first_of("/?#", scheme_end + 3);
  for (std::size_t i = 0; i < to->size(); ++i) {
    const auto byte = static_cast<unsigned char>((*to)[i]);
    if (byte <= 0x20 || byte >= 0x7f || byte == '\\') return false;
    if (byte == '@' && i < authority_end) return false;
  }
  if (same_origin(*to, std::string(local_origin) + "/")) return true;
  // Tested after the local origin, which may use a scheme of its own; a remote page must be http
  // or https.
  if (!http_or_https(*to)) return false;
  for (const auto& remote : remote_origins) {
    if (same_origin(*to, remote)) return true;
  }
  return false;
}

}  // namespace shell::detail
