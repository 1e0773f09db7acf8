#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/json.hpp"
#include "shell/security_config.hpp"
#include "shell/window_config.hpp"

namespace shell {

struct AssetTable;
struct PolicyTables;

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

struct AppIdentity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

// Derived from the identity once, when the configuration is read.
struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// Everything the application configuration file holds.
struct AppConfig {
  AppIdentity identity;
  PackageInfo package;
  bool global_object = true;
  bool tray_icon = false;
  Json plugins = Json::object();
  std::string page_directory;
  std::vector<std::string> packaging_icons;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
};

inline constexpr std::size_t window_icon_side = 32;
inline constexpr std::size_t window_icon_bytes = window_icon_side * window_icon_side * 4;

// The whole in-memory configuration that an application is built with: the parsed file plus the
// compiled-in tables that the build generated. The tables are static and outlive the application.
struct Context {
  AppConfig config;
  const AssetTable* assets = nullptr;
  const PolicyTables* policy = nullptr;
  // 32 x 32 RGBA, rows top to bottom: the icon of every window whose definition sets none.
  std::span<const std::uint8_t> default_window_icon;
  // Generated from the permission catalogue: the body of a function of `lumetra` that adds the shell's
  // script interfaces, and the script that adds the URL-opening functions.
  std::string_view page_api_script;
  std::string_view plugin_api_script;
};

}  // namespace shell
