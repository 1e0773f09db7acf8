#include "core/bridge/script_scope.hpp"

#include "core/policy/origin.hpp"
#include "shell/json.hpp"

namespace shell::detail {

std::string scoped_to_window(std::string_view script, Platform platform, std::string_view start_url) {
  // The origins come from the shell's own configuration; written as JSON, they stay data all the same.
  Json origins = Json::array({local_origin(platform, false)});
  if (platform == Platform::windows) origins.push_back(local_origin(platform, true));
  if (auto own = origin_of(start_url); !own.empty()) origins.push_back(std::move(own));
  std::string scoped = "if (" + origins.dump() + ".indexOf(location.protocol + \"//\" + location.host) !== -1) {\n";
  scoped += script;
  scoped += "\n}\n";
  return scoped;
}

}  // namespace shell::detail
