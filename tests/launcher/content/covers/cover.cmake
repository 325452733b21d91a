# Cover download and the cover gallery's listing: fake downloads, fake curl
# scripts on an absolute PATH folder, and picture files the tests write.
# Nothing reaches a network.
set(cover_dir ${CMAKE_CURRENT_LIST_DIR})
quillon_test(launcher_cover_test
  SOURCES ${cover_dir}/cover_names_test.cpp ${cover_dir}/cover_probe_test.cpp ${cover_dir}/cover_run_test.cpp
    ${cover_dir}/cover_curl_test.cpp ${cover_dir}/cover_gallery_test.cpp
  LIBS quillon_launcher_covers quillon_stb_image_write)
quillon_test(launcher_cover_job_test SOURCES ${cover_dir}/cover_job_test.cpp
  LIBS quillon_launcher_covers quillon_stb_image_write LABELS unit tsan)
# The fake curl sleeps until it is killed, about 30 s in.
quillon_test(launcher_cover_kill_test SOURCES ${cover_dir}/cover_curl_kill_test.cpp
  LIBS quillon_launcher_covers quillon_stb_image_write LABELS slow)
set_tests_properties(launcher_cover_kill_test PROPERTIES TIMEOUT 120)
quillon_fuzz(launcher_cover_probe_fuzz SOURCES ${cover_dir}/cover_probe_fuzz.cpp LIBS quillon_launcher_covers
  MAX_LEN 16384)
