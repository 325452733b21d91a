# Bank $02 $D000-$D7FF: the picture slot update, the cell picture builder
# and its per-cell routines, and the presentation set-ups.
game_fake_test(game_unit_02_D000_structure_test bank_02/unit_02_D000_structure_test.cpp)
target_compile_definitions(game_unit_02_D000_structure_test PRIVATE
  GAME_UNIT_SOURCE="${CMAKE_BINARY_DIR}/game/generated/bank_02_D000.cpp")
game_fake_test(game_unit_02_D000_routines_test bank_02/unit_02_D000_routines_test.cpp)
game_console_test(game_unit_02_D000_console_test bank_02/unit_02_D000_console_test.cpp SHARDS 4)
game_fake_test(game_unit_02_D000_pictures_test bank_02/unit_02_D000_pictures_test.cpp)
game_console_test(game_unit_02_D000_pictures_console_test bank_02/unit_02_D000_pictures_console_test.cpp SHARDS 8)
game_fake_test(game_unit_02_D000_setups_test bank_02/unit_02_D000_setups_test.cpp)
game_console_test(game_unit_02_D000_setups_console_test bank_02/unit_02_D000_setups_console_test.cpp SHARDS 6)
