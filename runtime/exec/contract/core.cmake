# quillon_exec: CpuState and the recompiled-function contract, the shadow
# stack, the timed bus accessors and the dispatch tables.
add_library(quillon_exec ${QUILLON_LIBRARY_KIND}
  ${CMAKE_CURRENT_LIST_DIR}/cpu_state.c
  ${CMAKE_CURRENT_LIST_DIR}/recomp_stack.c
  ${CMAKE_CURRENT_LIST_DIR}/bus.c
  ${CMAKE_CURRENT_LIST_DIR}/dispatch.c
  ${CMAKE_CURRENT_LIST_DIR}/recomp_check.c
  ${CMAKE_CURRENT_LIST_DIR}/watchdog.c
  ${CMAKE_CURRENT_LIST_DIR}/main_program_empty.c
)
target_include_directories(quillon_exec PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillon_exec PUBLIC quillon_checksum quillon_opcodes)
# Where the library is shared, a program's own tables take the place of the
# empty ones at load time rather than at link time; AddressSanitizer would
# call the two definitions an ODR violation, so the empty ones (constant
# data, never written) are left out of its registry.
if(QUILLON_LIBRARY_KIND STREQUAL "SHARED")
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/main_program_empty.c
    PROPERTIES COMPILE_OPTIONS -fno-sanitize=address)
endif()

# The no-op game hooks (game_hooks.h) for a program that observes nothing
# through them. An object library, so its definitions always reach the
# program.
add_library(quillon_game_hooks_none OBJECT ${CMAKE_CURRENT_LIST_DIR}/game_hooks_none.c)
target_include_directories(quillon_game_hooks_none PRIVATE ${CMAKE_SOURCE_DIR})

# The execution core's view of the console's records. Built once the console
# core is in the tree; the exec tests link a fake machine instead.
if(EXISTS ${CMAKE_SOURCE_DIR}/runtime/console/snes.h AND EXISTS ${CMAKE_SOURCE_DIR}/runtime/console/cart.h)
  add_library(quillon_exec_console_link ${QUILLON_LIBRARY_KIND} ${CMAKE_SOURCE_DIR}/runtime/link/console_link.c)
  target_include_directories(quillon_exec_console_link PUBLIC ${CMAKE_SOURCE_DIR})
endif()
