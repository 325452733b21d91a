# Bank $01 $D000-$DFFF: marker bytes, requests and waits, dissolve, colour
# step, pair lookup, figure at a block.
game_fake_test(game_unit_01_D000_structure_test bank_01/unit_01_D000_structure_test.cpp)
game_fake_test(game_unit_01_D000_routines_test bank_01/unit_01_D000_routines_test.cpp)
game_console_test(game_unit_01_D000_console_test bank_01/unit_01_D000_console_test.cpp SHARDS 3)
