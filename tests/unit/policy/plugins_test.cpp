/*
 * Calls the built-in plug-ins directly through call_plugin, with a small context and no window. It
 * covers which plug-in names exist, the app commands that return data, and the errors of commands
 * that cannot run here. Failures arrive as error values with a message, and the tests compare that
 * text, so rewording an error means changing the tables here too.
 */
#include "core/plugins/plugins.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "shell/shell_version.hpp"

namespace {

// An empty span means that there is no icon, and default_window_icon then answers null.
shell::Context make_context(std::span<const std::uint8_t> icon) {
  shell::Context context;
  context.config.identity = {"Lumetra", "1.0.0", "app.lumetra.study"};
  context.default_window_icon = icon;
  return context;
}

TEST(Plugins, BuiltInPluginsArePresentAndOpenerIsNot) {
  for (const auto name : {"app", "event", "image", "menu", "path", "resources", "tray", "webview", "window"}) {
    EXPECT_TRUE(shell::has_plugin(name)) << name;
  }
  // Names match exactly, capitals included, and core is a permission group rather than a plug-in.
  // Although opener has a group in the catalogue, it is not among the built-in plug-ins.
  for (const auto name : {"opener", "", "App", "core"}) EXPECT_FALSE(shell::has_plugin(name)) << name;
  const auto answer = shell::call_plugin(make_context({}), "opener", "open_url", shell::Json::object());
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().message, "plugin opener not found");
}

TEST(Plugins, ApplicationInformation) {
  const auto context = make_context({});
  // The shell version is read from its constant so that a new version needs no change here, while
  // name, version and identifier repeat what make_context sets.
  const std::pair<std::string_view, shell::Json> cases[] = {
      {"name", "Lumetra"},
      {"version", "1.0.0"},
      {"shell_version", std::string(shell::shell_version)},
      {"identifier", "app.lumetra.study"},
      {"default_window_icon", nullptr},
  };
  for (const auto& [command, expected] : cases) {
    const auto answer = shell::call_plugin(context, "app", command, shell::Json::object());
    // The text after << is evaluated just when the assertion fails, so error() is not read from an
    // answer that holds a value.
    ASSERT_TRUE(answer.has_value()) << command << ": " << answer.error().message;
    EXPECT_EQ(*answer, expected) << command;
  }
}

TEST(Plugins, DefaultWindowIconAsRgba) {
  std::array<std::uint8_t, shell::window_icon_bytes> icon{};
  // Values wrap at 256: byte 37 would be 259 and becomes 3. As 7 is odd, 256 neighbouring bytes
  // are all different, so shifted bytes or swapped colour channels show up.
  for (std::size_t i = 0; i < icon.size(); ++i) icon[i] = static_cast<std::uint8_t>(i * 7);
  // Sends empty bytes instead of a JSON object; the command needs no arguments and must answer
  // with either kind of payload.
  const auto answer = shell::call_plugin(make_context(icon), "app", "default_window_icon", shell::Bytes{});
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ((*answer)["width"], 32);
  EXPECT_EQ((*answer)["height"], 32);
  const auto& rgba = (*answer)["rgba"];
  ASSERT_EQ(rgba.size(), icon.size());
  // Asserts so that a shifted array stops at the first wrong byte instead of reporting thousands.
  for (std::size_t i = 0; i < icon.size(); ++i) ASSERT_EQ(rgba[i].get<int>(), icon[i]) << "byte " << i;
}

// With `names_key` empty, `error` is the complete message. Otherwise it is just the beginning,
// because the rest comes from the window parser and is checked for the offending key alone.
struct FailingCall {
  std::string_view plugin;
  std::string_view command;
  shell::Payload payload;
  std::string_view error;
  // For the window parser's own errors: the key the error must name after the prefix `error`.
  std::string_view names_key = {};
};

TEST(Plugins, CommandsThatDoNothingHereSaySo) {
  // The options are parsed before the command is turned down. A valid definition, one with a
  // hyphenated key such as min-width included, gets as far as "is not available", while an unknown
  // key, a missing label or a wrong type is reported as an invalid argument. Missing options and a
  // bytes payload give the same message.
  const FailingCall cases[] = {
      {"window", "set_size", shell::Json{{"value", {{"width", 10}, {"height", 10}}}},
       "command plugin:window|set_size is not available"},
      {"app", "bundle_type", shell::Json::object(), "command plugin:app|bundle_type is not available"},
      {"resources", "close", shell::Json{{"rid", 1}}, "command plugin:resources|close is not available"},
      {"window", "create", shell::Json{{"options", {{"label", "second"}}}},
       "command plugin:window|create is not available"},
      {"webview", "create_webview_window", shell::Json{{"options", {{"label", "second"}, {"min-width", 300}}}},
       "command plugin:webview|create_webview_window is not available"},
      {"window", "create", shell::Json{{"options", {{"label", "second"}, {"colour", "red"}}}},
       "invalid args `options` for command `plugin:window|create`: ", "colour"},
      {"webview", "create_webview", shell::Json{{"options", {{"title", "no label"}}}},
       "invalid args `options` for command `plugin:webview|create_webview`: ", "label"},
      {"window", "create", shell::Json{{"options", {{"label", "second"}, {"width", "wide"}}}},
       "invalid args `options` for command `plugin:window|create`: ", "width"},
      {"window", "create", shell::Json::object(),
       "invalid args `options` for command `plugin:window|create`: expected a window definition object"},
      {"window", "create", shell::Bytes{1, 2, 3},
       "invalid args `options` for command `plugin:window|create`: expected a window definition object"},
  };
  const auto context = make_context({});
  for (const auto& call : cases) {
    const auto answer = shell::call_plugin(context, call.plugin, call.command, call.payload);
    ASSERT_FALSE(answer.has_value()) << call.plugin << "|" << call.command;
    const auto& message = answer.error().message;
    if (call.names_key.empty()) {
      EXPECT_EQ(message, call.error);
    } else {
      EXPECT_TRUE(message.starts_with(call.error)) << message;
      // Built by append: operator+ on a literal draws g++ 12's -Wrestrict at -O3.
      const std::string quoted = std::string("`").append(call.names_key).append("`");
      // The search starts after the prefix, which has backquoted words of its own. The quotes
      // around the key make sure that it is named as a key and does not just occur inside another
      // word.
      EXPECT_NE(message.find(quoted, call.error.size()), std::string::npos) << message;
    }
  }
}

}  // namespace
