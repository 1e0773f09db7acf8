#pragma once

// The runtime's calls into the program (its event and completion handlers) are counted, so that what must not
// happen inside one (closing a controller, destroying a view's parent window: the runtime may pump messages
// or still use them on its way out) waits until every one has returned to the message loop. UI thread only.

#include <functional>

namespace shell::win32 {

// Held while a handler of the runtime's runs.
class InsideRuntimeHandler {
 public:
  InsideRuntimeHandler();
  ~InsideRuntimeHandler();
  InsideRuntimeHandler(const InsideRuntimeHandler&) = delete;
  InsideRuntimeHandler& operator=(const InsideRuntimeHandler&) = delete;
};

bool inside_runtime_handler();

// Runs `work` now when no handler of the runtime's is running, else from the message loop once the
// outermost one has returned to it.
void outside_runtime_handlers(std::function<void()> work);

}  // namespace shell::win32
