# $00:D000-$DFFF: battle support and the stock table.
game_fake_test(game_unit_D000_structure_test bank_00/unit_00_D000_structure_test.cpp)
game_fake_test(game_unit_D000_routines_test bank_00/unit_00_D000_routines_test.cpp)
game_bridge_test(game_unit_D000_differential_test bank_00/unit_00_D000_differential_test.cpp SHARDS 2)
