# Brotli for the stored pages: `lumetra_brotlidec` (decoder) links into the program for every target;
# `lumetra_brotlienc` (encoder) exists only for the build machine, where the asset embedder runs.
include_guard(GLOBAL)

if(CMAKE_CROSSCOMPILING)
  # The cross build takes the decoder from Debian's brotli source, compiled for the target.
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/BrotliFromSource.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/BrotliFromSource.cmake)
  endif()
  if(NOT TARGET lumetra_brotlidec)
    message(FATAL_ERROR "The cross build needs the target lumetra_brotlidec, which cmake/BrotliFromSource.cmake defines.")
  endif()
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(lumetra_brotlidec_pc REQUIRED IMPORTED_TARGET GLOBAL libbrotlidec)
  pkg_check_modules(lumetra_brotlienc_pc REQUIRED IMPORTED_TARGET GLOBAL libbrotlienc)
  add_library(lumetra_brotlidec INTERFACE)
  target_link_libraries(lumetra_brotlidec INTERFACE PkgConfig::lumetra_brotlidec_pc)
  add_library(lumetra_brotlienc INTERFACE)
  target_link_libraries(lumetra_brotlienc INTERFACE PkgConfig::lumetra_brotlienc_pc)
endif()
