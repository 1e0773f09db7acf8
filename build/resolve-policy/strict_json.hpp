#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

#include "shell/error.hpp"

namespace resolve_policy {

// Key order matters in the catalogue (it is the order of commands and permissions), so documents are
// read into ordered objects.
using Json = nlohmann::ordered_json;

// Reads one JSON file, refusing any object that names a key twice: the parser would otherwise keep one
// of them silently, and a permission could vanish from the catalogue without a word.
shell::Result<Json> read_json_file(const std::filesystem::path& path);

}  // namespace resolve_policy
