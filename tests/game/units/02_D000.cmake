# Bank $02 $D000-$D7FF: the per-cell routines of the cell picture builder.
game_fake_test(game_unit_02_D000_structure_test unit_02_D000_structure_test.cpp)
game_fake_test(game_unit_02_D000_routines_test unit_02_D000_routines_test.cpp)
game_console_test(game_unit_02_D000_console_test unit_02_D000_console_test.cpp SHARDS 4)
