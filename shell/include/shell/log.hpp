#pragma once

#include <string_view>

namespace shell {

// Writes `line` and a line break to the standard error stream in one write, so that lines from different
// threads never interleave. The shell writes through this rather than iostreams, whose static set-up
// alone would more than double the size of the self-contained Windows program.
void log_line(std::string_view line);

}  // namespace shell
