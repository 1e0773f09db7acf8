#pragma once

// The undocumented export of EmbeddedBrowserWebView.dll that starts environment creation. Known only from
// independent reimplementations of Microsoft's loader, which agree on it; it has no Microsoft header.

#include "win32/webview2/environment.hpp"

#include <cstdint>

namespace shell::win32::webview2 {

inline constexpr char create_environment_export[] = "CreateWebViewEnvironmentWithOptionsInternal";

enum RuntimeKind : std::int32_t {
  installed_runtime = 0,  // found through the registry or an installed package
  embedded_runtime = 1,   // a fixed-version folder that the program names itself
};

// The first argument's meaning is unknown; every known caller passes true. The result arrives later, on
// the calling thread, through `handler`.
using CreateEnvironmentEntry =
    HRESULT(STDMETHODCALLTYPE*)(bool unknown, RuntimeKind kind, PCWSTR userDataFolder, IUnknown* environmentOptions,
                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace shell::win32::webview2
