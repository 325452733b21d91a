# recomp_program(<var> IMAGE <image> IMAGE_TARGET <target> OUT_DIR <dir> META <files...>)
# Runs tools/recomp on the assembled image and the units' metadata files; the
# outputs (the header, the dispatch table and one source per unit that has
# entries or rows) land in OUT_DIR and their paths in <var>.
function(recomp_program var)
  cmake_parse_arguments(R "" "IMAGE;IMAGE_TARGET;OUT_DIR" "META" ${ARGN})
  set(outputs ${R_OUT_DIR}/game_functions.h ${R_OUT_DIR}/game_dispatch.cpp)
  foreach(meta IN LISTS R_META)
    file(STRINGS ${meta} unit_line REGEX "^unit ")
    file(STRINGS ${meta} code_lines REGEX "^(entry|row) ")
    if(unit_line AND code_lines)
      string(REGEX MATCH "^unit ([0-9A-Fa-f]+) ([0-9A-Fa-f]+)" _ "${unit_line}")
      string(TOUPPER "${CMAKE_MATCH_1}" bank)
      string(TOUPPER "${CMAKE_MATCH_2}" first)
      list(APPEND outputs ${R_OUT_DIR}/bank_${bank}_${first}.cpp)
    endif()
  endforeach()
  set(opcodes ${CMAKE_BINARY_DIR}/game/opcodes.txt)
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${QUILLON_RECOMP_SCRIPT} --opcodes ${opcodes}
            --image ${R_IMAGE} --out ${R_OUT_DIR} ${R_META}
    COMMAND ${CMAKE_COMMAND} -E touch ${outputs}
    DEPENDS ${QUILLON_RECOMP_SCRIPT} ${opcodes} ${R_IMAGE} ${R_META} ${R_IMAGE_TARGET} game_opcodes
    COMMENT "Recompiling ${R_OUT_DIR}")
  set(${var} ${outputs} PARENT_SCOPE)
endfunction()
