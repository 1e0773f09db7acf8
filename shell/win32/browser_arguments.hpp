#pragma once

// The command line the web view runtime's browser process starts with.

#include <string>

#include "shell/window_config.hpp"

namespace shell::win32 {

// Features that would open windows or reach out on their own: the runtime's own UI for some web APIs,
// its PDF viewer UI and SmartScreen.
inline constexpr char default_disabled_features[] = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";

// The definition's additionalBrowserArgs when it has them, else the disabled features followed by the
// autoplay policy that lets media play without a gesture; a proxy address is appended as the runtime's
// proxy switch.
std::string browser_arguments(const WindowConfig& window);

}  // namespace shell::win32
