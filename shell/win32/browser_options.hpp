#pragma once

// The options object the runtime reads while it creates the environment. Only the browser arguments and the
// interface version the program was written against are set; every other option keeps the runtime's
// default.

#include "win32/webview2/com_object.hpp"
#include "win32/webview2/com_ptr.hpp"
#include "win32/webview2/environment_options.hpp"

#include <string>

namespace shell::win32 {

webview2::ComPtr<webview2::ICoreWebView2EnvironmentOptions> make_browser_options(std::wstring additional_arguments);

}  // namespace shell::win32
