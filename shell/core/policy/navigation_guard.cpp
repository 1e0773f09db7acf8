/*
 * Decides where a document may lead and whether it has the bridge, judging by the URLs alone.
 * navigation_allowed looks at the target first and examines the asking document only when the
 * target is local.
 */
#include "core/policy/navigation_guard.hpp"

namespace shell {
namespace {

// Only the URL's letters are folded, so `scheme` must be given in lower case. The size test keeps
// the look at the colon in range.
bool has_scheme(std::string_view url, std::string_view scheme) {
  if (url.size() <= scheme.size() || url[scheme.size()] != ':') return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    const char c = url[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != scheme[i]) return false;
  }
  return true;
}

}  // namespace

bool addresses_local_pages(std::string_view url, const OriginSettings& settings) {
  return has_scheme(url, asset_scheme) || classify_origin(url, settings).local;
}

bool navigation_allowed(std::string_view from_document_url, std::string_view target_url, std::string_view start_url,
                        const OriginSettings& settings) {
  if (!addresses_local_pages(target_url, settings)) return true;
  const std::string_view from = from_document_url.empty() ? start_url : from_document_url;
  return classify_origin(from, settings).local;
}

bool bridge_reaches(std::string_view document_url, std::string_view start_url, const OriginSettings& settings) {
  return classify_origin(document_url, settings).local || same_origin(document_url, start_url);
}

}  // namespace shell
