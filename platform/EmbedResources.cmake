# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a C++ resource table from files: cmake -DOUTPUT=table.cpp
# -DFUNCTION=Name -DFILES="a.png;b.png" -P EmbedResources.cmake
# Each file becomes an entry named after its stem, typed by its upper-case extension.
set(arrays "")
set(entries "")
set(index 0)
foreach(file IN LISTS FILES)
  get_filename_component(name "${file}" NAME_WE)
  get_filename_component(extension "${file}" LAST_EXT)
  string(SUBSTRING "${extension}" 1 -1 type)
  string(TOUPPER "${type}" type)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  if(size EQUAL 0)
    set(bytes "0")  # C++ has no empty arrays; the entry's size stays 0
  endif()
  string(APPEND arrays "alignas(16) const uint8_t Resource${index}[] = {${bytes}};\n")
  string(APPEND entries "    {\"${name}\", \"${type}\", Resource${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
if(index EQUAL 0)
  set(table "constexpr std::span<const TResourceEntry> Entries{};\n")
else()
  set(table "const TResourceEntry Entries[] = {\n${entries}};\n")
endif()
file(WRITE "${OUTPUT}.new" "// Generated from the resource files; do not edit.
#include \"platform/Qor_Resources.h\"

namespace {
${arrays}${table}}  // namespace

const TResourceTable& ${FUNCTION}() {
  static const TResourceTable table{Entries};
  return table;
}
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
