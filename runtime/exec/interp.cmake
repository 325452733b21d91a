# quillon_opcodes: the shared table of 65816 opcode facts (no dependencies).
add_library(quillon_opcodes STATIC ${CMAKE_CURRENT_LIST_DIR}/opcode_table.c)
target_include_directories(quillon_opcodes PUBLIC ${CMAKE_SOURCE_DIR})
