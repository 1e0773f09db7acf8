#pragma once

namespace shell::detail {

// The benchmark builds a second program with LUMETRA_PLAIN_HANDOVER (a CMake option) to measure against
// the hand-over as it was: a window is closed as soon as asked and shown as soon as asked, on screen
// before its page has painted. Never a run-time choice of the program.
#ifdef LUMETRA_PLAIN_HANDOVER
inline constexpr bool wait_for_paint = false;
#else
inline constexpr bool wait_for_paint = true;
#endif

}  // namespace shell::detail
