# Hardware behaviour seen by small test images run on the whole machine
# under the frame driver: open-bus register bits, S-DSP voices after reset,
# PPU pictures, and general DMA on a channel HDMA shares (roms_hw/).
if(TARGET frame_driver_test_machine)
  set(HW_IMAGES hw_openbus hw_gain hw_ppu hw_hdma_gdma_01 hw_hdma_gdma_03 hw_hdma_gdma_05)
  foreach(img IN LISTS HW_IMAGES)
    snes_test_image(${img} CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/lorom32k.cfg
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/roms_hw/${img}.s
      INCLUDES ${CMAKE_SOURCE_DIR}/tests/roms ${CMAKE_SOURCE_DIR}/tests/runtime/exec/frame_driver_roms
        ${CMAKE_CURRENT_LIST_DIR}/roms_e2e ${CMAKE_CURRENT_LIST_DIR}/roms_hw)
  endforeach()
  quillon_test(hardware_image_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hardware_image_test.cpp
    LIBS ${E2E_TEST_LIBS})
  add_dependencies(hardware_image_test ${HW_IMAGES})
  target_compile_definitions(hardware_image_test PRIVATE
    HW_IMAGE_DIR="${CMAKE_CURRENT_BINARY_DIR}")
endif()

# The line capture on the whole machine: the mode-7 floor image's fields
# drawn by the journal replay.
if(TARGET frame_driver_test_machine)
  quillon_test(line_capture_image_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu/line_capture_image_test.cpp
    LIBS ${E2E_TEST_LIBS})
  add_dependencies(line_capture_image_test mode7_floor)
  target_compile_definitions(line_capture_image_test PRIVATE
    MODE7_FLOOR_IMAGE="$<TARGET_PROPERTY:mode7_floor,IMAGE>")
endif()
