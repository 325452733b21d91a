# Start-up of the execution core: the execution-mode report.
add_library(quillon_exec_mode STATIC ${CMAKE_CURRENT_LIST_DIR}/exec_mode.c)
target_include_directories(quillon_exec_mode PUBLIC ${CMAKE_SOURCE_DIR})
