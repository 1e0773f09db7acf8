#pragma once

namespace shell::gtk {

// Hands the pages of the heap that are free again back to the system. The allocator keeps what a closed
// window, its stage and its cover picture used for the next allocation, and after large blocks have been
// freed it serves the next ones from the heap as well: after the hand-over the process would go on holding
// the loading window's memory.
void return_freed_memory();

}  // namespace shell::gtk
