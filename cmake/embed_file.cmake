# zavrek_embed_file(input output header function): generates `output`, a C++
# source that compiles `input` in as the bytes returned by `function` (declared
# in `header`). Add `output` to a target's sources.
function(zavrek_embed_file input output header function)
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/write_embedded_file.cmake)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DHEADER=${header}
                -DFUNCTION=${function} -P ${script}
        DEPENDS ${input} ${script}
        COMMENT "Embedding ${input}"
        VERBATIM)
endfunction()
