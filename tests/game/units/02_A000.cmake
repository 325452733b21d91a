# Bank $02 $A000-$A7FF: the table conversions, the largest-word test, the
# packed flag words and the store at $10D1.
game_fake_test(game_unit_02_A000_structure_test unit_02_A000_structure_test.cpp)
game_fake_test(game_unit_02_A000_routines_test unit_02_A000_routines_test.cpp)
game_console_test(game_unit_02_A000_console_test unit_02_A000_console_test.cpp SHARDS 4)
