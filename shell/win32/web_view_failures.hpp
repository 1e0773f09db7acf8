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

// Nothing for a navigation that was cancelled (by the shell, or by a newer navigation): it did not fail.
std::optional<detail::LoadFailure> load_failure_of(webview2::COREWEBVIEW2_WEB_ERROR_STATUS status);

}  // namespace shell::win32
