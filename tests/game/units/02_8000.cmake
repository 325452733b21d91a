# Bank $02 $8000-$87FF: the record order list, the slot amounts and the
# record status readers.
game_fake_test(game_unit_02_8000_structure_test bank_02/unit_02_8000_structure_test.cpp)
game_fake_test(game_unit_02_8000_routines_test bank_02/unit_02_8000_routines_test.cpp)
game_console_test(game_unit_02_8000_console_test bank_02/unit_02_8000_console_test.cpp)
game_console_test(game_unit_02_8000_amounts_console_test bank_02/unit_02_8000_amounts_console_test.cpp SHARDS 4)
game_console_test(game_unit_02_8000_order_console_test bank_02/unit_02_8000_order_console_test.cpp SHARDS 4)
