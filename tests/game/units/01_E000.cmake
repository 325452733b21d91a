# Bank $01 $E000-$E7FF: the high-table preset, the keyed flag and position
# records, sprites 24-31 and 52-55, the presets and the builder calls.
game_fake_test(game_unit_01_E000_structure_test unit_01_E000_structure_test.cpp)
game_console_test(game_unit_01_E000_console_test unit_01_E000_console_test.cpp SHARDS 12)
