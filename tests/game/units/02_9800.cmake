# Bank $02 $9800-$9FFF: the value entries with their body and random draws,
# the divide-by-three sum, the handler helpers, the record value copies, the
# value formulas, the record word fetch, the tenth step, the scaled sums, the
# record byte accessors and the product divided by 100.
game_fake_test(game_unit_02_9800_structure_test bank_02/unit_02_9800_structure_test.cpp)
game_fake_test(game_unit_02_9800_routines_test bank_02/unit_02_9800_routines_test.cpp)
game_console_test(game_unit_02_9800_console_test bank_02/unit_02_9800_console_test.cpp SHARDS 16)
game_console_test(game_unit_02_9800_formulas_test bank_02/unit_02_9800_formulas_test.cpp SHARDS 25)
game_bridge_test(game_unit_02_9800_stack_test bank_02/unit_02_9800_stack_test.cpp)
