# $00:B800-$CFFF: save slots and small routines.
game_fake_test(game_unit_B800_structure_test unit_B800_structure_test.cpp)
game_fake_test(game_unit_B800_routines_test unit_B800_routines_test.cpp)
game_bridge_test(game_unit_B800_differential_test unit_B800_differential_test.cpp)
