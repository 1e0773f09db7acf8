# The Brotli decoder compiled from Debian's brotli source package for the cross build, where no Debian
# library for the target exists. scripts/bootstrap-sources puts the source into out/deps/.
include_guard(GLOBAL)

file(GLOB brotli_candidates LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/out/deps/brotli-*)
set(brotli_found "")
foreach(candidate IN LISTS brotli_candidates)
  if(EXISTS ${candidate}/c/dec/decode.c AND EXISTS ${candidate}/c/include/brotli/decode.h)
    set(brotli_found ${candidate})
  endif()
endforeach()
set(LUMETRA_BROTLI_SOURCE_DIR "${brotli_found}" CACHE PATH "Unpacked brotli source package for the cross build")
if(NOT EXISTS "${LUMETRA_BROTLI_SOURCE_DIR}/c/dec/decode.c")
  message(FATAL_ERROR "No brotli source found under out/deps: run scripts/bootstrap-sources "
                      "(or set LUMETRA_BROTLI_SOURCE_DIR).")
endif()

file(GLOB brotli_sources CONFIGURE_DEPENDS
     ${LUMETRA_BROTLI_SOURCE_DIR}/c/common/*.c ${LUMETRA_BROTLI_SOURCE_DIR}/c/dec/*.c)
add_library(lumetra_brotlidec STATIC ${brotli_sources})
target_include_directories(lumetra_brotlidec SYSTEM PUBLIC ${LUMETRA_BROTLI_SOURCE_DIR}/c/include)
set_target_properties(lumetra_brotlidec PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
# Without Brotli's built-in dictionary (120 KiB of text): the asset embedder writes streams that never refer
# to it, and a stream that did would fail to decode with an error rather than be misread.
target_compile_definitions(lumetra_brotlidec PRIVATE BROTLI_EXTERNAL_DICTIONARY_DATA)
