# zavrek_add_asset_table(target folder [VERBATIM_FILES name...] [DEPENDS file...]):
# packs every file of `folder` into a generated table source and builds it as
# the object library `target`, the `zavrek::assets::entries()` of whatever
# program links it. Names under VERBATIM_FILES are stored as they are, not
# compressed. An object library rather than a static one, so that the link
# order of the store and its table never matters.
function(zavrek_add_asset_table target folder)
    cmake_parse_arguments(PARSE_ARGV 2 table "" "" "VERBATIM_FILES;DEPENDS")
    set(source ${ZAVREK_GENERATED_DIR}/${target}.cpp)
    set(verbatim_args)
    foreach(name IN LISTS table_VERBATIM_FILES)
        list(APPEND verbatim_args --verbatim ${name})
    endforeach()
    # Cross-built, the packer is the host build's program.
    if(CMAKE_CROSSCOMPILING)
        set(packer ${ZAVREK_ASSET_PACKER})
    else()
        set(packer zavrek_asset_packer)
    endif()
    add_custom_command(
        OUTPUT ${source}
        COMMAND ${packer} ${folder} ${source} ${verbatim_args}
        DEPENDS ${packer} ${table_DEPENDS}
        COMMENT "Packing ${folder} into ${target}"
        VERBATIM)
    add_custom_target(${target}_source DEPENDS ${source})
    add_library(${target} OBJECT ${source})
    add_dependencies(${target} ${target}_source)
    target_link_libraries(${target} PRIVATE zavrek_assets)
endfunction()
