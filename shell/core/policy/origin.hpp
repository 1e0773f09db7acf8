#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/assets.hpp"

namespace shell {

// What decides whether a page counts as local: the origin of the local asset scheme and the schemes
// the application registered.
struct OriginSettings {
  // The local asset scheme's origin in the form used for pages addressed with "http" and in the form
  // used for pages addressed with "https". On Windows they are "http://lumetra.localhost" and
  // "https://lumetra.localhost". On Linux the scheme is the custom "lumetra", which has no https
  // variant, so both forms are "lumetra://localhost".
  std::string http_form;
  std::string https_form;
  // The application's base URL. The front end is stored pages, not a server, so this is the local
  // origin as well.
  std::string base_url;
  // Custom URI schemes the application registered; this application registers none.
  std::vector<std::string> custom_schemes;
};

// The settings for the local asset scheme of `platform`; `use_https` picks the form of the base URL.
OriginSettings origin_settings(Platform platform, bool use_https);

// The origin of one call, from the URL that the engine reports for the calling document.
struct CallOrigin {
  bool local = false;
  std::string url;
};

// A document is local when its URL
//   1. has the scheme and host of the local origin, taking the https form when the document's scheme
//      is "https" and the http form otherwise (the port does not count here). On Linux both forms are
//      "lumetra://localhost", so this reads: scheme "lumetra" and host "localhost";
//   2. or has the scheme, host and port of the base URL;
//   3. or has the scheme of the local origin and a host whose part before the first "." is a
//      registered custom scheme.
// Schemes and hosts compare without regard to ASCII case. Anything else, including a URL without a
// host ("about:blank", "data:..."), is remote. The URL is kept either way.
CallOrigin classify_origin(std::string_view document_url, const OriginSettings& settings);

// Whether both URLs have an authority and the same scheme, host and port (scheme and host without regard
// to ASCII case). URLs without a host ("about:blank", "data:...") are never the same origin as anything.
bool same_origin(std::string_view a, std::string_view b);

// "scheme://host" or "scheme://host:port" of a URL, scheme and host in lower case; empty for a URL without
// a host ("about:blank", "data:...").
std::string origin_of(std::string_view url);

}  // namespace shell
