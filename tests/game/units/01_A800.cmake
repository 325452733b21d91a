# Bank $01 $A800-$AFFF: the record-table services (tile words, copy steps,
# map probe, table clear, position search and class dispatch) and the object
# record set-up routines and passes, and the object group update.
game_fake_test(game_unit_01_A800_structure_test bank_01/unit_01_A800_structure_test.cpp)
game_fake_test(game_unit_01_A800_routines_test bank_01/unit_01_A800_routines_test.cpp)
game_console_test(game_unit_01_A800_console_test bank_01/unit_01_A800_console_test.cpp SHARDS 6)
game_fake_test(game_unit_01_A800_setup_test bank_01/unit_01_A800_setup_test.cpp)
game_console_test(game_unit_01_A800_setup_console_test bank_01/unit_01_A800_setup_console_test.cpp SHARDS 8)
game_console_test(game_unit_01_A800_group_console_test bank_01/unit_01_A800_group_console_test.cpp SHARDS 4)
