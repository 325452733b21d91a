# Bank $01 $E000-$E7FF: the high-table preset, the keyed flag and position
# records, sprites 24-31 and 52-55, the presets and the builder calls, the
# sprite list's loop, the reset of sprites 64-127 and the tile build.
game_fake_test(game_unit_01_E000_structure_test bank_01/unit_01_E000_structure_test.cpp)
game_console_test(game_unit_01_E000_console_test bank_01/unit_01_E000_console_test.cpp SHARDS 12)
game_fake_test(game_unit_01_E000_routines_test bank_01/unit_01_E000_routines_test.cpp)
game_console_test(game_unit_01_E000_tiles_console_test bank_01/unit_01_E000_tiles_console_test.cpp SHARDS 3)
game_console_test(game_unit_01_E000_list_console_test bank_01/unit_01_E000_list_console_test.cpp SHARDS 4)
