/*
 * Builds the browser process's command line from the window's own arguments or the defaults, plus
 * an optional proxy switch.
 */
#include "win32/browser_arguments.hpp"

namespace shell::win32 {

std::string browser_arguments(const WindowConfig& window) {
  std::string arguments = window.additional_browser_args
                              ? *window.additional_browser_args
                              : std::string(default_disabled_features) + " --autoplay-policy=no-user-gesture-required";
  if (window.proxy_url) {
    // Empty custom arguments still replace the defaults, so the switch may come first.
    if (!arguments.empty()) arguments += ' ';
    arguments += "--proxy-server=" + *window.proxy_url;
  }
  return arguments;
}

}  // namespace shell::win32
