# cmake -DIN=file -DOUT=file.cpp -DFUNCTION=ns::Name -P EmbedBytes.cmake
# Writes a C++ source whose function FUNCTION() returns the bytes of IN as a string_view.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 row)
string(REGEX REPLACE "(${row})" "\\1\n    " bytes "${bytes}")
string(REGEX MATCH "^(.*)::([^:]+)$" _ "${FUNCTION}")
set(ns "${CMAKE_MATCH_1}")
set(name "${CMAKE_MATCH_2}")
file(WRITE ${OUT} "// Generated from ${IN} by cmake/EmbedBytes.cmake.
#include <string_view>

namespace ${ns} {
namespace {
const unsigned char kBytes[] = {
    ${bytes}0};
}
std::string_view ${name}() { return {reinterpret_cast<const char*>(kBytes), ${size}}; }
}  // namespace ${ns}
")
