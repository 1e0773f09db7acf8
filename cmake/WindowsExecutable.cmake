# lumetra_windows_executable(<target>)
# Makes <target> the shipped Windows program: Lumetra.exe (and the name of its program database,
# Lumetra.pdb) at the top of the binary folder, GUI subsystem, with the resources of resources/ and the
# header settings the release carries. Cross build only.
include_guard(GLOBAL)

set(LUMETRA_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR}/../resources)
cmake_path(NORMAL_PATH LUMETRA_RESOURCES_DIR)
set(LUMETRA_ICONS_DIR ${CMAKE_CURRENT_LIST_DIR}/../icons)
cmake_path(NORMAL_PATH LUMETRA_ICONS_DIR)
set(LUMETRA_PE_CLEAR_CHECKSUM ${CMAKE_CURRENT_LIST_DIR}/pe_clear_checksum.cmake)

function(lumetra_windows_executable target)
  set(rc ${LUMETRA_RESOURCES_DIR}/Lumetra.rc)
  target_sources(${target} PRIVATE ${rc})
  # windres reports no dependencies of its own: name the files that the script pulls in.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
    "${LUMETRA_ICONS_DIR}/icon.ico;${LUMETRA_RESOURCES_DIR}/Lumetra.manifest")
  target_include_directories(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:RC>:${LUMETRA_ICONS_DIR}>
    $<$<COMPILE_LANGUAGE:RC>:${LUMETRA_RESOURCES_DIR}>)

  # ld writes the program database's name into the debug directory exactly as given, and the file itself
  # into its working folder, the top of the binary folder: so the program sits there too.
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME Lumetra
    WIN32_EXECUTABLE ON
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(${target} PRIVATE
    -s
    LINKER:--major-os-version,6,--minor-os-version,0
    LINKER:--major-subsystem-version,6,--minor-subsystem-version,0
    LINKER:--dynamicbase,--high-entropy-va,--nxcompat,--tsaware
    "SHELL:-Xlinker --stack=1048576,4096"
    "SHELL:-Xlinker --heap=1048576,4096"
    LINKER:--pdb=Lumetra.pdb
    # An uncaught exception ends the program without the verbose handler's message, which a GUI program
    # shows nobody and which links in the C++ demangler (50 KiB).
    LINKER:--defsym=_ZN9__gnu_cxx27__verbose_terminate_handlerEv=abort
    # What each part weighs (scripts/bench reads it): the linker's map, beside the program.
    LINKER:-Map=Lumetra.map)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -P ${LUMETRA_PE_CLEAR_CHECKSUM}
    VERBATIM)
endfunction()
