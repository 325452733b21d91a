# Bank $01 $F000-$F7FF: the field movement services $F101-$F3CA.
game_fake_test(game_unit_01_F000_structure_test unit_01_F000_structure_test.cpp)
game_console_test(game_unit_01_F000_console_test unit_01_F000_console_test.cpp SHARDS 10)
