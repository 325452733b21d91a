# Bank $02 $F000-$F7FF: the object sprite entry update, the record stream
# step, the sprite park and the display routines.
game_fake_test(game_unit_02_F000_structure_test bank_02/unit_02_F000_structure_test.cpp)
game_fake_test(game_unit_02_F000_routines_test bank_02/unit_02_F000_routines_test.cpp)
game_console_test(game_unit_02_F000_console_test bank_02/unit_02_F000_console_test.cpp SHARDS 4)
