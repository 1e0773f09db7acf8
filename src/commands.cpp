#include "commands.hpp"

#include "setup_state.hpp"
#include "startup.hpp"

namespace lumetra {
namespace {

// Runs on the worker pool: arguments in parameter order (app, state, task), then the report.
shell::Task run_set_complete(shell::Invoke call) {
  auto task = shell::string_argument(call, "task");
  if (!task) {
    call.resolver.reject(task.error().message);
    co_return;
  }
  auto shared = call.app.state<SharedSetupState>();
  if (auto reported = set_complete(call.app, *shared, *task); !reported) {
    call.resolver.reject(reported.error().message);
    co_return;
  }
  call.resolver.resolve(nullptr);
}

}  // namespace

std::string greet(std::string_view name) { return "Hello " + std::string(name) + " from C++!"; }

bool dispatch_command(shell::Invoke& call) {
  // std::string's equality compares lengths before bytes: exact, case-sensitive, no trimming.
  if (call.command == "set_complete") {
    shell::AppHandle app = call.app;
    app.spawn(run_set_complete(std::move(call)), "set_complete");
    return true;
  }
  if (call.command == "greet") {
    auto name = shell::string_argument(call, "name");
    if (name) {
      call.resolver.resolve(greet(*name));
    } else {
      call.resolver.reject(name.error().message);
    }
    return true;
  }
  return false;
}

}  // namespace lumetra
