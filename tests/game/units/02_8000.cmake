# Bank $02 $8000-$87FF: the slot amount loop and the record status readers.
game_fake_test(game_unit_02_8000_structure_test unit_02_8000_structure_test.cpp)
game_fake_test(game_unit_02_8000_routines_test unit_02_8000_routines_test.cpp)
game_console_test(game_unit_02_8000_console_test unit_02_8000_console_test.cpp)
