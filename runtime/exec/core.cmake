# quillon_exec: CpuState and the recompiled-function contract, the shadow
# stack, the timed bus accessors and the dispatch tables.
add_library(quillon_exec STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cpu_state.c
)
target_include_directories(quillon_exec PUBLIC ${CMAKE_SOURCE_DIR})
