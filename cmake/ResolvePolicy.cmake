# lumetra_resolve_policy(<target>)
#
# Creates the STATIC library <target> holding the policy tables and page scripts that build/resolve-policy
# generates from config/permissions (see lumetra/generated/policy_tables.hpp for what it defines). The
# generator runs again whenever a file of the catalogue or the grants, or the generator itself, changes.
# Everything it writes goes to the binary folder.
#
# The generated scripts are also left as files; their paths are the target's properties
# LUMETRA_PAGE_API_JS and LUMETRA_PLUGIN_API_JS (and the variables <target>_PAGE_API_JS and
# <target>_PLUGIN_API_JS in the caller's scope). Anything that reads them must depend on <target>.
#
# Calling it again with a name that already exists only sets the variables, so several folders can
# ask for the same library.
include_guard(GLOBAL)
cmake_path(SET LUMETRA_PERMISSIONS_DIR NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../config/permissions)
cmake_path(SET LUMETRA_GENERATED_POLICY_INCLUDE NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../build/resolve-policy/include)

function(lumetra_resolve_policy target)
  if(NOT TARGET ${target})
    set(out ${CMAKE_BINARY_DIR}/generated/${target})
    set(outputs ${out}/policy_tables.cpp ${out}/page_scripts.cpp ${out}/page_api.js ${out}/plugin_api.js)
    file(GLOB data CONFIGURE_DEPENDS ${LUMETRA_PERMISSIONS_DIR}/*.json)
    list(SORT data)
    # A data file that goes away leaves no dependency behind to say so; this list, rewritten only when it
    # changes, does.
    set(list_file ${out}/data-files.txt)
    list(JOIN data "\n" list_text)
    file(WRITE ${list_file}.new "${list_text}\n")
    file(COPY_FILE ${list_file}.new ${list_file} ONLY_IF_DIFFERENT)
    file(REMOVE ${list_file}.new)
    lumetra_host_tool(resolver resolve-policy)

    add_custom_command(
      OUTPUT ${outputs}
      COMMAND ${resolver} ${LUMETRA_PERMISSIONS_DIR}/catalogue.json ${LUMETRA_PERMISSIONS_DIR}/grants.json ${out}
      DEPENDS ${data} ${list_file} resolve-policy
      COMMENT "Resolving the permission policy"
      VERBATIM)

    add_library(${target} STATIC ${out}/policy_tables.cpp ${out}/page_scripts.cpp)
    target_include_directories(${target} PUBLIC ${LUMETRA_GENERATED_POLICY_INCLUDE})
    target_link_libraries(${target} PUBLIC shell_api PRIVATE lumetra_options)
    # The scripts are outputs of the same command; a target that embeds them depends on <target>.
    add_custom_target(${target}_scripts DEPENDS ${outputs})
    add_dependencies(${target} ${target}_scripts)
    set_target_properties(${target} PROPERTIES
      LUMETRA_PAGE_API_JS ${out}/page_api.js
      LUMETRA_PLUGIN_API_JS ${out}/plugin_api.js)
  endif()
  get_target_property(page_api ${target} LUMETRA_PAGE_API_JS)
  get_target_property(plugin_api ${target} LUMETRA_PLUGIN_API_JS)
  set(${target}_PAGE_API_JS ${page_api} PARENT_SCOPE)
  set(${target}_PLUGIN_API_JS ${plugin_api} PARENT_SCOPE)
endfunction()
