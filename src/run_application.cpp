/*
 * Sets up a builder with the shared state, command handler and start-up hook, produces the
 * configuration on a thread with its own stack size, then builds the app and runs it. A failure in
 * a checked step is logged and ends the process with status 101.
 */
#include "run_application.hpp"

#include <cstdlib>
#include <exception>
#include <optional>

#include "shell/log.hpp"

#include "commands.hpp"
#include "compiled_configuration.hpp"
#include "config_thread.hpp"
#include "setup_state.hpp"
#include "startup.hpp"

namespace lumetra {
namespace {

constexpr int startup_failure = 101;

[[noreturn]] void stop(const std::string& message) {
  shell::log_line(message);
  std::exit(startup_failure);
}

}  // namespace

void run_application() {
  shell::Builder builder;
  if (auto managed = builder.manage<SharedSetupState>(); !managed) {
    stop("error while running application: " + managed.error().message);
  }
  builder.on_command(dispatch_command);
  builder.on_startup(on_startup);

  // Still empty after the join means the work threw and `fault` holds the reason; a held error
  // means the configuration was refused. The join also makes both variables readable here without
  // a lock.
  std::optional<shell::Result<shell::Context>> produced;
  std::string fault;
  auto started = run_on_sized_thread(config_thread_stack, [&] {
    try {
      produced = make_compiled_context();
    } catch (const std::exception& error) {
      fault = error.what();
    }
  });
  if (!started) stop("unable to create thread with 8MiB stack: " + started.error());
  if (!produced) stop("creating the generated configuration failed: " + fault);
  if (!*produced) stop("creating the generated configuration failed: " + produced->error().message);

  auto app = std::move(builder).build(std::move(**produced));
  if (!app) stop("error while running application: " + app.error().message);
  app->run();
}

}  // namespace lumetra
