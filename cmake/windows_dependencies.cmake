# What the Windows edition builds against, none of it from a MinGW package:
# brotli's decoder, cpp-httplib (header only) and GoogleTest built from their
# sources, and the WebView2 SDK restored by dotnet
# (scripts/setup-windows passes where each is).
set(ZAVREK_ASSET_PACKER "" CACHE FILEPATH
    "The host build's zavrek_asset_packer, when cross-building")
set(ZAVREK_BROTLI_SOURCE_DIR "" CACHE PATH "brotli's unpacked source package")
set(ZAVREK_HTTPLIB_SOURCE_DIR "" CACHE PATH "cpp-httplib's unpacked source package")
set(ZAVREK_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(ZAVREK_WEBVIEW2_DIR "" CACHE PATH "The WebView2 SDK's build/native folder")
set(needs ZAVREK_BROTLI_SOURCE_DIR ZAVREK_HTTPLIB_SOURCE_DIR ZAVREK_WEBVIEW2_DIR)
if(CMAKE_CROSSCOMPILING)
    list(APPEND needs ZAVREK_ASSET_PACKER)
endif()
foreach(needed IN LISTS needs)
    if(NOT ${needed})
        message(FATAL_ERROR "${needed} is not set (see scripts/setup-windows and the README)")
    endif()
endforeach()

enable_language(C)
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
                        _WIN32_WINNT=0x0A00 WINVER=0x0A00)
# Nothing beside the executables: the C and C++ run-times (and MinGW's
# winpthreads) are linked in.
if(MSVC)
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
else()
    add_link_options(-static)
endif()

# Code of others is built as it is, without this project's warnings.
get_directory_property(zavrek_own_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")

file(GLOB brotli_sources ${ZAVREK_BROTLI_SOURCE_DIR}/c/common/*.c ${ZAVREK_BROTLI_SOURCE_DIR}/c/dec/*.c)
add_library(zavrek_brotlidec STATIC ${brotli_sources})
target_include_directories(zavrek_brotlidec PUBLIC ${ZAVREK_BROTLI_SOURCE_DIR}/c/include)
# Built on Windows itself, the packer is built here too, with brotli's encoder.
if(NOT CMAKE_CROSSCOMPILING)
    file(GLOB brotli_encoder_sources ${ZAVREK_BROTLI_SOURCE_DIR}/c/common/*.c
         ${ZAVREK_BROTLI_SOURCE_DIR}/c/enc/*.c)
    add_library(zavrek_brotlienc STATIC ${brotli_encoder_sources})
    target_include_directories(zavrek_brotlienc PUBLIC ${ZAVREK_BROTLI_SOURCE_DIR}/c/include)
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZAVREK_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
endif()

set_directory_properties(PROPERTIES COMPILE_OPTIONS "${zavrek_own_options}")

add_library(zavrek_httplib INTERFACE)
target_include_directories(zavrek_httplib SYSTEM INTERFACE ${ZAVREK_HTTPLIB_SOURCE_DIR})
target_link_libraries(zavrek_httplib INTERFACE ws2_32)

add_library(zavrek_webview2 INTERFACE)
target_include_directories(zavrek_webview2 SYSTEM INTERFACE ${ZAVREK_WEBVIEW2_DIR}/include)
if(MINGW)
    # MinGW-w64 spells one header of the Windows SDK in lower case.
    target_include_directories(zavrek_webview2 SYSTEM INTERFACE ${PROJECT_SOURCE_DIR}/src/win32/compat)
endif()
set(ZAVREK_WEBVIEW2_LOADER ${ZAVREK_WEBVIEW2_DIR}/x64/WebView2Loader.dll)
