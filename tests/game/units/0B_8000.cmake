# The unit $0B:8000-$97FF.
game_fake_test(game_unit_0B_structure_test unit_0B_structure_test.cpp)
game_console_test(game_unit_0B_field_test unit_0B_field_test.cpp)
game_fake_test(game_unit_0B_handover_test unit_0B_handover_test.cpp)
