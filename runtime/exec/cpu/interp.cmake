# quillon_opcodes: the shared table of 65816 opcode facts (no dependencies).
add_library(quillon_opcodes ${QUILLON_LIBRARY_KIND} ${CMAKE_CURRENT_LIST_DIR}/opcode_table.c)
target_include_directories(quillon_opcodes PUBLIC ${CMAKE_SOURCE_DIR})

# quillon_interp: the 65816 interpreter (InterpCpu, interp_step).
add_library(quillon_interp ${QUILLON_LIBRARY_KIND} ${CMAKE_CURRENT_LIST_DIR}/interp.c)
target_include_directories(quillon_interp PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillon_interp PUBLIC quillon_opcodes quillon_state)
