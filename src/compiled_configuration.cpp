/*
 * Builds the shell's context from data compiled into the program. The JSON configuration is parsed
 * first, and its error is returned before a context is made.
 */
#include "compiled_configuration.hpp"

#include "generated.hpp"
#include "lumetra/generated/default_window_icon.hpp"
#include "lumetra/generated/policy_tables.hpp"
#include "shell/config_parser.hpp"

namespace lumetra {

shell::Result<shell::Context> make_compiled_context() {
  auto config = shell::parse_app_config(generated::app_config_json);
  if (!config) return std::unexpected(config.error());
  shell::Context context;
  context.config = std::move(*config);
  // The context gets the addresses of namespace-scope tables, which outlive this call.
  context.assets = &generated::asset_table;
  context.policy = &generated::policy_tables;
  context.default_window_icon = generated::default_window_icon;
  context.page_api_script = generated::page_api_script;
  context.plugin_api_script = generated::plugin_api_script;
  return context;
}

}  // namespace lumetra
