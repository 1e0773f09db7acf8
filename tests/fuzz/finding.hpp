#pragma once

// What a fuzz target does when an oracle fails: one line that says which, then an abort that libFuzzer
// records as a crash with the input that caused it.

#include <cstdio>
#include <cstdlib>

#define FUZZ_EXPECT(condition, what)                                        \
  do {                                                                      \
    if (!(condition)) {                                                     \
      std::fprintf(stderr, "fuzz finding: %s (%s)\n", what, #condition);    \
      std::abort();                                                         \
    }                                                                       \
  } while (false)
