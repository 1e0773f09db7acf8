#pragma once

namespace lumetra {

// Assembles the application and hands the calling thread to the shell's event loop for good. Ends the
// process with status 101 when the application cannot be assembled, configured or built.
[[noreturn]] void run_application();

}  // namespace lumetra
