// The thread that called the entry point is the runtime's only thread, as with the real runtime: every
// handler is called from that thread's message loop, never from inside the call that registered it.
#pragma once

#include <functional>

namespace fake {

// Makes the calling thread the UI thread (the entry point does this).
void adopt_ui_thread();
bool on_ui_thread();

// Runs the task from the UI thread's message loop after about `ms` milliseconds (a thread timer).
void later(unsigned ms, std::function<void()> task);

// Runs the tick every `ms` milliseconds for the rest of the process.
void every(unsigned ms, std::function<void()> tick);

}  // namespace fake
