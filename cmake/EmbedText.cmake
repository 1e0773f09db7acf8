# lumetra_embed_text(<target> <input> <namespace> <name>)
# Creates the OBJECT library <target> defining `extern const std::string_view <namespace>::<name>` with the
# input file's bytes. The source is generated at build time and again whenever the input changes.
set(LUMETRA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_text_script.cmake)

function(lumetra_embed_text target input namespace name)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DNAMESPACE=${namespace} -DNAME=${name}
            -P ${LUMETRA_EMBED_SCRIPT}
    DEPENDS ${input} ${LUMETRA_EMBED_SCRIPT}
    COMMENT "Embedding ${input}"
    VERBATIM)
  add_library(${target} OBJECT ${output})
  target_compile_features(${target} PRIVATE cxx_std_23)
endfunction()
