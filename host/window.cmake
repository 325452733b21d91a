# The window host: main loop, frame pacer, SDL renderer path, input, guest
# worker, presentation timing.
if(TARGET quillon_host_output AND TARGET quillon_host_state)
  add_library(quillon_host_window STATIC main_loop.cpp)
  target_include_directories(quillon_host_window PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_host_window PUBLIC quillon_host_state quillon_host_output
    quillon_host_present quillon_host_config SDL3::SDL3)
endif()
