# The field-scene routines of bank $0B.
game_fake_test(game_unit_0B_structure_test unit_0B_structure_test.cpp)
game_console_test(game_unit_0B_field_test unit_0B_field_test.cpp)
