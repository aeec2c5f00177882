# cmake -DIN=strings.txt -DOUT=string_resource_data.cpp -P embed_strings.cmake
# Writes the string table's bytes into a C++ array, unchanged.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp"
  "// Generated from resources/strings.txt; do not edit.\n"
  "#include <cstddef>\n"
  "extern const unsigned char kStringResourceText[] = {\n${bytes}0x00};\n"
  "extern const size_t kStringResourceSize = ${size};\n")
file(RENAME "${OUT}.tmp" "${OUT}")
