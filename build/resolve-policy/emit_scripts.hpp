#pragma once

#include <string>

#include "catalogue.hpp"

namespace resolve_policy {

// The page-side wrappers of the built-in groups that have a page member: the body of a function whose
// parameter `lumetra` is the bridge global.
std::string emit_page_api(const Catalogue& catalogue);

// One self-contained script adding the members of the plug-in groups, only where `window.lumetra` exists.
std::string emit_plugin_api(const Catalogue& catalogue);

// A C++ source defining lumetra::generated::page_api_script and plugin_api_script with these texts.
std::string emit_script_sources(const std::string& page_api, const std::string& plugin_api);

}  // namespace resolve_policy
