#pragma once

// What a failed creation of the browser environment or of a web view means: whether a new try from a new
// environment may succeed, and what the person can do about it.

#include <windows.h>

#include <string>
#include <string_view>

namespace shell::win32 {

// Tries after the first, for the environment and for each window's view.
inline constexpr unsigned creation_retries = 3;

// The data folder busy (another process starting on it), the runtime failing to start, and the runtime
// version in use removed by an update pass; a browser process already running on the data folder with
// other options (ERROR_INVALID_STATE) does not, nor does anything else.
bool worth_retrying(HRESULT result);

// "<what>: <the code's text>", then what the person can do about it, where that is known.
std::string creation_failure_text(std::string_view what, HRESULT result);

}  // namespace shell::win32
