/*
 * Builds a WindowConfig from a JSON object by looking up each of its keys in a table. A table
 * entry ties a key and its other spellings to a function made from the assign template, which
 * joins one value reader to one WindowConfig member. parse_window_config walks through the
 * definition, finds the entry for each key, refuses a setting given twice and lets the entry store
 * the value. Settings not given keep the defaults of WindowConfig; only the label is compulsory. A
 * new setting needs a member, a reader for its type and a line in the table.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "core/config/json_reading.hpp"
#include "shell/config_parser.hpp"

namespace shell {
namespace {

using config::read_bool;
using config::read_color;
using config::read_number;
using config::read_text;
using config::read_u32;
using config::wrong_kind;

using FieldReader = Result<void> (*)(std::string_view key, const Json& value, WindowConfig& window);

// Reads a value with `Reader` and stores it in `Member` (plain or optional).
template <auto Member, auto Reader>
Result<void> assign(std::string_view key, const Json& value, WindowConfig& window) {
  // Member and Reader are template arguments, so each pair becomes an ordinary function whose
  // address fits FieldReader and can stand in a constexpr table. The window is touched only once
  // the reader has succeeded; an optional member becomes set by the assignment.
  auto read = Reader(key, value);
  if (!read) return std::unexpected(std::move(read.error()));
  window.*Member = std::move(*read);
  return {};
}

// A value that is no string and a word that is not among the choices end in the same error, whose
// `expected` text lists the accepted words. The comparison is exact, so "Dark" does not match
// "dark".
template <class Enum, std::size_t N>
Result<Enum> read_choice(std::string_view key, const Json& value,
                         const std::array<std::pair<std::string_view, Enum>, N>& choices, std::string_view expected) {
  if (value.is_string()) {
    const auto text = value.get<std::string>();
    for (const auto& [name, choice] : choices) {
      if (text == name) return choice;
    }
  }
  return wrong_kind(key, expected);
}

Result<WindowUrl> read_url(std::string_view key, const Json& value) {
  auto text = read_text(key, value);
  if (!text) return std::unexpected(text.error());
  // An absolute address starts with a scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
  const auto colon = text->find(':');
  const bool has_scheme =
      colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>((*text)[0])) &&
      std::all_of(text->begin(), text->begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
      });
  // has_scheme is worked out before this line because the text is moved away here and must not be
  // read afterwards.
  return WindowUrl{has_scheme ? WindowUrl::Kind::external : WindowUrl::Kind::app_page, std::move(*text)};
}

Result<PreventOverflow> read_prevent_overflow(std::string_view key, const Json& value) {
  if (value.is_boolean()) return PreventOverflow{value.get<bool>()};
  // This refuses a value that is no object as well as one with other keys. Its own error is
  // dropped for one that names both accepted forms, since a boolean would have done too.
  if (auto keys = config::check_keys(key, value, {"width", "height"}); !keys) {
    return wrong_kind(key, "a boolean or a margin {\"width\", \"height\"}");
  }
  // A margin needs both sides: {"width": 10} is refused, not completed with a zero.
  if (!value.contains("width") || !value.contains("height")) {
    return wrong_kind(key, "a boolean or a margin {\"width\", \"height\"}");
  }
  // Each side must be a whole number that is not negative. The error of read_u32 carries the key
  // of the whole setting, not the name of the side.
  auto width = read_u32(key, value["width"]);
  if (!width) return std::unexpected(width.error());
  auto height = read_u32(key, value["height"]);
  if (!height) return std::unexpected(height.error());
  return PreventOverflow{OverflowMargin{*width, *height}};
}

Result<Theme> read_theme(std::string_view key, const Json& value) {
  static constexpr std::array choices{std::pair{std::string_view("light"), Theme::light},
                                      std::pair{std::string_view("dark"), Theme::dark}};
  return read_choice(key, value, choices, "\"light\" or \"dark\"");
}

Result<TitleBarStyle> read_title_bar_style(std::string_view key, const Json& value) {
  static constexpr std::array choices{std::pair{std::string_view("visible"), TitleBarStyle::visible},
                                      std::pair{std::string_view("transparent"), TitleBarStyle::transparent},
                                      std::pair{std::string_view("overlay"), TitleBarStyle::overlay}};
  return read_choice(key, value, choices, "\"visible\", \"transparent\" or \"overlay\"");
}

Result<BackgroundThrottling> read_background_throttling(std::string_view key, const Json& value) {
  static constexpr std::array choices{std::pair{std::string_view("disabled"), BackgroundThrottling::disabled},
                                      std::pair{std::string_view("suspend"), BackgroundThrottling::suspend},
                                      std::pair{std::string_view("throttle"), BackgroundThrottling::throttle}};
  return read_choice(key, value, choices, "\"disabled\", \"suspend\" or \"throttle\"");
}

// `default` is a keyword in C++ and cannot name an enumerator, so the word "default" in the
// configuration stands for ScrollBarStyle::standard.
Result<ScrollBarStyle> read_scroll_bar_style(std::string_view key, const Json& value) {
  static constexpr std::array choices{std::pair{std::string_view("default"), ScrollBarStyle::standard},
                                      std::pair{std::string_view("fluentOverlay"), ScrollBarStyle::fluent_overlay}};
  return read_choice(key, value, choices, "\"default\" or \"fluentOverlay\"");
}

Result<Position> read_position(std::string_view key, const Json& value) {
  constexpr std::string_view expected = "a position {\"x\", \"y\"}";
  // check_keys comes first because it establishes that the value is an object. A missing or an
  // extra key gives the same error, which shows the full shape.
  if (!config::check_keys(key, value, {"x", "y"}) || !value.contains("x") || !value.contains("y")) {
    return wrong_kind(key, expected);
  }
  // Whole and fractional numbers are both accepted, and so are negative ones; no range is applied.
  if (!value["x"].is_number() || !value["y"].is_number()) return wrong_kind(key, expected);
  return Position{value["x"].get<double>(), value["y"].get<double>()};
}

// Each part may be left out, so {} gives the defaults of WindowEffects. Most mistakes are answered
// with the full shape, while a bad colour keeps the more precise error of read_color.
Result<WindowEffects> read_window_effects(std::string_view key, const Json& value) {
  constexpr std::string_view expected = "window effects {\"effects\", \"state\", \"radius\", \"color\"}";
  if (!config::check_keys(key, value, {"effects", "state", "radius", "color"})) return wrong_kind(key, expected);
  WindowEffects effects;
  if (value.contains("effects")) {
    if (!value["effects"].is_array()) return wrong_kind(key, expected);
    // The names are kept in the order given and are not compared with a list of known effects.
    for (const auto& effect : value["effects"]) {
      if (!effect.is_string()) return wrong_kind(key, expected);
      effects.effects.push_back(effect.get<std::string>());
    }
  }
  if (value.contains("state")) {
    if (!value["state"].is_string()) return wrong_kind(key, expected);
    effects.state = value["state"].get<std::string>();
  }
  if (value.contains("radius")) {
    if (!value["radius"].is_number()) return wrong_kind(key, expected);
    effects.radius = value["radius"].get<double>();
  }
  if (value.contains("color")) {
    auto color = read_color(key, value["color"]);
    if (!color) return std::unexpected(color.error());
    effects.color = *color;
  }
  return effects;
}

Result<std::array<std::uint8_t, 16>> read_data_store_identifier(std::string_view key, const Json& value) {
  constexpr std::string_view expected = "16 bytes (an array of 16 numbers from 0 to 255)";
  // The size must match exactly: a shorter list is refused, not filled up with zeros, and a longer
  // one is not cut.
  if (!value.is_array() || value.size() != 16) return wrong_kind(key, expected);
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < 16; ++i) {
    const Json& byte = value[i];
    // The integer test has to come before the range: get<std::int64_t> would cut 1.5 down to 1,
    // which would then look valid.
    if (!byte.is_number_integer() || byte.get<std::int64_t>() < 0 || byte.get<std::int64_t>() > 255) {
      return wrong_kind(key, expected);
    }
    bytes[i] = static_cast<std::uint8_t>(byte.get<std::int64_t>());
  }
  return bytes;
}

// One row of the table. An entry has room for two other spellings, and places not used hold empty
// views, which find_field passes over. `name` is the main spelling, under which repeats are
// tracked and errors are reported.
struct Field {
  std::string_view name;
  std::array<std::string_view, 2> other_spellings;
  FieldReader read;
};

using W = WindowConfig;

// Every key a definition may hold, with its other accepted spellings.
constexpr std::array fields{
    Field{"label", {}, assign<&W::label, read_text>},
    Field{"create", {}, assign<&W::create, read_bool>},
    Field{"url", {}, assign<&W::url, read_url>},
    Field{"userAgent", {"user-agent"}, assign<&W::user_agent, read_text>},
    Field{"dragDropEnabled", {"drag-drop-enabled"}, assign<&W::drag_drop_enabled, read_bool>},
    Field{"center", {}, assign<&W::center, read_bool>},
    Field{"x", {}, assign<&W::x, read_number>},
    Field{"y", {}, assign<&W::y, read_number>},
    Field{"width", {}, assign<&W::width, read_number>},
    Field{"height", {}, assign<&W::height, read_number>},
    Field{"minWidth", {"min-width"}, assign<&W::min_width, read_number>},
    Field{"minHeight", {"min-height"}, assign<&W::min_height, read_number>},
    Field{"maxWidth", {"max-width"}, assign<&W::max_width, read_number>},
    Field{"maxHeight", {"max-height"}, assign<&W::max_height, read_number>},
    Field{"preventOverflow", {"prevent-overflow"}, assign<&W::prevent_overflow, read_prevent_overflow>},
    Field{"resizable", {}, assign<&W::resizable, read_bool>},
    Field{"maximizable", {}, assign<&W::maximizable, read_bool>},
    Field{"minimizable", {}, assign<&W::minimizable, read_bool>},
    Field{"closable", {}, assign<&W::closable, read_bool>},
    Field{"title", {}, assign<&W::title, read_text>},
    Field{"fullscreen", {}, assign<&W::fullscreen, read_bool>},
    Field{"focus", {}, assign<&W::focus, read_bool>},
    Field{"focusable", {}, assign<&W::focusable, read_bool>},
    Field{"transparent", {}, assign<&W::transparent, read_bool>},
    Field{"maximized", {}, assign<&W::maximized, read_bool>},
    Field{"visible", {}, assign<&W::visible, read_bool>},
    Field{"decorations", {}, assign<&W::decorations, read_bool>},
    Field{"alwaysOnBottom", {"always-on-bottom"}, assign<&W::always_on_bottom, read_bool>},
    Field{"alwaysOnTop", {"always-on-top"}, assign<&W::always_on_top, read_bool>},
    Field{"visibleOnAllWorkspaces", {"visible-on-all-workspaces"}, assign<&W::visible_on_all_workspaces, read_bool>},
    Field{"contentProtected", {"content-protected"}, assign<&W::content_protected, read_bool>},
    Field{"skipTaskbar", {"skip-taskbar"}, assign<&W::skip_taskbar, read_bool>},
    Field{"windowClassname", {}, assign<&W::window_classname, read_text>},
    Field{"theme", {}, assign<&W::theme, read_theme>},
    Field{"titleBarStyle", {"title-bar-style"}, assign<&W::title_bar_style, read_title_bar_style>},
    Field{"trafficLightPosition", {"traffic-light-position"}, assign<&W::traffic_light_position, read_position>},
    Field{"hiddenTitle", {"hidden-title"}, assign<&W::hidden_title, read_bool>},
    Field{"acceptFirstMouse", {"accept-first-mouse"}, assign<&W::accept_first_mouse, read_bool>},
    Field{"tabbingIdentifier", {"tabbing-identifier"}, assign<&W::tabbing_identifier, read_text>},
    Field{"additionalBrowserArgs", {"additional-browser-args"}, assign<&W::additional_browser_args, read_text>},
    Field{"shadow", {}, assign<&W::shadow, read_bool>},
    Field{"windowEffects", {"window-effects"}, assign<&W::window_effects, read_window_effects>},
    Field{"incognito", {}, assign<&W::incognito, read_bool>},
    Field{"parent", {}, assign<&W::parent, read_text>},
    Field{"proxyUrl", {"proxy-url"}, assign<&W::proxy_url, read_text>},
    Field{"zoomHotkeysEnabled", {"zoom-hotkeys-enabled"}, assign<&W::zoom_hotkeys_enabled, read_bool>},
    Field{"browserExtensionsEnabled", {"browser-extensions-enabled"}, assign<&W::browser_extensions_enabled, read_bool>},
    Field{"useHttpsScheme", {"use-https-scheme"}, assign<&W::use_https_scheme, read_bool>},
    Field{"devtools", {}, assign<&W::devtools, read_bool>},
    Field{"backgroundColor", {"background-color"}, assign<&W::background_color, read_color>},
    Field{"backgroundThrottling", {"background-throttling"}, assign<&W::background_throttling, read_background_throttling>},
    Field{"javascriptDisabled", {"javascript-disabled"}, assign<&W::javascript_disabled, read_bool>},
    Field{"allowLinkPreview", {"allow-link-preview"}, assign<&W::allow_link_preview, read_bool>},
    Field{"disableInputAccessoryView", {"disable-input-accessory-view", "disable_input_accessory_view"},
          assign<&W::disable_input_accessory_view, read_bool>},
    Field{"dataDirectory", {"data-directory"}, assign<&W::data_directory, read_text>},
    Field{"dataStoreIdentifier", {"data-store-identifier"}, assign<&W::data_store_identifier, read_data_store_identifier>},
    Field{"scrollBarStyle", {"scroll-bar-style"}, assign<&W::scroll_bar_style, read_scroll_bar_style>},
};

// Searches the rows in order and compares exactly, case included. The pointer leads into the
// constexpr table, so it stays valid for the whole run of the program; a null pointer means that
// the key is unknown.
const Field* find_field(std::string_view spelling) {
  for (const auto& field : fields) {
    if (field.name == spelling) return &field;
    for (auto other : field.other_spellings) {
      // Without the test for empty views, the key "" would equal an unused place and be taken for
      // "label", the first row.
      if (!other.empty() && other == spelling) return &field;
    }
  }
  return nullptr;
}

}  // namespace

Result<WindowConfig> parse_window_config(const Json& definition) {
  if (!definition.is_object()) return fail("a window definition must be a JSON object");
  WindowConfig window;
  // The views used as keys point to the names in the table, not to the JSON, so they outlive the
  // map.
  std::map<std::string_view, bool> seen;  // by the key's main spelling
  bool has_label = false;
  for (const auto& [spelling, value] : definition.items()) {
    const Field* field = find_field(spelling);
    if (!field) return fail("unknown field `" + spelling + "`");
    // Looking up a new name inserts false, so the first use passes. {"minWidth": 1, "min-width":
    // 2} holds two different JSON keys that lead to the same row, and the second one met is
    // refused; otherwise the order of the keys would decide which value wins.
    if (seen[field->name]) return fail("duplicate field `" + spelling + "`");
    seen[field->name] = true;
    // The reader gets the main spelling, so a wrong value under "min-width" is reported for
    // `minWidth`. The value goes straight into `window`, which is thrown away if a later key
    // fails.
    if (auto read = field->read(field->name, value, window); !read) return std::unexpected(read.error());
    has_label = has_label || field->name == "label";
  }
  // This can be tested only after the loop, as the label may stand anywhere among the keys.
  if (!has_label) return fail("missing field `label`");
  return window;
}

// Starting from text adds one check: parse_json_strict refuses a key that is repeated in the same
// spelling, which a parsed object can no longer show. The final call passes a Json value and so
// picks the overload above, not this one again.
Result<WindowConfig> parse_window_config(std::string_view json_text) {
  auto definition = parse_json_strict(json_text);
  if (!definition) return std::unexpected(definition.error());
  return parse_window_config(*definition);
}

}  // namespace shell
