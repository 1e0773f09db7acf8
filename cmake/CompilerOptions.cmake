# Warnings, sanitizers and language level shared by every target of the project.
option(LUMETRA_WARNINGS_AS_ERRORS "Turn compiler warnings into errors" OFF)
set(LUMETRA_SANITIZE "" CACHE STRING "Comma-separated sanitizers for -fsanitize (address,undefined or thread)")

add_library(lumetra_options INTERFACE)
target_compile_features(lumetra_options INTERFACE cxx_std_23)
target_compile_options(lumetra_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
# GCC 12 reports -Wnull-dereference inside libstdc++ itself once optimising (stream iterators), so it is left
# out.
if(LUMETRA_WARNINGS_AS_ERRORS)
  target_compile_options(lumetra_options INTERFACE -Werror)
endif()
if(LUMETRA_SANITIZE)
  target_compile_options(lumetra_options INTERFACE -fsanitize=${LUMETRA_SANITIZE} -fno-omit-frame-pointer)
  target_link_options(lumetra_options INTERFACE -fsanitize=${LUMETRA_SANITIZE})
endif()
