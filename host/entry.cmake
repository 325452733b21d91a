# The host's process-wide state and its start-up/shutdown.
add_library(quillon_host_state STATIC host_state.cpp)
target_include_directories(quillon_host_state PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillon_host_state PUBLIC quillon_host_base)
