# The virtual-pad self-test of the modal screens, and the layer compositor
# offered to titles.
add_library(quillon_host_compositor ${QUILLON_LIBRARY_KIND} video/compositor.cpp)
target_include_directories(quillon_host_compositor PUBLIC ${CMAKE_SOURCE_DIR})

if(TARGET quillon_host_window)
  add_library(quillon_host_selftest ${QUILLON_LIBRARY_KIND} ui/selftest.cpp)
  target_include_directories(quillon_host_selftest PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_host_selftest PUBLIC quillon_host_window quillon_host_config quillon_host_state
    quillon_host_base SDL3::SDL3)
  if(TARGET quillon_host_machine)
    target_link_libraries(quillon_host_machine PUBLIC quillon_host_selftest)
  endif()
endif()

# Player views, driven by the present routine after every presentation.
add_library(quillon_host_player_view ${QUILLON_LIBRARY_KIND} video/player_view.cpp)
target_include_directories(quillon_host_player_view PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillon_host_player_view PUBLIC SDL3::SDL3)
target_link_libraries(quillon_host_present PUBLIC quillon_host_player_view quillon_host_state)
