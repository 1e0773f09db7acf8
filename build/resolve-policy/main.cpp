// resolve-policy <catalogue index> <grants> <output folder>
//
// Validates the permission catalogue, resolves the grants into the policy tables and writes, into the
// output folder only: policy_tables.cpp, page_scripts.cpp, page_api.js and plugin_api.js. Any fault in
// the data ends the build with a message naming the file and the fault.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "catalogue.hpp"
#include "emit_scripts.hpp"
#include "emit_tables.hpp"
#include "resolve.hpp"

namespace {

int report(const std::string& message) {
  std::fprintf(stderr, "resolve-policy: error: %s\n", message.c_str());
  return 1;
}

// Written beside the target and renamed over it, so a failed run never leaves half a file behind.
bool write_file(const std::filesystem::path& path, const std::string& content) {
  const auto partial = std::filesystem::path(path.string() + ".partial");
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return report("usage: resolve-policy <catalogue.json> <grants.json> <output folder>");
  const std::filesystem::path output(argv[3]);

  auto catalogue = resolve_policy::load_catalogue(argv[1]);
  if (!catalogue) return report(catalogue.error().message);
  auto policy = resolve_policy::load_and_resolve(*catalogue, argv[2]);
  if (!policy) return report(policy.error().message);

  const auto tables = resolve_policy::emit_tables(*catalogue, *policy);
  if (!tables) return report(tables.error().message);
  const auto page_api = resolve_policy::emit_page_api(*catalogue);
  const auto plugin_api = resolve_policy::emit_plugin_api(*catalogue);
  std::error_code error;
  std::filesystem::create_directories(output, error);
  if (error) return report(output.string() + ": " + error.message());
  for (const auto& [name, content] :
       {std::pair{"policy_tables.cpp", *tables},
        std::pair{"page_scripts.cpp", resolve_policy::emit_script_sources(page_api, plugin_api)},
        std::pair{"page_api.js", page_api}, std::pair{"plugin_api.js", plugin_api}}) {
    if (!write_file(output / name, content)) return report((output / name).string() + ": cannot be written");
  }
  return 0;
}
