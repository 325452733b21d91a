# The tile animation of bank $07.
game_fake_test(game_unit_07_structure_test bank_07/unit_07_structure_test.cpp)
game_fake_test(game_unit_07_routines_test bank_07/unit_07_routines_test.cpp)
game_bridge_test(game_unit_07_differential_test bank_07/unit_07_differential_test.cpp)
