# The libFuzzer targets in tests/fuzz (the fuzz preset). Everything is compiled with clang's coverage
# instrumentation (LUMETRA_SANITIZE holds fuzzer-no-link); only the fuzz targets link libFuzzer's main.
option(LUMETRA_FUZZ "Build the libFuzzer targets in tests/fuzz (clang only)" OFF)

if(LUMETRA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LUMETRA_FUZZ needs clang (the fuzz preset names it)")
  endif()
  # clang announces C++20 concepts as incomplete, so libstdc++ 12 hides std::expected from it, although
  # clang 16 implements what <expected> relies on (conditionally trivial special members).
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
    message(FATAL_ERROR "LUMETRA_FUZZ needs clang 16 or later for std::expected with libstdc++")
  endif()
  string(APPEND CMAKE_CXX_FLAGS " -U__cpp_concepts -D__cpp_concepts=202002L")
  # A finding must stop the run: undefined behaviour aborts like a memory error.
  string(APPEND CMAKE_C_FLAGS " -fno-sanitize-recover=all")
  string(APPEND CMAKE_CXX_FLAGS " -fno-sanitize-recover=all")
endif()
