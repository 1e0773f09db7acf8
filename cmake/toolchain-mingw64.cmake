# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model, for std::thread and friends).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_SYSTEM_VERSION 10.0)

set(LUMETRA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LUMETRA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMETRA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMETRA_MINGW_TRIPLE}-windres)

# Releases optimise for size: the program waits on windows and the network, not on its own code, and -Os
# makes the single executable about a fifth smaller than -O2. GCC 12 folds a class's constructors and
# destructors into shared bodies at -Os, and link-time optimisation of those clones stops with an internal
# compiler error; -fno-declone-ctor-dtor keeps them as separate functions, as at -O2.
# Set as cache defaults, ahead of CMake's own; a build folder still holding the earlier default -O2 takes
# the new one.
set(lumetra_release_flags_C "-Os -DNDEBUG")
set(lumetra_release_flags_CXX "-Os -DNDEBUG -fno-declone-ctor-dtor")
foreach(lang IN ITEMS C CXX)
  if(NOT DEFINED CACHE{CMAKE_${lang}_FLAGS_RELEASE} OR "$CACHE{CMAKE_${lang}_FLAGS_RELEASE}" STREQUAL "-O2 -DNDEBUG")
    set(CMAKE_${lang}_FLAGS_RELEASE "${lumetra_release_flags_${lang}}" CACHE STRING "${lang} flags of Release builds" FORCE)
  endif()
endforeach()

# Headers and libraries come from the mingw-w64 tree only; the build machine's own never leak in.
set(CMAKE_FIND_ROOT_PATH /usr/${LUMETRA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Right after project(lumetra): the header-only dependencies and the settings every Windows target shares.
set(CMAKE_PROJECT_lumetra_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/WindowsCross.cmake)
