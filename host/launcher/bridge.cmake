# The built-in presentation entries of the mods pages: the HD mode 7 wrapper
# over the host's live settings, and the Widescreen catalogue.
add_library(quillon_launcher_builtin_catalog ${QUILLON_LIBRARY_KIND} ${CMAKE_CURRENT_LIST_DIR}/builtin_catalog.cpp ${CMAKE_CURRENT_LIST_DIR}/builtin_catalog_hd_mode7.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtin_catalog_widescreen.cpp)
target_include_directories(quillon_launcher_builtin_catalog PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillon_launcher_builtin_catalog PUBLIC quillon_host_config quillon_mods_api)

# The host bridge: above the host's service libraries, below the host's
# entry (which links it), so nothing links in a cycle.
if(TARGET quillon_host_commands AND TARGET quillon_time_travel)
  add_library(quillon_launcher_bridge ${QUILLON_LIBRARY_KIND} ${CMAKE_CURRENT_LIST_DIR}/bridge_build.cpp ${CMAKE_CURRENT_LIST_DIR}/bridge_apply.cpp ${CMAKE_CURRENT_LIST_DIR}/bridge_ops.cpp)
  target_include_directories(quillon_launcher_bridge PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_launcher_bridge PUBLIC quillon_launcher_builtin_catalog quillon_modcore_build
    quillon_host_config quillon_host_rom quillon_host_state quillon_host_window quillon_host_commands
    quillon_host_present quillon_time_travel quillon_modhooks_compose quillon_audio quillon_cart_header quillon_input quillon_save_record SDL3::SDL3)
  if(TARGET quillon_host_main)
    target_link_libraries(quillon_host_main PUBLIC quillon_launcher_bridge)
  endif()
endif()
