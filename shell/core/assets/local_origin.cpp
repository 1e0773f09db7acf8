#include <string>

#include "shell/assets.hpp"

namespace shell {

std::string local_origin(Platform platform, bool use_https) {
  // On Windows the pages are served under http(s) with a host named after the scheme, and
  // use_https picks which of the two origins the windows' pages get.
  if (platform == Platform::linux_gtk) {
    return std::string{asset_scheme} + "://localhost";
  }
  return std::string{use_https ? "https" : "http"} + "://" + std::string{asset_scheme} + ".localhost";
}

std::string local_page_url(Platform platform, bool use_https, std::string_view page_path) {
  while (page_path.starts_with('/')) {
    page_path.remove_prefix(1);
  }
  return local_origin(platform, use_https) + "/" + std::string{page_path};
}

}  // namespace shell
