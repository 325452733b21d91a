# $00:8000-$87FF: the video update, its transfer subroutines, display off, work-RAM preset.
game_fake_test(game_unit_8000_structure_test unit_8000_structure_test.cpp)
game_bridge_test(game_unit_8000_differential_test unit_8000_differential_test.cpp)
game_bridge_test(game_unit_8000_tiles_differential_test unit_8000_tiles_differential_test.cpp)
game_bridge_test(game_unit_8000_record_tiles_differential_test unit_8000_tiles_differential_test.cpp)
if(TARGET game_unit_8000_record_tiles_differential_test)
  target_compile_definitions(game_unit_8000_record_tiles_differential_test PRIVATE UNIT_8000_RECORD_TILES=1)
endif()
game_fake_test(game_unit_8000_routines_test unit_8000_routines_test.cpp)
# The transfer subroutines' effects: register writes on the bridge machine,
# VRAM, CGRAM and OAM on the console.
game_bridge_test(game_unit_8000_transfers_test unit_8000_transfers_test.cpp)
game_console_test(game_unit_8000_transfers_console_test unit_8000_transfers_test.cpp DEFINES GAME_HARNESS_CONSOLE=1)
# The video update's paths: register writes on the bridge machine, VRAM,
# CGRAM and OAM on the console.
game_bridge_test(game_unit_8000_update_test unit_8000_update_test.cpp)
game_console_test(game_unit_8000_update_console_test unit_8000_update_test.cpp DEFINES GAME_HARNESS_CONSOLE=1)
game_bridge_test(game_unit_8000_update_differential_test unit_8000_update_differential_test.cpp)
