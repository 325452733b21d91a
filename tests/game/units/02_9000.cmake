# Bank $02 $9000-$97FF: the word cap, the negation and the mode-selected
# divide.
game_fake_test(game_unit_02_9000_structure_test bank_02/unit_02_9000_structure_test.cpp)
game_fake_test(game_unit_02_9000_routines_test bank_02/unit_02_9000_routines_test.cpp)
game_console_test(game_unit_02_9000_console_test bank_02/unit_02_9000_console_test.cpp)
