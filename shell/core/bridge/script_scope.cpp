#include "core/bridge/script_scope.hpp"

#include "core/policy/origin.hpp"
#include "shell/json.hpp"

namespace shell::detail {

std::string scoped_to_window(std::string_view script, Platform platform, std::string_view start_url) {
  // The origins come from the shell's own configuration; written as JSON, they stay data all the same.
  Json origins = Json::array({local_origin(platform, false)});
  if (platform == Platform::windows) origins.push_back(local_origin(platform, true));
  if (auto own = origin_of(start_url); !own.empty()) origins.push_back(std::move(own));
  // A window that a page opened (a pop-up) and can still reach gets no bridge, whatever its origin: WebKitGTK
  // gives a related view its opener's scripts. One that cannot reach its opener any more (opened with
  // "noopener", or let go of it) looks like a window of the program from here; there the bridge's end posts
  // nothing, as the shell never says the document is its window's own (bridge.js).
  std::string scoped = "if (" + origins.dump() +
                       ".indexOf(location.protocol + \"//\" + location.host) !== -1 && window.opener === null) {\n";
  scoped += script;
  scoped += "\n}\n";
  return scoped;
}

}  // namespace shell::detail
