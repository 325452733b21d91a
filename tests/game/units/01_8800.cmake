# Bank $01 $8800-$8FFF: field positions, flags and the OAM set-ups.
game_fake_test(game_unit_01_8800_structure_test unit_01_8800_structure_test.cpp)
game_fake_test(game_unit_01_8800_routines_test unit_01_8800_routines_test.cpp)
game_console_test(game_unit_01_8800_console_test unit_01_8800_console_test.cpp SHARDS 2)
