#pragma once

#include <string>
#include <vector>

#include "shell/app_config.hpp"
#include "shell/assets.hpp"

namespace shell::detail {

// Where a page script runs: in the page's own script world, or (Linux) in the shell's, a world of its own
// that shares the document with the page's and nothing else.
enum class ScriptWorld { page, shell };

struct PageScript {
  ScriptWorld world = ScriptWorld::page;
  std::string source;
};

// The scripts every top-level document gets before its own, in order, with this launch's bridge key: the
// bridge with the shell's script interfaces, then the URL-opening functions, then (only when the
// configuration asks for it) the script that freezes Object.prototype. On Linux the bridge is two scripts:
// its end with the key and the engine's transport, in the shell's world, and the page's end.
std::vector<PageScript> make_page_scripts(const std::string& bridge_key, Platform platform, const Context& context);

}  // namespace shell::detail
