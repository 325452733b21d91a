# The HUD and the save-state menu with its thumbnails (the overlay drawing
# is in base/).
add_library(quillon_host_hud ${QUILLON_LIBRARY_KIND} ui/hud.cpp)
target_include_directories(quillon_host_hud PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillon_host_hud PUBLIC quillon_host_base quillon_host_config)

add_library(quillon_host_save_menu ${QUILLON_LIBRARY_KIND} ui/save_menu.cpp ui/thumbnail.cpp
  ui/player_message.cpp)
target_include_directories(quillon_host_save_menu PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillon_host_save_menu PUBLIC quillon_host_hud quillon_host_base quillon_host_config
  quillon_atomic_file quillon_regular_file quillon_netplay)

# The menu and the HUD in the window host.
if(TARGET quillon_host_window)
  add_library(quillon_host_save_menu_host ${QUILLON_LIBRARY_KIND} ui/save_menu_host.cpp ui/hud_sdl.cpp)
  target_include_directories(quillon_host_save_menu_host PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_host_save_menu_host PUBLIC quillon_host_save_menu quillon_host_commands quillon_host_window
    quillon_host_present SDL3::SDL3)
  if(TARGET quillon_host_machine)
    target_link_libraries(quillon_host_machine PUBLIC quillon_host_save_menu_host)
  endif()
endif()
