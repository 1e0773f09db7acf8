/*
 * Builds the page scripts for one platform with a fixed key and reduces each script to its world
 * and whether its source contains that key. The tests compare the list as a whole, so a script
 * added, dropped or moved fails just as the key turning up in the wrong world does.
 */
#include "core/bridge/page_scripts.hpp"

#include <gtest/gtest.h>

namespace {

using shell::detail::ScriptWorld;

constexpr std::string_view key = "0123456789abcdef0123456789abcdef";

// Both interface scripts and the prototype freeze are set, so the expected lists describe that
// configuration; neither script text contains the key itself.
shell::Context context_with_interfaces() {
  shell::Context context;
  context.page_api_script = "lumetra.extra = 1;";
  context.plugin_api_script = "window.lumetra.opener = {};";
  context.config.security.freeze_prototype = true;
  return context;
}

// The worlds of the scripts in order, and which of them carry the key.
std::vector<std::pair<ScriptWorld, bool>> worlds_and_keys(shell::Platform platform) {
  std::vector<std::pair<ScriptWorld, bool>> found;
  for (const auto& script : shell::detail::make_page_scripts(std::string(key), platform, context_with_interfaces()))
    found.emplace_back(script.world, script.source.find(key) != std::string::npos);
  return found;
}

TEST(BridgeScripts, OnLinuxTheKeyIsOnlyInTheShellsOwnWorld) {
  const std::vector<std::pair<ScriptWorld, bool>> expected{
      {ScriptWorld::shell, true}, {ScriptWorld::page, false}, {ScriptWorld::page, false}, {ScriptWorld::page, false}};
  EXPECT_EQ(worlds_and_keys(shell::Platform::linux_gtk), expected);
}

TEST(BridgeScripts, OnWindowsTheBridgeIsOneScriptInThePagesWorld) {
  const std::vector<std::pair<ScriptWorld, bool>> expected{
      {ScriptWorld::page, true}, {ScriptWorld::page, false}, {ScriptWorld::page, false}};
  EXPECT_EQ(worlds_and_keys(shell::Platform::windows), expected);
}

}  // namespace
