#pragma once

// The permission policy as the build resolves it: constant tables, sorted by key, that the admission
// check only looks things up in. Every view points into static storage that lives as long as the
// program, so the tables need no owner and no lock.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace shell {

// Where a call must come from for a rule to apply.
enum class RuleContext { local, remote };

// One entry of the allow or deny table.
struct Rule {
  RuleContext context = RuleContext::local;
  // Remote rules only: a glob pattern ("*", "?", "[...]") over the calling page's whole URL.
  std::string_view url_pattern;
  // Glob patterns over whole labels ("*", "?", "[a-z]", "[!...]"); the rule covers a call when a
  // pattern of either list matches.
  std::span<const std::string_view> windows;
  std::span<const std::string_view> webviews;
  // Key into PolicyTables::command_scopes, when the command carries a scope.
  std::optional<std::uint64_t> scope;
};

// All rules filed under one command key ("plugin:" + plug-in + "|" + command).
struct CommandRules {
  std::string_view command;
  std::span<const Rule> rules;
};

// Values a command or plug-in may act on. Each value is one JSON document, kept as its text.
struct Scope {
  std::span<const std::string_view> allow;
  std::span<const std::string_view> deny;
};

struct CommandScope {
  std::uint64_t key = 0;
  Scope scope;
};

struct PluginScope {
  std::string_view plugin;
  Scope scope;
};

// The catalogue the tables were resolved from. It travels with the tables for whoever wants to list
// what exists; the admission check never reads it.
struct Permission {
  std::string_view identifier;
  std::span<const std::string_view> allow_commands;
  std::span<const std::string_view> deny_commands;
  std::optional<Scope> scope;
};

struct PermissionSet {
  std::string_view identifier;
  std::string_view description;
  // Bare identifiers for the group's own permissions, "<group>:<set or permission>" for other groups'.
  std::span<const std::string_view> permissions;
};

struct PermissionGroup {
  std::string_view identifier;
  // The name in command keys; empty for a group without commands of its own.
  std::string_view plugin;
  // Every command of the group, those of the default set first.
  std::span<const std::string_view> commands;
  PermissionSet default_set;
  std::span<const Permission> permissions;
};

// The hash under which the build files command keys in the tables' indexes. It reads the key eight
// bytes at a time and is defined on the bytes, so the build machine and the target agree on it.
constexpr std::uint64_t command_key_hash(std::string_view key) noexcept {
  const auto word_at = [&](std::size_t at, std::size_t count) {
    std::uint64_t word = 0;
    if
      !consteval {
        // The same little-endian word in one load, where the machine's order allows it.
        if (std::endian::native == std::endian::little && count == 8) {
          std::memcpy(&word, key.data() + at, 8);
          return word;
        }
      }
    for (std::size_t b = 0; b < count; ++b) {
      word |= std::uint64_t{static_cast<unsigned char>(key[at + b])} << (8 * b);
    }
    return word;
  };
  const auto mix = [](std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * 0xff51afd7ed558ccdULL;
    return hash ^ (hash >> 32);
  };
  std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ key.size();
  if (key.size() < 8) return mix(hash, word_at(0, key.size()));
  for (std::size_t at = 0; at + 8 < key.size(); at += 8) hash = mix(hash, word_at(at, 8));
  // The last eight bytes, overlapping the words before them when the size is no multiple of eight.
  return mix(hash, word_at(key.size() - 8, 8));
}

struct PolicyTables {
  // Sorted by key in ascending byte order, keys unique.
  std::span<const CommandRules> allow;
  std::span<const CommandRules> deny;
  // Open-addressed indexes over the two tables, so that a look-up costs one hash and, as a rule, one
  // key comparison: the slot command_key_hash(key) % size, then the following ones in turn, each
  // holding 1 + the entry's position or 0 for an empty slot, which ends the search. The size is a
  // power of two and at least twice the entries. Without an index the tables are searched by halving.
  std::span<const std::uint16_t> allow_index;
  std::span<const std::uint16_t> deny_index;
  std::span<const CommandScope> command_scopes;
  std::span<const PluginScope> plugin_scopes;
  // When off, the application's own commands (bare names) are admitted without a look-up.
  bool check_app_commands = false;
  // Sorted by group identifier.
  std::span<const PermissionGroup> catalogue;
};

}  // namespace shell
