# The window host: main loop, frame pacer, SDL renderer path, input, guest
# worker, presentation timing, modal screens.
add_library(quillon_host_pacer ${QUILLON_LIBRARY_KIND} loop/frame_pacer.cpp loop/pace_watch.cpp)
target_include_directories(quillon_host_pacer PUBLIC ${CMAKE_SOURCE_DIR})

if(TARGET quillon_host_output AND TARGET quillon_host_state AND TARGET quillon_audio)
  add_library(quillon_host_window ${QUILLON_LIBRARY_KIND} loop/main_loop.cpp loop/present_timing.cpp loop/host_input.cpp loop/guest_worker.cpp
    video/output_sdl_renderer.cpp video/screen_cover.cpp ui/modal.cpp loop/mod_input.cpp loop/audio_loss.cpp)
  target_include_directories(quillon_host_window PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_host_window PUBLIC quillon_host_pacer quillon_host_state quillon_host_output
    quillon_host_present quillon_host_capture quillon_host_config quillon_audio quillon_checksum quillon_mods_api
    quillon_input_map quillon_host_hud SDL3::SDL3)
endif()
