# The window host's tests. The threaded ones carry the label tsan as well:
# a TSan build (-DCMAKE_BUILD_TYPE=TSan) runs them with ctest -L tsan.
quillon_test(host_frame_pacer_test
  SOURCES loop/frame_pacer_test.cpp
  LIBS quillon_host_pacer)
quillon_test(host_pace_watch_test
  SOURCES loop/pace_watch_test.cpp
  LIBS quillon_host_pacer)

if(TARGET quillon_host_window)
  quillon_test(host_present_timing_test
    SOURCES video/present_timing_test.cpp
    LIBS quillon_host_window)
  quillon_test(host_input_test
    SOURCES loop/host_input_test.cpp
    LIBS quillon_host_window)
  quillon_test(host_mod_input_test
    SOURCES loop/mod_input_test.cpp
    LIBS quillon_host_window)
  quillon_test(host_guest_worker_test
    SOURCES loop/guest_worker_test.cpp
    LIBS quillon_host_window
    LABELS unit tsan)
  quillon_test(host_main_loop_test
    SOURCES loop/main_loop_test.cpp
    LIBS quillon_host_window
    LABELS unit tsan)
  quillon_test(host_output_sdl_renderer_test
    SOURCES video/output_sdl_renderer_test.cpp
    LIBS quillon_host_window)
  quillon_test(host_modal_test
    SOURCES ui/modal_test.cpp
    LIBS quillon_host_window)
  # SDL keeps copies of the environment and its video drivers keep
  # allocations past the leak check.
  foreach(t host_input_test host_guest_worker_test host_main_loop_test host_output_sdl_renderer_test
      host_modal_test host_present_timing_test)
    set_property(TEST ${t} PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endif()

if(TARGET quillon_host_window)
  quillon_bench(host_main_loop_bench
    SOURCES loop/main_loop_bench.cpp
    LIBS quillon_host_window)
endif()
