# Writes a C++ source holding the bytes of a file:
#   cmake -DINPUT=in -DOUTPUT=out.cpp -DNAMESPACE=ns -DSYMBOL=name -P EmbedFile.cmake
# It defines `const unsigned char ns::name[]` (the bytes and one 0 after them, so that text can be
# read as a C string and an empty file still makes an array) and `const std::size_t ns::nameSize`
# (the file's length). Declare both where they are used.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT}; do not edit.\n#include <cstddef>\n\nnamespace ${NAMESPACE} {\n\n"
"extern const unsigned char ${SYMBOL}[];\nextern const std::size_t ${SYMBOL}Size;\n\n"
"alignas(16) const unsigned char ${SYMBOL}[] = {\n    ${bytes}0x00};\n"
"const std::size_t ${SYMBOL}Size = ${size};\n\n} // namespace ${NAMESPACE}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
