# $00:E000-$EFFF: the byte buffer record and flush, the bitmap pixel write.
game_fake_test(game_unit_E000_structure_test unit_E000_structure_test.cpp)
game_fake_test(game_unit_E000_routines_test unit_E000_routines_test.cpp)
game_bridge_test(game_unit_E000_differential_test unit_E000_differential_test.cpp)
