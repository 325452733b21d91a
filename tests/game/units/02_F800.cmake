# Bank $02 $F800-$FFFF: the object four-entry byte fill and the OAM
# high-table field update.
game_fake_test(game_unit_02_F800_structure_test bank_02/unit_02_F800_structure_test.cpp)
game_fake_test(game_unit_02_F800_routines_test bank_02/unit_02_F800_routines_test.cpp)
game_console_test(game_unit_02_F800_console_test bank_02/unit_02_F800_console_test.cpp SHARDS 2)
