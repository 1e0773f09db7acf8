# Included by the mingw-w64 toolchain right after project(lumetra): what every target of the Windows cross
# build shares, before anything looks for a dependency.
include_guard(GLOBAL)

# Windows 10 API level for every target.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00)
# Every executable carries its C++ runtime and threads library: nothing has to be shipped beside it.
add_link_options(-static)
# The release is one self-contained file, so its size is worth some build time: link-time optimisation
# and dropping every function and datum that nothing reaches.
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
# The link-time code generation needs the section options again, or the program's own code arrives as a
# few large sections that --gc-sections cannot trim and the linker's map cannot name.
add_compile_options($<$<CONFIG:Release>:-ffunction-sections> $<$<CONFIG:Release>:-fdata-sections>)
add_link_options($<$<CONFIG:Release>:-ffunction-sections> $<$<CONFIG:Release>:-fdata-sections>
                 $<$<CONFIG:Release>:LINKER:--gc-sections>)

# The header-only dependency (nlohmann json) is Debian's package for the build machine. The cross compiler
# gets a folder of links to exactly those headers, never /usr/include itself, where glibc's headers would
# shadow mingw's.
set(LUMETRA_CROSS_HEADERS ${CMAKE_BINARY_DIR}/cross-headers)
file(MAKE_DIRECTORY ${LUMETRA_CROSS_HEADERS}/include)
foreach(entry IN ITEMS nlohmann)
  if(NOT EXISTS /usr/include/${entry})
    message(FATAL_ERROR "/usr/include/${entry} is missing: run scripts/bootstrap")
  endif()
  file(CREATE_LINK /usr/include/${entry} ${LUMETRA_CROSS_HEADERS}/include/${entry} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${LUMETRA_CROSS_HEADERS}/include)

# find_package(nlohmann_json) finds this small package description instead of Debian's, whose target
# would put /usr/include on the include path.
file(STRINGS /usr/include/nlohmann/detail/abi_macros.hpp json_version_lines
     REGEX "#define NLOHMANN_JSON_VERSION_(MAJOR|MINOR|PATCH) ")
set(json_version "")
foreach(line IN LISTS json_version_lines)
  string(REGEX REPLACE ".*_(MAJOR|MINOR|PATCH) +([0-9]+).*" "\\2" number "${line}")
  list(APPEND json_version ${number})
endforeach()
list(JOIN json_version "." json_version)
set(json_config_dir ${LUMETRA_CROSS_HEADERS}/nlohmann_json)
file(CONFIGURE OUTPUT ${json_config_dir}/nlohmann_jsonConfig.cmake CONTENT [[
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "@LUMETRA_CROSS_HEADERS@/include")
endif()
]] @ONLY)
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${json_config_dir}/nlohmann_jsonConfigVersion.cmake
  VERSION ${json_version} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
set(nlohmann_json_DIR ${json_config_dir} CACHE PATH "nlohmann json package description for the cross build" FORCE)

include(${CMAKE_CURRENT_LIST_DIR}/WindowsExecutable.cmake)
