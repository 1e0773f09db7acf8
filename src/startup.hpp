#pragma once

#include <chrono>
#include <string_view>

#include "setup_state.hpp"
#include "shell/app.hpp"

namespace lumetra {

// How long the native start-up task waits before it reports.
inline constexpr std::chrono::seconds backend_startup_delay{4};

// Records that `task` ("frontend" or "backend") has finished. The report that completes the pair closes
// the loading window and shows the main window, under the record's lock. Any other task name is refused
// with "invalid task completed!" and changes nothing.
shell::Result<void> set_complete(const shell::AppHandle& app, SharedSetupState& state, std::string_view task);

// The native start-up task: waits, then reports "backend".
shell::Task backend_startup(shell::AppHandle app);

// Starts backend_startup on the worker pool and returns at once.
shell::Result<void> on_startup(shell::AppHandle app);

}  // namespace lumetra
