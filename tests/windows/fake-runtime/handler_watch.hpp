// What the program does while one of its handlers runs. The runtime calls the program's event and
// completion handlers from its own frames; inside one, a nested message loop or modal UI (a dialog, a shell
// call that pumps or blocks), a controller's Close or the destruction of a view's parent window is the
// re-entry the runtime does not support. Each is reported as one log line {"event": "violation", "what": ...}.
#pragma once

#include <string_view>

#include "event_log.hpp"

namespace fake {

// Held while the fake runs one of the program's handlers (`handler` is the program's object).
class InHandler {
 public:
  explicit InHandler(void* handler);
  ~InHandler();
  InHandler(const InHandler&) = delete;
  InHandler& operator=(const InHandler&) = delete;
};

int handler_depth();

// Logs a violation when the UI thread is inside one of the program's handlers.
void report_if_in_handler(std::string_view what, Json fields = Json::object());

// Starts watching (once, from the entry point on the UI thread): the destruction of views' parent windows,
// message loops run inside a handler, and the program's calls of the shell and of dialogs.
void watch_handlers();

// Puts `replacement` in place of the program's import `name` from `module` (in its own import table only:
// the system's libraries call what they call) and returns what was there, or null where it has no such import.
void* replace_program_import(const char* module, const char* name, void* replacement);

}  // namespace fake
