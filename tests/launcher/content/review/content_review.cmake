# The custom content page, its pick and its naming dialog in a headless
# frame over the recording content provider (the run library holds them).
if(TARGET quillon_launcher_run)
  quillon_test(launcher_content_review_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/content_review_test.cpp
    LIBS quillon_launcher_run quillon_launcher_ui_kit_fakes)
endif()
