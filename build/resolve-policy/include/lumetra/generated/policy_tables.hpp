#pragma once

// What the build generates from config/permissions (see build/resolve-policy).

#include <string_view>

#include "shell/policy.hpp"

namespace lumetra::generated {

// The resolved policy and the catalogue it came from. Constant-initialised: usable from any thread at
// any time, also during static initialisation.
extern const shell::PolicyTables policy_tables;

// The body of a function whose one parameter, `lumetra`, is the page's bridge global: it adds the
// members `app`, `event`, `image`, `menu`, `path`, `tray`, `webview` and `window`, each holding one
// function per command of its group (named as in the catalogue) that calls
// `lumetra.core.invoke("plugin:<group>|<command>", args)` and returns its promise.
extern const std::string_view page_api_script;

// A whole script for every page: when `window.lumetra` exists it adds `lumetra.opener` with
// `open_url`, `reveal_item_in_dir` and `open_path`, wrapped like the members above.
extern const std::string_view plugin_api_script;

}  // namespace lumetra::generated
