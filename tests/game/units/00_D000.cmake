# $00:D000-$DFFF: battle support and the stock table.
game_fake_test(game_unit_D000_structure_test unit_D000_structure_test.cpp)
game_fake_test(game_unit_D000_routines_test unit_D000_routines_test.cpp)
game_bridge_test(game_unit_D000_differential_test unit_D000_differential_test.cpp SHARDS 2)
