# The desktop shell: the `zavrek` program on GTK 4 and WebKitGTK 6.0, its
# install rules, its tests and its start-up benchmark floor. Included by the
# top-level CMakeLists.txt.

pkg_check_modules(ZAVREK_GTK REQUIRED IMPORTED_TARGET gtk4 webkitgtk-6.0)
pkg_check_modules(ZAVREK_X11 REQUIRED IMPORTED_TARGET x11)
find_package(Threads REQUIRED)
include(GNUInstallDirs)

set(ZAVREK_SHELL_SRC ${CMAKE_CURRENT_LIST_DIR})
set(ZAVREK_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
set(ZAVREK_SHELL_GENERATED ${CMAKE_BINARY_DIR}/generated/shell)
set(ZAVREK_APP_ID org.zavrek.Zavrek)

# Compiles `input` in as the bytes returned by `function` (declared in `header`).
function(zavrek_embed_file input output header function)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DHEADER=${header}
                -DFUNCTION=${function} -P ${ZAVREK_SHELL_SRC}/gtk/embed_file.cmake
        DEPENDS ${input} ${ZAVREK_SHELL_SRC}/gtk/embed_file.cmake
        COMMENT "Embedding ${input}"
        VERBATIM)
endfunction()

zavrek_embed_file(${ZAVREK_ROOT}/icons/window-icon-32.rgba
    ${ZAVREK_SHELL_GENERATED}/window_icon.cpp lib.hpp zavrek::window_icon_rgba)
zavrek_embed_file(${ZAVREK_SHELL_SRC}/gtk/save_picker.js
    ${ZAVREK_SHELL_GENERATED}/save_picker_script.cpp gtk/save_picker_script.hpp
    zavrek::gtk::save_picker_script)

# Everything but the process entry, so the tests link the same code.
add_library(zavrek_shell STATIC
    ${ZAVREK_SHELL_SRC}/lib.cpp
    ${ZAVREK_SHELL_SRC}/gtk/downloads.cpp
    ${ZAVREK_SHELL_SRC}/gtk/languages.cpp
    ${ZAVREK_SHELL_SRC}/gtk/navigation.cpp
    ${ZAVREK_SHELL_SRC}/gtk/save_picker.cpp
    ${ZAVREK_SHELL_SRC}/gtk/scheme.cpp
    ${ZAVREK_SHELL_SRC}/gtk/stack_thread.cpp
    ${ZAVREK_SHELL_SRC}/gtk/web_window.cpp
    ${ZAVREK_SHELL_GENERATED}/window_icon.cpp
    ${ZAVREK_SHELL_GENERATED}/save_picker_script.cpp
)
target_include_directories(zavrek_shell PUBLIC ${ZAVREK_SHELL_SRC})
target_link_libraries(zavrek_shell PUBLIC zavrek_assets_core PkgConfig::ZAVREK_GTK
                                          Threads::Threads)

add_executable(zavrek ${ZAVREK_SHELL_SRC}/main.cpp)
target_link_libraries(zavrek PRIVATE zavrek_shell zavrek_assets_data)
set_target_properties(zavrek PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

install(TARGETS zavrek RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ZAVREK_SHELL_SRC}/gtk/${ZAVREK_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 32 128 256)
    install(FILES ${ZAVREK_ROOT}/icons/${size}x${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${ZAVREK_APP_ID}.png)
endforeach()

# --- Shell tests and benchmark helpers ---------------------------------------

add_executable(zavrek_shell_tests
    ${ZAVREK_ROOT}/tests/window/unit/context_test.cpp
    ${ZAVREK_ROOT}/tests/window/unit/downloads_test.cpp
    ${ZAVREK_ROOT}/tests/window/unit/languages_test.cpp
    ${ZAVREK_ROOT}/tests/window/unit/navigation_test.cpp
    ${ZAVREK_ROOT}/tests/window/unit/stack_thread_test.cpp
)
target_link_libraries(zavrek_shell_tests PRIVATE zavrek_shell zavrek_assets_data GTest::gtest_main)
gtest_discover_tests(zavrek_shell_tests)

# Sends WM_DELETE_WINDOW, as a window manager's close button does; the window
# tests run without a window manager.
add_executable(zavrek-test-close-window ${ZAVREK_ROOT}/tests/window/close_window.cpp)
target_link_libraries(zavrek-test-close-window PRIVATE PkgConfig::ZAVREK_X11)
set_target_properties(zavrek-test-close-window PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The floor of the start-up benchmark: a bare WebKitGTK window on an empty page.
add_executable(zavrek-bench-floor ${ZAVREK_ROOT}/bench/window_floor.cpp)
target_link_libraries(zavrek-bench-floor PRIVATE PkgConfig::ZAVREK_GTK)
set_target_properties(zavrek-bench-floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
