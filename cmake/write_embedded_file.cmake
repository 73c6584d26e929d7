# Writes a C++ source that compiles a file in as bytes, run at build time:
#   cmake -DINPUT=<file> -DOUTPUT=<source> -DHEADER=<header to include>
#         -DFUNCTION=<qualified name> -P write_embedded_file.cmake
# The function, declared in HEADER as `std::span<const unsigned char> NAME()`,
# returns the file's bytes. A zero byte follows them (outside the span), so a
# text file can also be read as one C string.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    "
       bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp" "// Generated from ${name} at build time; edit that file instead.
#include \"${HEADER}\"

#include <cstddef>

namespace {
const unsigned char bytes[] = {
    ${bytes}0x00};
constexpr std::size_t size = ${size};
} // namespace

std::span<const unsigned char> ${FUNCTION}() { return {bytes, size}; }
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
