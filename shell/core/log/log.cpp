/*
 * Sends one line, newline added, to standard error and flushes it at once.
 */
#include "shell/log.hpp"

#include <cstdio>
#include <string>

namespace shell {

void log_line(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace shell
