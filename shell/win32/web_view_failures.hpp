#pragma once

// What the runtime's reports of trouble mean to the core: a failed process of a web view, and a failed
// top-level navigation.

#include <optional>

#include "core/backend.hpp"
#include "win32/webview2/types.hpp"

namespace shell::win32 {

// Nothing for the processes whose loss leaves the page itself running (a frame's renderer, the GPU and
// utility processes, which the runtime starts again by itself).
std::optional<detail::WebProcessEnd> web_process_end_of(webview2::COREWEBVIEW2_PROCESS_FAILED_KIND kind);

// The runtime's status of a navigation that did not end in its page, in the core's words; an HTTP error
// answer (IsSuccess FALSE with the server's page shown) has no status of its own and is UNKNOWN.
detail::LoadFailure load_failure_of(webview2::COREWEBVIEW2_WEB_ERROR_STATUS status);

}  // namespace shell::win32
