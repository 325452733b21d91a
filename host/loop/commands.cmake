# The host's numbered commands, key and pad routing, and the --script input
# script.
if(TARGET quillon_host_window)
  add_library(quillon_host_commands ${QUILLON_LIBRARY_KIND} loop/commands.cpp loop/input_script_cmd.cpp loop/rewind_request.cpp)
  target_include_directories(quillon_host_commands PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_host_commands PUBLIC quillon_host_window quillon_host_config quillon_host_base
    quillon_host_save_menu quillon_audio SDL3::SDL3)
  if(TARGET quillon_host_main)
    target_link_libraries(quillon_host_main PUBLIC quillon_host_commands)
  endif()
  if(TARGET quillon_host_machine AND TARGET quillon_host_state_dump)
    target_link_libraries(quillon_host_machine PUBLIC quillon_host_commands quillon_host_state_dump
      quillon_exec_console_link)
  endif()
endif()
