# zavrek_install_gzipped(FILE DESTINATION)
#
# Installs FILE compressed as FILE's name with .gz, the way Debian wants manual
# pages and changelogs: gzip -9 without a name or a time stamp inside, so the
# same input always gives the same bytes.
find_program(ZAVREK_GZIP gzip REQUIRED)

function(zavrek_install_gzipped file destination)
    get_filename_component(name ${file} NAME)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${file})
    string(MAKE_C_IDENTIFIER ${relative} target)
    set(output ${CMAKE_BINARY_DIR}/gzipped/${relative}.gz)
    get_filename_component(output_dir ${output} DIRECTORY)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
        COMMAND ${CMAKE_COMMAND} -E copy ${file} ${output_dir}/${name}
        COMMAND ${ZAVREK_GZIP} -9 -n -f ${output_dir}/${name}
        DEPENDS ${file}
        COMMENT "Compressing ${relative}"
        VERBATIM)
    add_custom_target(gzip_${target} ALL DEPENDS ${output})
    install(FILES ${output} DESTINATION ${destination})
endfunction()
