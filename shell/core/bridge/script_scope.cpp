#include "core/bridge/script_scope.hpp"

#include "core/policy/origin.hpp"
#include "shell/json.hpp"

namespace shell::detail {

std::string scoped_to_window(std::string_view script, Platform platform, std::string_view start_url) {
  // The origins come from the shell's own configuration; written as JSON, they stay data all the same.
  Json origins = Json::array({local_origin(platform, false)});
  if (platform == Platform::windows) origins.push_back(local_origin(platform, true));
  if (auto own = origin_of(start_url); !own.empty()) origins.push_back(std::move(own));
  // A window that a page opened (a pop-up) never has the bridge, whatever its origin: an engine that gives it its
  // opener's scripts (WebKitGTK gives a related view its opener's) must not give it the shell's commands.
  std::string scoped = "if (" + origins.dump() +
                       ".indexOf(location.protocol + \"//\" + location.host) !== -1 && window.opener === null) {\n";
  scoped += script;
  scoped += "\n}\n";
  return scoped;
}

}  // namespace shell::detail
