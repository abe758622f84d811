# Writes the fixture file as a byte array, so that fixture.tsv stays the one
# source of the default database. Usage: cmake -DIN=... -DOUT=... -P this.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp"
  "// Generated from fixture.tsv by embed_fixture.cmake.\n"
  "#include \"database.h\"\n"
  "namespace sim {\n"
  "const unsigned char embedded_fixture[] = {\n${bytes}0};\n"
  "const std::size_t embedded_fixture_size = ${size};\n"
  "}  // namespace sim\n")
file(RENAME "${OUT}.tmp" "${OUT}")
