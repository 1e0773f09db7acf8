#pragma once

// The permission catalogue as the product defines it, written out independently of the data files so
// that the tests compare the generated tables against it.

#include <array>
#include <cstddef>
#include <string_view>

namespace policy_test {

struct GroupFacts {
  std::string_view identifier;
  std::string_view plugin;
  std::size_t commands;
  // The default set's commands are the group's first ones, in this number.
  std::size_t default_commands;
};

inline constexpr std::array<GroupFacts, 11> catalogue_groups{{
    {"core", "", 0, 0},
    {"core:app", "app", 14, 7},
    {"core:event", "event", 4, 4},
    {"core:image", "image", 5, 5},
    {"core:menu", "menu", 22, 22},
    {"core:path", "path", 8, 8},
    {"core:resources", "resources", 1, 1},
    {"core:tray", "tray", 11, 11},
    {"core:webview", "webview", 18, 4},
    {"core:window", "window", 76, 26},
    {"opener", "opener", 3, 2},
}};

inline constexpr std::size_t total_commands = 162;
inline constexpr std::size_t total_permissions = 325;
inline constexpr std::size_t allowed_commands = 90;

}  // namespace policy_test
