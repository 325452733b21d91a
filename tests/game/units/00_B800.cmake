# $00:B800-$CFFF: save slots and small routines.
game_fake_test(game_unit_B800_structure_test bank_00/unit_00_B800_structure_test.cpp)
game_fake_test(game_unit_B800_routines_test bank_00/unit_00_B800_routines_test.cpp)
game_bridge_test(game_unit_B800_differential_test bank_00/unit_00_B800_differential_test.cpp)
