/*
 * Turns the text of an application's JSON configuration into one AppConfig, or into the first
 * error met. parse_app_config parses the text strictly, checks the top-level keys, reads the three
 * required identity texts and then goes through the optional sections. Window definitions and the
 * security section go to parsers of their own, whose results are moved in here. A failure returns
 * at once, and the partly filled AppConfig is dropped with it.
 */
#include <cctype>

#include "core/config/json_reading.hpp"
#include "core/config/security_parser.hpp"
#include "shell/config_parser.hpp"

namespace shell {
namespace {

using config::read_text;

// A reverse-domain identifier: at least two dot-separated labels of lower-case letters, digits and "-".
bool is_identifier(std::string_view text) {
  // Each pass cuts off one label at the next dot, and the last label runs to the end of the text.
  // "com.my-app" gives "com" and "my-app", so the count ends at 2 and the text passes; "app" alone
  // ends at 1 and fails.
  std::size_t labels = 0;
  std::size_t start = 0;
  while (true) {
    const auto dot = text.find('.', start);
    const auto label = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Two dots in a row, or a dot at either end, leave an empty label. The test for that comes
    // first because front() and back() need at least one character.
    if (label.empty() || label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      // The casts matter: std::islower and std::isdigit are undefined for a negative char, which a
      // byte of UTF-8 text can be.
      if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '-')) {
        return false;
      }
    }
    ++labels;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return labels >= 2;
}

Result<std::string> required_text(const Json& document, std::string_view key) {
  if (!document.contains(key)) return fail("missing field `" + std::string(key) + "`");
  return read_text(key, document.at(std::string(key)));
}

}  // namespace

Result<AppConfig> parse_app_config(std::string_view json_text) {
  auto parsed = parse_json_strict(json_text);
  if (!parsed) return std::unexpected(parsed.error());
  const Json& document = *parsed;
  // check_keys also refuses a document that is not an object, so the look-ups by key below can
  // take an object for granted.
  if (auto keys = config::check_keys("configuration", document,
                                     {"productName", "version", "identifier", "package", "globalObject", "trayIcon",
                                      "plugins", "pageDirectory", "packagingIcons", "windows", "security"});
      !keys) {
    return std::unexpected(keys.error());
  }

  AppConfig app;
  auto product_name = required_text(document, "productName");
  if (!product_name) return std::unexpected(product_name.error());
  auto version = required_text(document, "version");
  if (!version) return std::unexpected(version.error());
  auto identifier = required_text(document, "identifier");
  if (!identifier) return std::unexpected(identifier.error());
  if (!is_identifier(*identifier)) return fail("invalid identifier \"" + *identifier + "\"");
  auto semantic_version = parse_semantic_version(*version);
  if (!semantic_version) return std::unexpected(semantic_version.error());
  // The identity keeps the version as it was written, while the package below gets its parsed
  // form.
  app.identity = {*product_name, *version, *identifier};

  // Authors and description start as empty texts and stay so when the optional "package" object
  // leaves them out.
  app.package = {*product_name, *semantic_version, "", "", *product_name};
  // On a const document operator[] requires the key to exist, hence the contains test before each
  // such read.
  if (document.contains("package")) {
    const Json& package = document["package"];
    if (auto keys = config::check_keys("package", package, {"authors", "description"}); !keys) {
      return std::unexpected(keys.error());
    }
    if (package.contains("authors")) {
      auto authors = read_text("authors", package["authors"]);
      if (!authors) return std::unexpected(authors.error());
      app.package.authors = *authors;
    }
    if (package.contains("description")) {
      auto description = read_text("description", package["description"]);
      if (!description) return std::unexpected(description.error());
      app.package.description = *description;
    }
  }

  if (document.contains("globalObject")) {
    auto global_object = config::read_bool("globalObject", document["globalObject"]);
    if (!global_object) return std::unexpected(global_object.error());
    app.global_object = *global_object;
  }
  // Null counts as no tray icon. Another value is refused, so a configuration that asks for an
  // icon fails instead of silently going without.
  if (document.contains("trayIcon") && !document["trayIcon"].is_null()) {
    return fail("a tray icon is not supported");
  }
  if (document.contains("plugins")) {
    // Only the outer shape is checked: the object is copied as it stands, with no look at what it
    // holds.
    if (!document["plugins"].is_object()) return config::wrong_kind("plugins", "an object");
    app.plugins = document["plugins"];
  }
  if (document.contains("pageDirectory")) {
    auto directory = read_text("pageDirectory", document["pageDirectory"]);
    if (!directory) return std::unexpected(directory.error());
    app.page_directory = *directory;
  }
  if (document.contains("packagingIcons")) {
    const Json& icons = document["packagingIcons"];
    if (!icons.is_array()) return config::wrong_kind("packagingIcons", "an array of paths");
    for (const auto& icon : icons) {
      auto path = read_text("packagingIcons", icon);
      if (!path) return std::unexpected(path.error());
      app.packaging_icons.push_back(*path);
    }
  }
  if (document.contains("windows")) {
    const Json& windows = document["windows"];
    if (!windows.is_array()) return config::wrong_kind("windows", "an array of window definitions");
    for (const auto& definition : windows) {
      auto window = parse_window_config(definition);
      // Errors count the definitions from 1. The earlier ones are already in the list, so with two
      // stored the failing one is reported as number 3.
      if (!window) return fail("window definition " + std::to_string(app.windows.size() + 1) + ": " +
                               window.error().message);
      // Labels must differ within the list. The comparison runs before push_back, so a window
      // never meets itself.
      for (const auto& other : app.windows) {
        if (other.label == window->label) return fail("two windows are labelled \"" + window->label + "\"");
      }
      app.windows.push_back(std::move(*window));
    }
  }
  if (document.contains("security")) {
    auto security = parse_security_config(document["security"]);
    if (!security) return std::unexpected(security.error());
    app.security = std::move(*security);
  }
  return app;
}

}  // namespace shell
